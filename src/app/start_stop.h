#pragma once

#include <QString>
#include <QTranslator>
#include <QWidget>

class MainWindow;

// Copy of a database file to its backup, as SQLite reads it in one
// transaction, so that a program writing meanwhile cannot tear it. An empty
// target means source + ".backup". The old backup is replaced only by a
// copy that passes SQLite's full integrity check and holds the titles table,
// only once that copy is complete, and (for an empty target) only once the
// old backup is also among the snapshots; otherwise it stays as it was and
// `reason`, when given, says why. `damaged`, when given, is set when the
// source itself failed the check.
bool backup_database_file(const QString &source, const QString &target = QString(), QString *reason = nullptr,
                          bool *damaged = nullptr);

// Start-up work before any window exists, and end-of-run work after the
// event loop: settings completion, translation, and the backup copy.
class start_stop : public QWidget
{
public:
    start_stop() = default;

    // Completes settings.ini, loads the interface translation into the given
    // translator and returns the version text the settings held before.
    QString start(QTranslator &translator);
    QString language() const { return m_language; }

    // Copies the database to its backup when the run changed titles; says
    // so when the copy could not be made.
    void stop(const MainWindow &main_window);

private:
    QString m_language;
    QTranslator m_toolkit_translator;
};

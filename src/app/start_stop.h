#pragma once

#include <QString>
#include <QTranslator>
#include <QWidget>

class MainWindow;

// Byte copy of a database file to its backup. An empty target means
// source + ".backup". The old backup is replaced only once the new copy is
// complete, so a failed copy never leaves the user without one.
bool backup_database_file(const QString &source, const QString &target = QString());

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

    // Copies the database to its backup when the run changed titles.
    void stop(const MainWindow &main_window);

private:
    QString m_language;
    QTranslator m_toolkit_translator;
};

#pragma once

#include <QString>
#include <QTranslator>
#include <QWidget>

class MainWindow;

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

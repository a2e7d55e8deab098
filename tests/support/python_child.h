#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A small Python program run beside the test, with Debian's interpreter and
// its sqlite3 module: started, then awaited until it prints the line that
// says it is at work. Closing its input asks it to finish.
class python_child
{
public:
    python_child(const QString &script, const QStringList &arguments, const QByteArray &ready_line);
    ~python_child();

    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    // Closes its input and waits for it to end, killing it if it does not;
    // what it printed after the ready line.
    QByteArray finish();

    static const QString interpreter;
    static constexpr int limit_ms = 20000;

private:
    QProcess m_process;
    bool m_ready = false;
    QString m_error;
};

/*
 * Runs a script through the interpreter's -c option and reads its merged output until the ready
 * line appears. Closing its input later is the signal to end, so the script has to watch for end
 * of file.
 */
#include "python_child.h"

const QString python_child::interpreter = QStringLiteral("/usr/bin/python3");

python_child::python_child(const QString &script, const QStringList &arguments, const QByteArray &ready_line)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(interpreter, QStringList {QStringLiteral("-c"), script} + arguments);
    if (!m_process.waitForStarted(limit_ms)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(interpreter, m_process.errorString());
        return;
    }
    const QByteArray line = ready_line + '\n';
    QByteArray said;
    // The limit applies to each wait, not to the sum. The loop also ends when the process does.
    while (!said.contains(line) && m_process.waitForReadyRead(limit_ms))
        said += m_process.readAll();
    m_ready = said.contains(line);
    if (!m_ready)
        m_error = QString::fromUtf8("never said \"" + ready_line + "\": " + said + m_process.readAll());
}

python_child::~python_child()
{
    finish();
}

QByteArray python_child::finish()
{
    // Makes a second call harmless, such as the destructor's after an explicit finish().
    if (m_process.state() == QProcess::NotRunning)
        return QByteArray();
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(limit_ms)) {
        m_process.kill();
        m_process.waitForFinished(limit_ms);
    }
    m_ready = false;
    return m_process.readAll();
}

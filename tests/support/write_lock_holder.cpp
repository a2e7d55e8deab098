#include "write_lock_holder.h"

namespace {

// Debian's interpreter, with the sqlite3 module of its standard library.
const QString python = QStringLiteral("/usr/bin/python3");
constexpr int limit_ms = 20000;

// Takes the lock, says so, and keeps it until its input is closed or, when
// given a time in milliseconds, until that time has passed.
const QString holder_script = QStringLiteral("import sqlite3, sys, time\n"
                                             "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                             "db.execute('BEGIN EXCLUSIVE')\n"
                                             "print('locked', flush=True)\n"
                                             "if len(sys.argv) > 2:\n"
                                             "    time.sleep(int(sys.argv[2]) / 1000)\n"
                                             "else:\n"
                                             "    sys.stdin.read()\n"
                                             "db.execute('ROLLBACK')\n"
                                             "sys.stdin.read()\n");

} // namespace

write_lock_holder::write_lock_holder(const QString &database_path, int release_after_ms)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments {QStringLiteral("-c"), holder_script, database_path};
    if (release_after_ms > 0)
        arguments << QString::number(release_after_ms);
    m_process.start(python, arguments);
    if (!m_process.waitForStarted(limit_ms)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(python, m_process.errorString());
        return;
    }
    QByteArray said;
    while (!said.contains("locked\n") && m_process.waitForReadyRead(limit_ms))
        said += m_process.readAll();
    m_locked = said.contains("locked\n");
    if (!m_locked)
        m_error = QStringLiteral("the lock was not taken: ") + QString::fromUtf8(said + m_process.readAll());
}

write_lock_holder::~write_lock_holder()
{
    release();
}

void write_lock_holder::release()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(limit_ms)) {
        m_process.kill();
        m_process.waitForFinished(limit_ms);
    }
    m_locked = false;
}

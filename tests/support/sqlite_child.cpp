/*
 * Runs two Python scripts that write to the films table from another process. The first goes on
 * committing until its input closes and then reports its count, which stop() parses; the second
 * kills itself inside an open transaction.
 */
#include "sqlite_child.h"

namespace {

// A thread waits for end of input and sets `done`, which the loop tests between transactions, so
// stopping does not cut one short. The row count stays level only if films holds at least 40 rows
// to delete.
const QString writer_script = QStringLiteral(
    "import sqlite3, sys, threading\n"
    "db = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
    "done = threading.Event()\n"
    "threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()\n"
    "commits = 0\n"
    "while not done.is_set():\n"
    "    db.execute('BEGIN IMMEDIATE')\n"
    "    db.execute('DELETE FROM films WHERE Id IN (SELECT Id FROM films ORDER BY random() LIMIT 40)')\n"
    "    for i in range(40):\n"
    "        db.execute(\"INSERT INTO films (type,title,dvd_lent,bluray_lent,is_combo,sort_title) \"\n"
    "                   \"VALUES ('DVD', ?, '', '', 0, ?)\", ('Written %d %d ' % (commits, i) * 30,) * 2)\n"
    "    db.execute('COMMIT')\n"
    "    commits += 1\n"
    "    if commits == 1:\n"
    "        print('wrote', flush=True)\n"
    "print('commits', commits, flush=True)\n");

// With a cache of one page, SQLite has to write changed pages to the file before any commit.
// SIGKILL then leaves Python no chance to roll back.
const QString killed_script = QStringLiteral("import os, signal, sqlite3, sys\n"
                                             "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                             "db.execute('PRAGMA cache_size=1')\n"
                                             "db.execute('BEGIN')\n"
                                             "db.execute(\"UPDATE films SET title = title || ' rewritten'\")\n"
                                             "print('changed', flush=True)\n"
                                             "os.kill(os.getpid(), signal.SIGKILL)\n");

} // namespace

busy_writer::busy_writer(const QString &database_path)
    : m_child(writer_script, {database_path}, "wrote")
{
}

int busy_writer::stop()
{
    const QByteArray said = m_child.finish();
    // "commits 12" gives 12. Without that line, as on a second call, the result is 0.
    const int at = said.indexOf("commits ");
    return at < 0 ? 0 : said.mid(at + 8).trimmed().toInt();
}

QString kill_writer_midway(const QString &database_path)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python_child::interpreter, {QStringLiteral("-c"), killed_script, database_path});
    if (!process.waitForFinished(python_child::limit_ms))
        return QStringLiteral("the writer did not end");
    const QByteArray said = process.readAll();
    // Death by signal counts as CrashExit, while a Python exception is a normal exit whose
    // traceback ends up in the message.
    if (process.exitStatus() != QProcess::CrashExit || !said.contains("changed"))
        return QStringLiteral("the writer was not killed midway: ") + QString::fromUtf8(said);
    return QString();
}

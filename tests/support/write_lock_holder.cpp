#include "write_lock_holder.h"

namespace {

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
    : m_child(holder_script,
              release_after_ms > 0 ? QStringList {database_path, QString::number(release_after_ms)}
                                   : QStringList {database_path},
              "locked")
{
}

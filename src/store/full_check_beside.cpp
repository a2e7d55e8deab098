#include "full_check_beside.h"

#include <QFile>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>

namespace {

// Pages copied at a time: the catalogue is locked for one part only, and a
// change of the program waits at most that long.
constexpr int pages_per_part = 256;
// How long the copy waits when the program is writing the file.
constexpr unsigned long wait_for_writer_ms = 50;
// SQLite's steps between two looks at whether the check must stop.
constexpr int steps_between_looks = 10000;

class handle
{
public:
    handle(const QByteArray &name, int flags)
    {
        m_open = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) == SQLITE_OK;
    }
    ~handle() { sqlite3_close_v2(m_db); }
    handle(const handle &) = delete;
    handle &operator=(const handle &) = delete;
    bool open() const { return m_open; }
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    bool m_open = false;
};

bool is_damage(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

int stop_requested(void *stop)
{
    return static_cast<std::atomic<bool> *>(stop)->load() ? 1 : 0;
}

} // namespace

full_check_beside::full_check_beside(QObject *parent)
    : QObject(parent)
{ }

full_check_beside::~full_check_beside()
{
    stop();
}

void full_check_beside::stop()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}

void full_check_beside::start(const QString &path)
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this, path] { run(path); }));
    // Only the processor's idle time: the window, the program's own work
    // and other programs go first.
    m_thread->start(QThread::IdlePriority);
}

bool full_check_beside::running() const
{
    return m_thread && !m_thread->isFinished();
}

void full_check_beside::run(const QString &path)
{
    QString reason;
    {
        const handle source(QFile::encodeName(path), SQLITE_OPEN_READONLY);
        // A private temporary database: kept in memory up to its cache,
        // beyond that in a file of its own that SQLite deletes.
        const handle copy(QByteArray(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (source.open() && copy.open()) {
            sqlite3_progress_handler(copy.get(), steps_between_looks, stop_requested, &m_stop);
            sqlite3_backup *pass = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
            int step = SQLITE_OK;
            while (pass && !m_stop) {
                step = sqlite3_backup_step(pass, pages_per_part);
                if (step == SQLITE_BUSY || step == SQLITE_LOCKED)
                    QThread::msleep(wait_for_writer_ms);
                else if (step != SQLITE_OK)
                    break;
            }
            if (pass)
                sqlite3_backup_finish(pass);
            if (is_damage(step)) {
                reason = QString::fromUtf8(sqlite3_errstr(step));
            } else if (step == SQLITE_DONE && !m_stop) {
                sqlite3_stmt *check = nullptr;
                QStringList rows;
                int result = sqlite3_prepare_v2(copy.get(), "PRAGMA integrity_check;", -1, &check, nullptr);
                if (result == SQLITE_OK) {
                    while ((result = sqlite3_step(check)) == SQLITE_ROW)
                        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
                }
                sqlite3_finalize(check);
                if (is_damage(result))
                    reason = QString::fromUtf8(sqlite3_errmsg(copy.get()));
                else if (result == SQLITE_DONE && rows != QStringList {QStringLiteral("ok")})
                    reason = rows.mid(0, 3).join(QLatin1Char('\n'));
            }
        }
    }
    if (m_stop)
        return;
    // Delivered on the object's own thread, and dropped with the object.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (!reason.isEmpty())
                emit damaged(reason);
            emit finished();
        },
        Qt::QueuedConnection);
}

/*
 * Gives the benchmarks their test catalogue, their bare baselines and their measures of time,
 * memory and painting. Database work goes through one helper that opens a named connection, hands
 * it to the caller's function and removes it afterwards. The two watches filter the events of the
 * whole application and record moments in nanoseconds; one function then turns such a list into
 * the longest gap. Both need a QApplication that exists before them and outlives them.
 */
#include "bench_support.h"

#include "common/constants.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QWidget>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

const char *const borrower_names[6] = {"Anne", "Émilie", "David", "Daniel", "Chloé", "Marc"};

namespace {

// The longest time between two moments in a row, in ms.
double longest_gap_between(const QList<qint64> &moments_ns)
{
    // Fewer than two moments give 0. Moments at 0, 5,000,000 and 20,000,000 ns give 15 ms.
    qint64 longest = 0;
    for (int i = 1; i < moments_ns.size(); ++i)
        longest = std::max(longest, moments_ns.at(i) - moments_ns.at(i - 1));
    return longest / 1e6;
}

const char *const words[] = {"Grand",   "bleu",  "nuit",   "amour", "été",     "retour", "dernier", "voyage",
                             "mystère", "ville", "soleil", "ombre", "cœur",    "guerre", "rouge",   "temps",
                             "secret",  "homme", "femme",  "monde", "rivière", "étoile", "silence", "fleur"};

} // namespace

// Takes two to six words, since bounded(5) yields 0 to 4. The number at the end tells apart titles
// that drew the same words.
QString random_title(QRandomGenerator &random, int number)
{
    QStringList parts;
    for (int count = 2 + random.bounded(5); count > 0; --count)
        parts << QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
    return normalise_entry(parts.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(number), 100, false);
}

// The inner block destroys db before removeDatabase, which must not run while a connection object
// or query is still in use. So work must keep neither beyond its return, and calls must not be
// nested, as they share one connection name.
void with_connection(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        db.open();
        work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

void fill_catalogue(const QString &path, int titles)
{
    {
        sql_functions creator(nullptr, path);
        creator.run_query(request::recreate_films_table);
    }
    with_connection(path, [titles](QSqlDatabase &db) {
        // One transaction for all rows; otherwise SQLite would commit each INSERT separately,
        // which is far slower.
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                      "bluray_lent_to,is_combo,sort_title) VALUES (?,?,?,?,?,?,?,?);"));
        // The fixed seed gives the same rows for the same number of titles. An added or reordered
        // draw changes the rows that follow.
        QRandomGenerator random(42);
        const QString types[] = {kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital};
        const auto name
            = [&random] { return QString::fromUtf8(borrower_names[random.bounded(int(std::size(borrower_names)))]); };
        for (int i = 0; i < titles; ++i) {
            const QString type = types[random.bounded(4)];
            const QString title = random_title(random, i);
            // A single-disc type can lend only its own disc, and the short circuit then skips the
            // draw for the other. A combo draws for each disc, one chance in ten each time.
            const bool dvd_lent = type != kino::type_bluray && random.bounded(10) == 0;
            const bool bluray_lent = type != kino::type_dvd && random.bounded(10) == 0;
            // Values are bound by position, so these calls must keep the column order of the
            // INSERT.
            insert.addBindValue(type);
            insert.addBindValue(title);
            insert.addBindValue(dvd_lent ? QVariant(1) : QVariant(QString()));
            insert.addBindValue(bluray_lent ? QVariant(1) : QVariant(QString()));
            insert.addBindValue(dvd_lent ? QVariant(name()) : QVariant());
            insert.addBindValue(bluray_lent ? QVariant(name()) : QVariant());
            insert.addBindValue(kino::is_combo_type(type) ? 1 : 0);
            insert.addBindValue(make_sort_title(title));
            insert.exec();
        }
        db.commit();
    });
}

// The time includes opening and closing the connection. Each value is converted to text, so the
// cells are really fetched and not just stepped over.
double bare_reading_ms(const QString &path, const QString &statement)
{
    QElapsedTimer timer;
    timer.start();
    with_connection(path, [&statement](QSqlDatabase &db) {
        QSqlQuery query(db);
        // Must be set before exec; it spares the result from keeping rows already passed.
        query.setForwardOnly(true);
        query.exec(statement);
        const int columns = query.record().count();
        qsizetype characters = 0;
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                characters += query.value(c).toString().size();
        }
        if (characters < 0) // keeps the reading from being optimised away
            std::puts("");
    });
    return timer.nsecsElapsed() / 1e6;
}

// Pending events are handled inside the timed span, so repaints that work leaves queued count too.
double best_of(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        QCoreApplication::processEvents();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void bare_backup(const QString &source, const QString &target)
{
    QFile::remove(target);
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup *pass = sqlite3_backup_init(to, "main", from, "main");
    // -1 copies all the pages in a single step. The backup must be finished before either
    // connection is closed.
    sqlite3_backup_step(pass, -1);
    sqlite3_backup_finish(pass);
    sqlite3_close(to);
    sqlite3_close(from);
}

// Runs between before each run, the first included, outside the timing. With an even count the
// upper middle value is returned: for 4 runs, the third smallest. At least one run is needed.
double median_ms(int runs, const std::function<void()> &work, const std::function<void()> &between)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (between)
            between();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double peak_memory_mb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark for the process, so earlier work
    // still shows in it.
    return usage.ru_maxrss / 1024.0;
}

// Adds user and system time since the start, so callers subtract two readings to time a piece of
// work.
double cpu_ms(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

paint_watch::paint_watch(const QString &window_title)
    : m_title(window_title)
{
    qApp->installEventFilter(this);
}

paint_watch::~paint_watch()
{
    qApp->removeEventFilter(this);
}

double paint_watch::longest_gap_ms() const
{
    return longest_gap_between(m_moments);
}

bool paint_watch::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Matching the title of the enclosing window lets the paints of its child widgets count as
    // well.
    if (!widget || widget->window()->windowTitle() != m_title)
        return false;
    const bool painted = event->type() == QEvent::Paint;
    // Showing and hiding the window bound the measure, so a wait before the first paint or after
    // the last one counts as a gap.
    const bool bounds = widget->isWindow() && (event->type() == QEvent::Show || event->type() == QEvent::Hide);
    if (painted || bounds) {
        // The clock starts at the first matching event, which leaves out the time before the
        // window appears.
        if (!m_clock.isValid())
            m_clock.start();
        m_moments.append(m_clock.nsecsElapsed());
        m_paintings += painted ? 1 : 0;
    }
    return false;
}

// Moment 0 is recorded at once, so the wait for the first paint counts. Paints at 30 and 50 ms
// with a stop at 140 ms give 90 ms.
unpainted_watch::unpainted_watch()
{
    m_clock.start();
    m_moments.append(0);
    qApp->installEventFilter(this);
}

unpainted_watch::~unpainted_watch()
{
    qApp->removeEventFilter(this);
}

// Records the closing moment; without it, the time since the last paint would be missing from the
// longest gap. A second call changes nothing.
void unpainted_watch::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_moments.append(m_clock.nsecsElapsed());
    qApp->removeEventFilter(this);
}

double unpainted_watch::longest_gap_ms() const
{
    return longest_gap_between(m_moments);
}

bool unpainted_watch::eventFilter(QObject *watched, QEvent *event)
{
    // A paint of any widget in the application ends a gap, whichever window it belongs to.
    if (event->type() == QEvent::Paint && !m_stopped && watched->isWidgetType()) {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_first < 0)
            m_first = now;
        m_moments.append(now);
    }
    return false;
}

} // namespace bench

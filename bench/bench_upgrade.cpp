// Measures the conversion of an older database (1.8a and 1.5 layouts) next
// to the sqlite3 shell copying the same rows into the current layout, the
// time of each of its steps, how long the progress window goes without
// being painted, and the longest time the conversion tells the window
// nothing (when it cannot paint at all).
//
//   QT_QPA_PLATFORM=offscreen build/bench_upgrade [rows...]
//
// Three shell figures per layout, each one transaction on the same old file:
// replaying the very dump lines the conversion writes when it cannot copy
// the rows in place (the same rows with their sort keys); the bare
// INSERT ... SELECT into the new table (the shell cannot compute sort keys,
// so that copy leaves them empty); and the same copy followed by what the
// new layout needs besides, which the conversion does as well: the old table
// dropped and the three indexes of the titles built (with upper(title)
// standing for the sort key, so that its index has keys to sort).

#include "bench_support.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "store/dump_lines.h"
#include "store/sql_functions.h"
#include "convert/upd_base.h"
#include "ui/upgrade_progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

const QString current_films
    = QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), title VARCHAR(100), "
                     "dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), bluray_lent_to VARCHAR(20), "
                     "is_combo INTEGER, sort_title VARCHAR(100));");
// As the request that makes the titles table creates them.
const QByteArray current_indexes
    = "CREATE INDEX IF NOT EXISTS films_by_title ON films(title);\n"
      "CREATE INDEX IF NOT EXISTS films_in_list_order ON films(sort_title COLLATE NOCASE,Id,type,dvd_lent,"
      "bluray_lent);\n"
      "CREATE INDEX IF NOT EXISTS films_by_title_nocase ON films(title COLLATE NOCASE);\n";

struct layout
{
    const char *version;
    bool with_names; // 1.5: no combo marker, names in `emprunteurs`
};

// An old file as the earlier versions left it, written in one transaction.
void fill_old_database(const QString &path, const layout &old, int rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), "
                                  "title VARCHAR(100), dvd_lent INTEGER, bluray_lent INTEGER, "
                                  "dvd_lent_to VARCHAR(20), bluray_lent_to VARCHAR(20)%1);")
                       .arg(old.with_names ? QString() : QStringLiteral(", is_combo INTEGER")));
        query.prepare(old.with_names ? QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                                      "bluray_lent_to) VALUES (?,?,?,?,?,?);")
                                     : QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                                      "bluray_lent_to,is_combo) VALUES (?,?,?,?,?,?,?);"));
        QRandomGenerator random(42);
        const QString types[] = {kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital};
        for (int i = 0; i < rows; ++i) {
            const QString type = types[random.bounded(4)];
            const bool dvd_lent = type != kino::type_bluray && random.bounded(10) == 0;
            const bool bluray_lent = type != kino::type_dvd && random.bounded(10) == 0;
            const QString name = QString::fromUtf8(bench::borrower_names[random.bounded(6)]);
            query.addBindValue(type);
            query.addBindValue(bench::random_title(random, i));
            query.addBindValue(dvd_lent ? QVariant(1) : QVariant(QString()));
            query.addBindValue(bluray_lent ? QVariant(1) : QVariant(QString()));
            query.addBindValue(dvd_lent ? QVariant(name) : QVariant());
            query.addBindValue(bluray_lent ? QVariant(name) : QVariant());
            if (!old.with_names)
                query.addBindValue(kino::is_combo_type(type) ? 1 : 0);
            query.exec();
        }
        if (old.with_names) {
            query.exec(QStringLiteral("CREATE TABLE emprunteurs ( noms VARCHAR(20) );"));
            query.prepare(QStringLiteral("INSERT INTO emprunteurs (noms) VALUES (?);"));
            for (const char *name : bench::borrower_names) {
                query.addBindValue(QString::fromUtf8(name));
                query.exec();
            }
        }
        query.finish();
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// The dump lines the conversion would write for the file, for the shell.
QByteArray films_dump_of(const QString &path)
{
    QByteArray dump;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dump"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT * FROM films;"));
        while (query.next()) {
            QVariantList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << query.value(c);
            dump += dump_lines::films_line(row).toUtf8() + '\n';
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dump"));
    return dump;
}

struct timing
{
    double wall_ms = 0;
    double cpu_ms = 0; // user + system: steadier than the wall clock on a busy machine
};

// The program's progress window, with the time each step of the
// conversion was reached.
class timed_progress : public upgrade_observer
{
public:
    explicit timed_progress(const QRect &anchor)
        : m_window(anchor)
        , m_cpu_start(bench::cpu_ms(RUSAGE_SELF))
    {
        m_clock.start();
    }
    void conversion_started() override
    {
        m_window.conversion_started();
        heard(QStringLiteral("start"));
    }
    void set_maximum(int maximum) override
    {
        heard(QStringLiteral("maximum %1").arg(maximum));
        m_window.set_maximum(maximum);
    }
    void set_label(const QString &text) override
    {
        heard(text);
        m_window.set_label(text);
    }
    void set_value(int value) override
    {
        heard(QStringLiteral("value %1").arg(value));
        m_window.set_value(value);
    }
    void stage_reached(upgrade_stage stage) override
    {
        m_steps.push_back({stage, {m_clock.nsecsElapsed() / 1e6, bench::cpu_ms(RUSAGE_SELF) - m_cpu_start}});
        heard(QLatin1String(step_names.at(stage)));
        m_window.stage_reached(stage);
    }
    void conversion_ended() override
    {
        heard(QStringLiteral("end"));
        m_window.conversion_ended();
    }

    // The longest time the conversion told the window nothing, so that it
    // could not paint: "412.0 ms, from <report> to <report>".
    QString longest_silence() const
    {
        return QStringLiteral("%1 ms, from %2 to %3").arg(m_silence_ms, 0, 'f', 1).arg(m_silence_from, m_silence_to);
    }

    // "safety copy 20/12, titles dump 95/80, ...": the wall and processor
    // times from the step before to each, in ms (the processor time is
    // steadier on a busy machine, the wall time shows the waits for the disk).
    QString steps() const
    {
        QStringList parts;
        timing before;
        for (const auto &[stage, at] : m_steps) {
            parts << QStringLiteral("%1 %2/%3")
                         .arg(QLatin1String(step_names.at(stage)))
                         .arg(at.wall_ms - before.wall_ms, 0, 'f', 0)
                         .arg(at.cpu_ms - before.cpu_ms, 0, 'f', 0);
            before = at;
        }
        return parts.join(QStringLiteral(", "));
    }

private:
    inline static const std::map<upgrade_stage, const char *> step_names {
        {upgrade_stage::copy_taken, "safety copy"},
        {upgrade_stage::films_dumped, "titles dump"},
        {upgrade_stage::names_dumped, "names dump"},
        {upgrade_stage::films_recreated, "new table made"},
        {upgrade_stage::films_filled, "titles copied"},
        {upgrade_stage::films_indexed, "old table dropped, indexes built"},
        {upgrade_stage::copy_refused, "copy in place given up"},
        {upgrade_stage::names_recreated, "names table"},
        {upgrade_stage::committed, "commit"},
        {upgrade_stage::converted, "dumps removed"},
    };

    void heard(const QString &report)
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        if (now - m_last_ms > m_silence_ms) {
            m_silence_ms = now - m_last_ms;
            m_silence_from = m_last_report;
            m_silence_to = report;
        }
        m_last_ms = now;
        m_last_report = report;
    }

    upgrade_progress m_window;
    double m_last_ms = 0;
    QString m_last_report;
    double m_silence_ms = 0;
    QString m_silence_from;
    QString m_silence_to;
    double m_cpu_start;
    QElapsedTimer m_clock;
    std::vector<std::pair<upgrade_stage, timing>> m_steps;
};

// Times of the sqlite3 shell running the script on the file.
timing shell_run(const QString &path, const QByteArray &script)
{
    const double cpu_before = bench::cpu_ms(RUSAGE_CHILDREN);
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path});
    if (!shell.waitForStarted()) {
        std::printf("sqlite3 shell not found: install it with scripts/install-deps.sh\n");
        return {};
    }
    shell.write(script);
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const timing spent {timer.nsecsElapsed() / 1e6, bench::cpu_ms(RUSAGE_CHILDREN) - cpu_before};
    const QByteArray errors = shell.readAllStandardError();
    if (shell.exitCode() != 0 || !errors.isEmpty())
        std::printf("sqlite3 shell failed: %s\n", errors.constData());
    return spent;
}

void measure(const layout &old, int rows)
{
    QTemporaryDir folder;
    app_paths::set_application_dir(folder.path());
    const QString path = folder.path() + kino::db_file;
    fill_old_database(path, old, rows);
    const QString dump_copy = folder.path() + QStringLiteral("/dump_copy.db");
    const QString select_copy = folder.path() + QStringLiteral("/select_copy.db");
    const QString indexed_copy = folder.path() + QStringLiteral("/indexed_copy.db");
    QFile::copy(path, dump_copy);
    QFile::copy(path, select_copy);
    QFile::copy(path, indexed_copy);
    const QString dump_file = folder.path() + QStringLiteral("/films_dump.sql");
    {
        QFile file(dump_file);
        file.open(QIODevice::WriteOnly);
        file.write(films_dump_of(path));
    }

    bench::paint_watch painted(QStringLiteral("Database update"));
    timing conversion;
    int result = -1;
    QString steps;
    QString silence;
    {
        sql_functions database(nullptr, path);
        upd_base upgrade;
        timed_progress progress(QGuiApplication::primaryScreen()->availableGeometry());
        const double cpu_before = bench::cpu_ms(RUSAGE_SELF);
        QElapsedTimer clock;
        clock.start();
        result = upgrade.upgrade_database(&database, QString::fromLatin1(old.version), &progress);
        conversion = {clock.nsecsElapsed() / 1e6, bench::cpu_ms(RUSAGE_SELF) - cpu_before};
        steps = progress.steps();
        silence = progress.longest_silence();
    }

    const QByteArray create = current_films.toUtf8();
    const QByteArray names_copy = old.with_names
        ? QByteArrayLiteral("CREATE TABLE borrowers ( names  VARCHAR(20) );\n"
                            "INSERT INTO borrowers (names) SELECT noms FROM emprunteurs ORDER BY noms COLLATE NOCASE;\n"
                            "DROP TABLE emprunteurs;\n")
        : QByteArray();
    const timing shell_dump = shell_run(dump_copy,
                                        "BEGIN;\nDROP TABLE films;\n" + create + "\n.read " + dump_file.toUtf8() + "\n"
                                            + names_copy + "COMMIT;\n");
    const QByteArray combo = old.with_names ? QByteArrayLiteral("0") : QByteArrayLiteral("is_combo");
    const timing shell_select = shell_run(
        select_copy,
        "BEGIN;\nALTER TABLE films RENAME TO old_films;\n" + create
            + "\nINSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo) "
              "SELECT Id,type,title,ifnull(dvd_lent,0),ifnull(bluray_lent,0),ifnull(dvd_lent_to,''),"
              "ifnull(bluray_lent_to,''),"
            + combo + " FROM old_films;\nDROP TABLE old_films;\n" + names_copy + "COMMIT;\n");
    const timing shell_indexed = shell_run(
        indexed_copy,
        "BEGIN;\nALTER TABLE films RENAME TO old_films;\n" + create
            + "\nINSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,"
              "sort_title) SELECT Id,type,title,ifnull(dvd_lent,0),ifnull(bluray_lent,0),ifnull(dvd_lent_to,''),"
              "ifnull(bluray_lent_to,''),"
            + combo + ",upper(title) FROM old_films;\nDROP TABLE old_films;\n" + current_indexes + names_copy
            + "COMMIT;\n");

    int converted = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT COUNT(*) FROM films WHERE sort_title IS NOT NULL;"));
        if (query.next())
            converted = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    std::printf("%-5s %7d rows  conversion                      %8.1f ms wall %8.1f ms cpu   (result %d, %d rows "
                "with sort keys)\n",
                old.version, rows, conversion.wall_ms, conversion.cpu_ms, result, converted);
    const auto compare = [&](const char *what, const timing &shell) {
        std::printf("%-5s %7d rows  %-31s %8.1f ms wall %8.1f ms cpu   ratio %5.2f wall %5.2f cpu\n", old.version, rows,
                    what, shell.wall_ms, shell.cpu_ms, conversion.wall_ms / shell.wall_ms,
                    conversion.cpu_ms / shell.cpu_ms);
    };
    std::printf("%-5s %7d rows    its steps (ms wall/cpu): %s\n", old.version, rows, qPrintable(steps));
    compare("sqlite3 shell, same dump lines", shell_dump);
    compare("sqlite3 shell, INSERT...SELECT", shell_select);
    compare("same, with the table's indexes", shell_indexed);
    std::printf("%-5s %7d rows  progress window: %d paints, longest time unpainted %.1f ms\n", old.version, rows,
                painted.paintings(), painted.longest_gap_ms());
    std::printf("%-5s %7d rows    longest time without a report: %s\n", old.version, rows, qPrintable(silence));
    app_paths::set_application_dir(QString());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {100000};
    for (int rows : sizes) {
        measure({"1.8a", false}, rows);
        measure({"1.5", true}, rows);
    }
    return 0;
}

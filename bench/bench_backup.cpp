// Measures the end-of-run backup of large catalogues, whose copy must pass
// SQLite's full integrity check before it replaces the backup, next to bare
// baselines of the same work:
//  - the backup as the program makes it (online backup, integrity_check of
//    the copy, the old backup kept as a snapshot, the rename) next to
//    SQLite's online backup alone into a new file, and to the same backup
//    checked with quick_check only, which misses an index that lacks rows;
//  - integrity_check alone on the catalogue, the bare cost of the check;
//  - the longest time the window goes unpainted while the program's Quit
//    writes the backup (the work runs beside the window's thread);
//  - the full check the program runs beside its shown window (a copy made a
//    part at a time, then integrity_check), next to integrity_check alone,
//    with the longest time the window's thread went without its events.
//
//   QT_QPA_PLATFORM=offscreen build/bench_backup [titles...]
//
// Defaults: 100000 and 1000000 titles; the median of 3 runs is shown.

#include "app/core/database_backup.h"
#include "app/start_stop.h"
#include "bench_support.h"
#include "common/app_paths.h"
#include "common/constants.h"
#include "store/database_copy.h"
#include "store/full_check_beside.h"
#include "store/snapshots.h"
#include "store/sql_functions.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int runs = 3;

// integrity_check alone, on a connection of its own.
void bare_integrity_check(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &check, nullptr);
    while (sqlite3_step(check) == SQLITE_ROW) {
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
}

void report(const char *what, double ms, const char *floor, double floor_ms)
{
    std::printf("  %-46s %9.1f ms   %-30s %9.1f ms   ratio %5.2f\n", what, ms, floor, floor_ms, ms / floor_ms);
}

void measure(int titles)
{
    QTemporaryDir folder;
    app_paths::set_application_dir(folder.path());
    const QString database = folder.path() + kino::db_file;
    bench::fill_catalogue(database, titles);
    {
        // The indexes of the lists, as every start makes sure of.
        sql_functions indexes(nullptr, database);
        indexes.run_query(request::ensure_title_index);
    }
    std::printf("catalogue of %d titles, %.1f MB; median of %d runs\n", titles, QFileInfo(database).size() / 1048576.0,
                runs);

    const QString bare_target = folder.path() + QStringLiteral("/bare-copy.db");
    const double bare = bench::median_ms(runs, [&] { bench::bare_backup(database, bare_target); });
    QFile::remove(bare_target);
    const double integrity = bench::median_ms(runs, [&] { bare_integrity_check(database); });

    const QString quick_target = folder.path() + QStringLiteral("/quick.backup");
    const double quick = bench::median_ms(runs, [&] { write_checked_copy(database, quick_target); });
    QFile::remove(quick_target);

    backup_database_file(database);
    const auto remove_snapshots = [&] { QDir(snapshots::folder_of(database)).removeRecursively(); };
    const double backup = bench::median_ms(
        runs, [&] { backup_database_file(database); }, remove_snapshots);
    remove_snapshots();

    report("end-of-run backup (integrity_check)", backup, "online backup alone", bare);
    report("end-of-run backup (integrity_check)", backup, "online backup + integrity_check", bare + integrity);
    report("same copy checked with quick_check only", quick, "online backup alone", bare);
    report("integrity_check alone", integrity, "online backup alone", bare);

    // Quit through the program: the window keeps painting while the backup
    // is written and checked beside it.
    std::vector<double> gaps;
    std::vector<double> quits;
    for (int run = 0; run < runs; ++run) {
        remove_snapshots();
        MainWindow window(kino::lang_en, kino::app_version);
        window.show();
        window.set_database_modified(true);
        bench::paint_watch watch(QWidget::tr("Kinoshelf - Backup"));
        start_stop starter;
        QElapsedTimer timer;
        timer.start();
        starter.stop(window);
        quits.push_back(timer.nsecsElapsed() / 1e6);
        gaps.push_back(watch.paintings() > 0 ? watch.longest_gap_ms() : -1);
    }
    std::sort(quits.begin(), quits.end());
    std::sort(gaps.begin(), gaps.end());
    report("Quit's backup through the window", quits[runs / 2], "online backup alone", bare);
    // -1: done before its window was due to show.
    std::printf("  %-46s %9.1f ms\n", "longest time the backup's window went unpainted", gaps[runs / 2]);
    remove_snapshots();

    std::vector<double> checks;
    std::vector<double> stalls;
    for (int run = 0; run < runs; ++run) {
        full_check_beside check;
        QEventLoop loop;
        QObject::connect(&check, &full_check_beside::finished, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        qint64 last_tick = 0;
        qint64 longest = 0;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.nsecsElapsed() - last_tick);
            last_tick = clock.nsecsElapsed();
        });
        clock.start();
        ticks.start();
        check.start(database);
        loop.exec();
        checks.push_back(clock.nsecsElapsed() / 1e6);
        stalls.push_back(longest / 1e6);
    }
    std::sort(checks.begin(), checks.end());
    std::sort(stalls.begin(), stalls.end());
    report("full check beside the window", checks[runs / 2], "integrity_check alone", integrity);
    std::printf("  %-46s %9.1f ms (ticks every 5 ms)\n", "longest time the window's events waited", stalls[runs / 2]);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {100000, 1000000};
    for (const int titles : sizes)
        measure(titles);
    return 0;
}

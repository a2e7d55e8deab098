// Measures the snapshots of a large catalogue, each next to a bare baseline
// of the same work:
//  - a snapshot (online backup, quick_check, rename, retention) next to
//    SQLite's online backup alone into a new file;
//  - the end-of-run backup (online backup, quick_check, rename, the
//    replaced backup kept as a snapshot) next to the same baseline, and the
//    former way (VACUUM INTO, integrity_check, a second copy) beside it;
//  - the first deletion of a run, which takes a snapshot, next to a second
//    one, which does not: the work before the list is redisplayed.
//
//   QT_QPA_PLATFORM=offscreen build/bench_snapshots [titles] [runs]
//
// Defaults: 100000 titles, 5 runs (the median is shown).

#include "app/core/database_backup.h"
#include "bench_support.h"
#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/constants.h"
#include "store/snapshots.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The backup as the program made it before: VACUUM INTO a file beside the
// target, integrity_check of the copy, then the copy put in place.
void former_backup(const QString &source, const QString &target)
{
    const QString scratch = target + QStringLiteral(".vacuum");
    QFile::remove(scratch);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("former"));
        db.setDatabaseName(source);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        QSqlQuery query(db);
        query.prepare(QStringLiteral("VACUUM INTO ?;"));
        query.bindValue(0, scratch);
        query.exec();
        db.close();
        db.setDatabaseName(scratch);
        db.open();
        QSqlQuery check(db);
        check.exec(QStringLiteral("PRAGMA integrity_check;"));
        while (check.next()) { }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("former"));
    copy_file_atomically(scratch, target);
    QFile::remove(scratch);
}

void fill_catalogue(const QString &path, int titles)
{
    {
        sql_functions creator(nullptr, path);
        creator.run_query(request::recreate_films_table);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,is_combo,sort_title) "
                                      "VALUES (?,?,'','',?,?);"));
        const QString types[] = {kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital};
        for (int i = 0; i < titles; ++i) {
            const QString type = types[i % 4];
            const QString title = QStringLiteral("Le grand voyage du soleil rouge %1").arg(i);
            insert.addBindValue(type);
            insert.addBindValue(title);
            insert.addBindValue(kino::is_combo_type(type) ? 1 : 0);
            insert.addBindValue(make_sort_title(title));
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

void report(const char *what, double ms, const char *floor, double floor_ms)
{
    std::printf("%-44s %9.1f ms   %-34s %8.1f ms   ratio %6.2f\n", what, ms, floor, floor_ms, ms / floor_ms);
}

void remove_snapshots(const QString &database)
{
    QDir(snapshots::folder_of(database)).removeRecursively();
}

// Removes the first selected title through the list's context menu; the
// time until the list starts to be filled again.
double remove_first_title(MainWindow &window)
{
    const title_model *model = window.list_model();
    const QModelIndex cell = model->index(0, title_model::title_column);
    window.title_table()->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
    QElapsedTimer timer;
    double before_redisplay = -1;
    // The list is patched, or read again after a larger change.
    const auto list_changes = [&] {
        if (before_redisplay < 0)
            before_redisplay = timer.nsecsElapsed() / 1e6;
    };
    const QMetaObject::Connection redisplay
        = QObject::connect(window.list_model(), &QAbstractItemModel::modelAboutToBeReset, list_changes);
    const QMetaObject::Connection patch
        = QObject::connect(window.list_model(), &QAbstractItemModel::rowsAboutToBeRemoved, list_changes);
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &timer] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        menu->setActiveAction(menu->actions().first()); // "Remove"
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        timer.start(); // the deletion runs inside the key press
        QApplication::sendEvent(menu, &enter);
    });
    poll.start();
    const QPoint inside = window.title_table()->viewport()->mapTo(&window, QPoint(5, 5));
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, window.mapToGlobal(inside));
    QApplication::sendEvent(&window, &event);
    QObject::disconnect(redisplay);
    QObject::disconnect(patch);
    return before_redisplay;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int titles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    QTemporaryDir folder;
    app_paths::set_application_dir(folder.path());
    const QString database = folder.path() + kino::db_file;
    fill_catalogue(database, titles);
    std::printf("catalogue of %d titles, %.1f MB; median of %d runs\n", titles, QFileInfo(database).size() / 1048576.0,
                runs);

    const QString bare_target = folder.path() + QStringLiteral("/bare-copy.db");
    const double bare = bench::median_ms(runs, [&] { bench::bare_backup(database, bare_target); });
    QFile::remove(bare_target);

    const double snapshot = bench::median_ms(
        runs, [&] { snapshots::take(database); }, [&] { remove_snapshots(database); });
    report("snapshot (backup, quick_check, rename)", snapshot, "online backup alone", bare);

    backup_database_file(database);
    const double backup = bench::median_ms(runs, [&] { backup_database_file(database); });
    report("end-of-run backup, old one kept as snapshot", backup, "online backup alone", bare);
    remove_snapshots(database);

    const QString former_target = folder.path() + QStringLiteral("/former.backup");
    const double former = bench::median_ms(runs, [&] { former_backup(database, former_target); });
    report("former backup (VACUUM INTO, integrity, copy)", former, "online backup alone", bare);

    std::vector<double> first;
    std::vector<double> second;
    for (int run = 0; run < runs; ++run) {
        remove_snapshots(database);
        MainWindow window(kino::lang_en, kino::app_version);
        first.push_back(remove_first_title(window));
        second.push_back(remove_first_title(window));
    }
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    const double first_ms = first[first.size() / 2];
    const double second_ms = second[second.size() / 2];
    report("first deletion of a run (with its snapshot)", first_ms, "a later one (no snapshot)", second_ms);
    report("first deletion of a run (with its snapshot)", first_ms, "online backup alone", bare);
    std::printf("%-44s %9.1f ms\n", "cost the snapshot adds to the first deletion", first_ms - second_ms);

    sql_functions check(nullptr, database);
    check.run_query(request::count_all_titles);
    std::printf("check: %s titles left (expected %d)\n", qPrintable(check.get_statistics()->total), titles - 2 * runs);
    return 0;
}

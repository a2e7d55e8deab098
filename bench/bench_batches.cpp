// Measures the actions that change many titles at once on a large
// catalogue, each next to the same statements run in one transaction on an
// indexed copy of the file:
//  - lending a gathered list of titles (and how long the progress window
//    went without being painted),
//  - removing titles selected in the list,
// each in all and up to the redisplay of the whole list that ends it; and
// what one title's change costs in the store alone, request by request.
//
//   QT_QPA_PLATFORM=offscreen build/bench_batches [catalogue] [lent] [removed]
//
// Defaults: 100000 titles, 5000 lent, 1000 removed.

#include "bench_support.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "store/sql_functions.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

const QString progress_caption = QStringLiteral("Kinoshelf - Lent titles");

struct plain_title
{
    QString title;
    QString type;
};

// Titles that lending or removing handles without a question: one disc
// type, nothing lent.
QList<plain_title> titles_without_questions(const QString &path, int count, int skip)
{
    QList<plain_title> found;
    bench::with_connection(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT title,type FROM films WHERE type IN ('DVD','BLURAY') AND "
                                     "dvd_lent IS NOT 1 AND bluray_lent IS NOT 1 ORDER BY Id LIMIT ? OFFSET ?;"));
        query.addBindValue(count);
        query.addBindValue(skip);
        query.exec();
        while (query.next())
            found.append({query.value(0).toString(), query.value(1).toString()});
    });
    return found;
}

// Runs `work` on a copy of the file with the index the program makes on
// the titles: a floor leaves the catalogue the program works on as it was.
void with_indexed_copy(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    const QString copy = path + QStringLiteral(".copy");
    QFile::remove(copy);
    QFile::copy(path, copy);
    bench::with_connection(copy, [&](QSqlDatabase &db) {
        QSqlQuery(db).exec(QStringLiteral("CREATE INDEX IF NOT EXISTS films_by_title ON films(title);"));
        work(db);
    });
    QFile::remove(copy);
}

// The floor of the removal: its DELETEs, prepared once, in one transaction
// on an indexed copy of the file.
double one_transaction_ms(const QString &path, const QString &statement,
                          const std::function<QVariantList(const plain_title &)> &values,
                          const QList<plain_title> &titles)
{
    double ms = 0;
    with_indexed_copy(path, [&](QSqlDatabase &db) {
        QElapsedTimer timer;
        timer.start();
        db.transaction();
        QSqlQuery change(db);
        change.prepare(statement);
        for (const plain_title &t : titles) {
            const QVariantList bound = values(t);
            for (int i = 0; i < bound.size(); ++i)
                change.bindValue(i, bound.at(i));
            change.exec();
        }
        db.commit();
        ms = timer.nsecsElapsed() / 1e6;
    });
    return ms;
}

// The floor of lending the gathered list: the statements the program runs
// for it, each prepared once, on a copy of the file. First every title is
// read (the questions); then, in one transaction, each is read again, its
// row and open loans are read, its loan row written and its disc marked
// lent. The loans table is made at the first loan, as the program does.
double lend_list_floor_ms(const QString &path, const QList<plain_title> &titles)
{
    double ms = 0;
    with_indexed_copy(path, [&](QSqlDatabase &db) {
        const auto prepared = [&db](const QString &statement) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(statement);
            return query;
        };
        const QString read_statement = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                                      "bluray_lent_to,is_combo FROM films WHERE title IS ?;");
        QElapsedTimer timer;
        timer.start();
        QSqlQuery read = prepared(read_statement);
        for (const plain_title &t : titles) {
            read.bindValue(0, t.title);
            read.exec();
            while (read.next())
                read.value(0);
        }
        read.finish();

        db.transaction();
        QSqlQuery table_known(db);
        table_known.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                        "name='kinoshelf_loans';"));
        const bool table_there = table_known.next() && table_known.value(0).toInt() == 1;
        table_known.finish();
        if (!table_there) {
            QSqlQuery create(db);
            create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kinoshelf_loans (film_id INTEGER, title "
                                       "VARCHAR(100), disc VARCHAR(15), borrower VARCHAR(20), lent_on VARCHAR(19), "
                                       "returned_on VARCHAR(19));"));
            create.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS kinoshelf_loans_film_id ON "
                                       "kinoshelf_loans(film_id);"));
        }
        read = prepared(read_statement);
        QSqlQuery loans = prepared(QStringLiteral(
            "SELECT f.Id,f.type,f.dvd_lent,f.bluray_lent,f.dvd_lent_to,f.bluray_lent_to,l.disc,l.borrower,"
            "l.lent_on,f.title,l.rowid FROM films f LEFT JOIN kinoshelf_loans l ON l.film_id=f.Id AND "
            "l.returned_on='' WHERE f.title IS ?;"));
        QSqlQuery loan_row = prepared(QStringLiteral("INSERT INTO kinoshelf_loans (film_id,title,disc,borrower,"
                                                     "lent_on,returned_on) VALUES (?,?,?,?,?,'');"));
        QSqlQuery lend_dvd = prepared(QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to=? WHERE title IS ?;"));
        QSqlQuery lend_bluray
            = prepared(QStringLiteral("UPDATE films SET bluray_lent=1,bluray_lent_to=? WHERE title IS ?;"));
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (const plain_title &t : titles) {
            read.bindValue(0, t.title);
            read.exec();
            while (read.next())
                read.value(0);
            loans.bindValue(0, t.title);
            loans.exec();
            QVariantList ids;
            while (loans.next())
                ids << loans.value(0);
            for (const QVariant &id : std::as_const(ids)) {
                loan_row.bindValue(0, id);
                loan_row.bindValue(1, t.title);
                loan_row.bindValue(2, t.type);
                loan_row.bindValue(3, QStringLiteral("Paul"));
                loan_row.bindValue(4, now);
                loan_row.exec();
            }
            QSqlQuery &lend = t.type == kino::type_dvd ? lend_dvd : lend_bluray;
            lend.bindValue(0, QStringLiteral("Paul"));
            lend.bindValue(1, t.title);
            lend.exec();
        }
        read.finish();
        loans.finish();
        db.commit();
        ms = timer.nsecsElapsed() / 1e6;
    });
    return ms;
}

// The floor of the lending itself: the UPDATEs of the titles' discs,
// prepared once, in one transaction on a copy of the file.
double lend_updates_ms(const QString &path, const QList<plain_title> &titles)
{
    return one_transaction_ms(
        path, QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to=? WHERE title IS ?;"),
        [](const plain_title &t) {
            return QVariantList {QStringLiteral("Paul"), t.title};
        },
        titles);
}

// SQLite's online backup of the file alone, as a snapshot takes it.
double backup_ms(const QString &path)
{
    const QString target = path + QStringLiteral(".backup-floor");
    QElapsedTimer timer;
    timer.start();
    bench::bare_backup(path, target);
    const double ms = timer.nsecsElapsed() / 1e6;
    QFile::remove(target);
    return ms;
}

struct request_times
{
    double store_ms = 0; // per request
    double bare_ms = 0; // per statement
};

// One title's change through the store alone, as the lending and return
// forms run it: each title lent, then given back, every request a
// transaction of its own with its loan record. Beside it the bare UPDATEs
// of the same rows, each committed on its own, on a connection of their
// own. Both on copies of the file.
request_times one_change_ms(const QString &path, const QList<plain_title> &titles)
{
    request_times times;
    const QString copy = path + QStringLiteral(".store");
    QFile::remove(copy);
    QFile::copy(path, copy);
    {
        sql_functions store(nullptr, copy);
        store.run_query(request::ensure_title_index);
        QElapsedTimer timer;
        timer.start();
        for (const plain_title &t : titles) {
            store.run_query(request::lend_title, t.title, t.type, QStringLiteral("Paul"));
            store.run_query(request::return_title, t.title, t.type);
        }
        times.store_ms = timer.nsecsElapsed() / 1e6 / (2 * titles.size());
    }
    QFile::remove(copy);
    with_indexed_copy(path, [&](QSqlDatabase &db) {
        QSqlQuery lend(db);
        lend.prepare(QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to=? WHERE title IS ?;"));
        QSqlQuery give_back(db);
        give_back.prepare(QStringLiteral("UPDATE films SET dvd_lent=0,dvd_lent_to='' WHERE title IS ?;"));
        QElapsedTimer timer;
        timer.start();
        for (const plain_title &t : titles) {
            lend.bindValue(0, QStringLiteral("Paul"));
            lend.bindValue(1, t.title);
            lend.exec();
            give_back.bindValue(0, t.title);
            give_back.exec();
        }
        times.bare_ms = timer.nsecsElapsed() / 1e6 / (2 * titles.size());
    });
    return times;
}

// One changed row read again through the store, as the list reads it to
// patch itself, beside its SELECT prepared once on a connection of its
// own: what the store adds to every request (its look at the file
// included), in microseconds.
request_times one_read_us(const QString &path, int rows, int rounds)
{
    request_times times;
    {
        sql_functions store(nullptr, path);
        QElapsedTimer timer;
        timer.start();
        for (int round = 0; round < rounds; ++round) {
            for (int id = 1; id <= rows; ++id) {
                store.run_query(request::select_list_row_with_id, QString(), QString(), QString(), QString::number(id));
                QSqlQuery &row = store.get_query_result()->query;
                while (row.next())
                    row.value(1);
            }
        }
        times.store_ms = timer.nsecsElapsed() / 1e3 / (rounds * rows);
    }
    bench::with_connection(path, [&](QSqlDatabase &db) {
        QSqlQuery row(db);
        row.setForwardOnly(true);
        row.prepare(QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,Id,"
                                   "sort_title FROM films WHERE Id = ?;"));
        QElapsedTimer timer;
        timer.start();
        for (int round = 0; round < rounds; ++round) {
            for (int id = 1; id <= rows; ++id) {
                row.bindValue(0, id);
                row.exec();
                while (row.next())
                    row.value(1);
            }
        }
        times.bare_ms = timer.nsecsElapsed() / 1e3 / (rounds * rows);
    });
    return times;
}

void select_titles(MainWindow &window, const QList<plain_title> &titles)
{
    // A long list shows its first titles at once and reads the others
    // while the window goes on: the user selects in the list read whole.
    const title_model *model = window.list_model();
    while (model->reading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QHash<QString, int> rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.insert(model->index(row, title_model::title_column).data().toString(), row);
    QItemSelection selection;
    for (const plain_title &t : titles) {
        const QModelIndex cell = model->index(rows.value(t.title), title_model::title_column);
        selection.select(cell, cell);
    }
    window.title_table()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Picks an entry of the list's context menu, from a timer, once it is open.
void choose_in_context_menu(MainWindow &window, const QString &entry)
{
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&poll, entry] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        const auto actions = menu->actions();
        for (QAction *action : actions) {
            if (action->text() == entry) {
                menu->setActiveAction(action);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
                return;
            }
        }
        menu->close();
    });
    poll.start();
    const QPoint inside = window.title_table()->viewport()->mapTo(&window, QPoint(5, 5));
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, window.mapToGlobal(inside));
    QApplication::sendEvent(&window, &event);
}

// Gives the borrower's name to the first input box that opens.
class name_answer : public QObject
{
public:
    name_answer()
    {
        m_poll.setInterval(1);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                m_poll.stop();
                box->setTextValue(QStringLiteral("Paul"));
                box->accept();
            }
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
};

// How long an action on the list took in all, and until the list began to
// be filled again (the action's own work, without its redisplay).
struct action_times
{
    double whole = 0;
    double before_redisplay = 0;
};

action_times time_action(MainWindow &window, const std::function<void()> &work)
{
    QElapsedTimer timer;
    action_times times;
    times.before_redisplay = -1;
    const QMetaObject::Connection redisplay
        = QObject::connect(window.list_model(), &QAbstractItemModel::modelAboutToBeReset, [&] {
              if (times.before_redisplay < 0)
                  times.before_redisplay = timer.nsecsElapsed() / 1e6;
          });
    timer.start();
    work();
    times.whole = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(redisplay);
    return times;
}

void report(const char *what, double ms, const char *floor, double floor_ms)
{
    std::printf("%-44s %9.1f ms   %-34s %8.1f ms   ratio %6.2f\n", what, ms, floor, floor_ms, ms / floor_ms);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int catalogue = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lent = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
    const int removed = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1000;

    QTemporaryDir folder;
    app_paths::set_application_dir(folder.path());
    const QString path = folder.path() + kino::db_file;
    bench::fill_catalogue(path, catalogue);
    const QList<plain_title> to_lend = titles_without_questions(path, lent, 0);
    const QList<plain_title> to_remove = titles_without_questions(path, removed, lent);
    std::printf("catalogue of %d titles; %lld to lend, %lld to remove\n", catalogue, qsizetype(to_lend.size()),
                qsizetype(to_remove.size()));

    const double lend_floor = lend_list_floor_ms(path, to_lend);
    const double lend_updates = lend_updates_ms(path, to_lend);
    const double remove_floor = one_transaction_ms(
        path, QStringLiteral("DELETE FROM films WHERE title = ?;"),
        [](const plain_title &t) { return QVariantList {t.title}; }, to_remove);
    // The removal takes a snapshot first: its floor is the backup's too.
    const double backup_floor = backup_ms(path);

    // Before the window: the store and the window share the one connection name.
    const request_times one_change = one_change_ms(path, to_lend.mid(0, 200));
    report("one title's change, store alone (per request)", one_change.store_ms, "its UPDATE alone, autocommit",
           one_change.bare_ms);

    const request_times one_read = one_read_us(path, 1000, 20);
    std::printf("%-44s %9.1f us   %-34s %8.1f us   ratio %6.2f\n", "one changed row read, store alone (per request)",
                one_read.store_ms, "its SELECT alone, prepared once", one_read.bare_ms,
                one_read.store_ms / one_read.bare_ms);

    auto window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    window->show();
    QCoreApplication::processEvents();
    const double redisplay = time_action(*window, [&] { window->refresh_after_change(0); }).whole;

    select_titles(*window, to_lend);
    choose_in_context_menu(*window, QStringLiteral("Add to lent list"));
    bench::paint_watch watch(progress_caption);
    action_times lending;
    {
        name_answer answer;
        auto *lend_list = window->findChild<QAction *>(QStringLiteral("action_lent_list"));
        lending = time_action(*window, [&] { lend_list->trigger(); });
    }
    const double lending_unpainted = watch.longest_gap_ms();
    report("lending the gathered list (with redisplay)", lending.whole, "its reads, loan rows, UPDATEs", lend_floor);
    report("  the same up to its redisplay", lending.before_redisplay, "its reads, loan rows, UPDATEs", lend_floor);
    report("lending the gathered list (with redisplay)", lending.whole, "its UPDATEs alone, one transaction",
           lend_updates);
    std::printf("%-44s %9.1f ms   (%d paintings)\n", "longest time the progress window went unpainted",
                lending_unpainted, watch.paintings());

    select_titles(*window, to_remove);
    std::optional<action_times> removing;
    {
        // The snapshot taken first, then the deletions, each in its window.
        bench::paint_watch snapshot_watch(QStringLiteral("Kinoshelf - Snapshots"));
        bench::paint_watch deletion_watch(QStringLiteral("Kinoshelf - Deleting titles"));
        bench::unpainted_watch anything;
        removing = time_action(*window, [&] { choose_in_context_menu(*window, QStringLiteral("Remove")); });
        anything.stop();
        std::printf("%-44s %9.1f ms   (%d paintings)\n", "longest time the snapshot window went unpainted",
                    snapshot_watch.longest_gap_ms(), snapshot_watch.paintings());
        std::printf("%-44s %9.1f ms   (%d paintings)\n", "longest time the deletion window went unpainted",
                    deletion_watch.longest_gap_ms(), deletion_watch.paintings());
        std::printf("%-44s %9.1f ms   (first paint after %.1f ms)\n", "longest time nothing at all was painted",
                    anything.longest_gap_ms(), anything.first_paint_ms());
    }
    report("removing the selected titles (with redisplay)", removing->whole, "per-title DELETEs, one transaction",
           remove_floor);
    report("  the same up to its redisplay", removing->before_redisplay, "per-title DELETEs, one transaction",
           remove_floor);
    report("removing the selected titles (with redisplay)", removing->whole, "DELETEs + the snapshot's backup",
           remove_floor + backup_floor);
    report("  the same up to its redisplay", removing->before_redisplay, "DELETEs + the snapshot's backup",
           remove_floor + backup_floor);
    std::printf("%-44s %9.1f ms\n", "one redisplay of the whole list", redisplay);

    // The work was done: check it, so that a silent failure shows here.
    int lent_now = 0;
    int stored = 0;
    window.reset();
    bench::with_connection(path, [&](QSqlDatabase &db) {
        QSqlQuery count(db);
        count.exec(
            QStringLiteral("SELECT count(*) FROM films WHERE dvd_lent_to IS 'Paul' OR bluray_lent_to IS 'Paul';"));
        lent_now = count.next() ? count.value(0).toInt() : -1;
        count.exec(QStringLiteral("SELECT count(*) FROM films;"));
        stored = count.next() ? count.value(0).toInt() : -1;
    });
    std::printf("check: %d titles lent to Paul (expected %lld), %d stored (expected %lld)\n", lent_now,
                qsizetype(to_lend.size()), stored, qsizetype(catalogue - to_remove.size()));

    std::printf("peak memory (max RSS): %.1f MB\n", bench::peak_memory_mb());
    app_paths::set_application_dir(QString());
    return 0;
}

// Measures the actions that change many titles at once on a large
// catalogue, each next to the same statements run in one transaction on an
// indexed copy of the file:
//  - lending a gathered list of titles (and how long the progress window
//    went without being painted),
//  - removing titles selected in the list,
// each in all and up to the redisplay of the whole list that ends it.
//
//   QT_QPA_PLATFORM=offscreen build/bench_batches [catalogue] [lent] [removed]
//
// Defaults: 100000 titles, 5000 lent, 1000 removed.

#include "app/app_paths.h"
#include "app/constants.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"
#include "ui/main_window.h"
#include "ui/title_model.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QString progress_caption = QStringLiteral("Kinoshelf - Lent titles");

const char *const words[] = {"Grand",   "bleu",  "nuit",   "amour", "été",     "retour", "dernier", "voyage",
                             "mystère", "ville", "soleil", "ombre", "cœur",    "guerre", "rouge",   "temps",
                             "secret",  "homme", "femme",  "monde", "rivière", "étoile", "silence", "fleur"};

// Runs `work` on a connection of its own to the file.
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

// A catalogue as a user's could be: the program's own table and index, and
// titles of every type, a tenth of their discs lent.
void fill_catalogue(const QString &path, int titles)
{
    {
        sql_functions creator(nullptr, path);
        creator.run_query(request::recreate_films_table);
    }
    with_connection(path, [titles](QSqlDatabase &db) {
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                      "bluray_lent_to,is_combo,sort_title) VALUES (?,?,?,?,?,?,?,?);"));
        QRandomGenerator random(42);
        const QString types[] = {kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital};
        for (int i = 0; i < titles; ++i) {
            const QString type = types[random.bounded(4)];
            QStringList parts;
            for (int w = 2 + random.bounded(5); w > 0; --w)
                parts << QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
            const QString title
                = normalise_entry(parts.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(i), 100, false);
            const bool dvd_lent = type != kino::type_bluray && random.bounded(10) == 0;
            const bool bluray_lent = type != kino::type_dvd && random.bounded(10) == 0;
            insert.addBindValue(type);
            insert.addBindValue(title);
            insert.addBindValue(dvd_lent ? QVariant(1) : QVariant(QString()));
            insert.addBindValue(bluray_lent ? QVariant(1) : QVariant(QString()));
            insert.addBindValue(dvd_lent ? QVariant(QStringLiteral("Anne")) : QVariant());
            insert.addBindValue(bluray_lent ? QVariant(QStringLiteral("Anne")) : QVariant());
            insert.addBindValue(kino::is_combo_type(type) ? 1 : 0);
            insert.addBindValue(make_sort_title(title));
            insert.exec();
        }
        db.commit();
    });
}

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
    with_connection(path, [&](QSqlDatabase &db) {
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

// The floor: the same statements, prepared once, in one transaction on an
// indexed copy of the file.
double one_transaction_ms(const QString &path, const QString &statement,
                          const std::function<QVariantList(const plain_title &)> &values,
                          const QList<plain_title> &titles)
{
    const QString copy = path + QStringLiteral(".copy");
    QFile::remove(copy);
    QFile::copy(path, copy);
    double ms = 0;
    with_connection(copy, [&](QSqlDatabase &db) {
        QSqlQuery(db).exec(QStringLiteral("CREATE INDEX IF NOT EXISTS films_by_title ON films(title);"));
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
    QFile::remove(copy);
    return ms;
}

void select_titles(MainWindow &window, const QList<plain_title> &titles)
{
    const title_model *model = window.list_model();
    QHash<QString, int> rows;
    for (int row = 0; row < model->stored_rows(); ++row)
        rows.insert(model->stored_text(row, title_model::title_column), row);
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

// The times at which the progress window was shown, painted and hidden.
class paint_watch : public QObject
{
public:
    paint_watch() { qApp->installEventFilter(this); }
    ~paint_watch() override { qApp->removeEventFilter(this); }

    double longest_gap_ms() const
    {
        double longest = 0;
        for (int i = 1; i < m_moments.size(); ++i)
            longest = std::max(longest, (m_moments.at(i) - m_moments.at(i - 1)) / 1e6);
        return longest;
    }
    // Where the longest gap lies: "moment i of n".
    QString longest_gap_place() const
    {
        int at = 0;
        for (int i = 1; i < m_moments.size(); ++i) {
            if (m_moments.at(i) - m_moments.at(i - 1)
                > m_moments.at(at) - (at ? m_moments.at(at - 1) : m_moments.at(0)))
                at = i;
        }
        return QStringLiteral("ends at event %1 of %2").arg(at + 1).arg(m_moments.size());
    }
    int paintings() const { return m_paintings; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window()->windowTitle() != progress_caption)
            return false;
        const bool painted = event->type() == QEvent::Paint;
        const bool bounds = widget->isWindow() && (event->type() == QEvent::Show || event->type() == QEvent::Hide);
        if (painted || bounds) {
            if (!m_clock.isValid())
                m_clock.start();
            m_moments.append(m_clock.nsecsElapsed());
            m_paintings += painted ? 1 : 0;
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
    QList<qint64> m_moments;
    int m_paintings = 0;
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
    fill_catalogue(path, catalogue);
    const QList<plain_title> to_lend = titles_without_questions(path, lent, 0);
    const QList<plain_title> to_remove = titles_without_questions(path, removed, lent);
    std::printf("catalogue of %d titles; %lld to lend, %lld to remove\n", catalogue, qsizetype(to_lend.size()),
                qsizetype(to_remove.size()));

    const double lend_floor = one_transaction_ms(
        path, QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to=? WHERE title IS ?;"),
        [](const plain_title &t) {
            return QVariantList {QStringLiteral("Paul"), t.title};
        },
        to_lend);
    const double remove_floor = one_transaction_ms(
        path, QStringLiteral("DELETE FROM films WHERE title = ?;"),
        [](const plain_title &t) { return QVariantList {t.title}; }, to_remove);

    auto window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    window->show();
    QCoreApplication::processEvents();
    const double redisplay = time_action(*window, [&] { window->refresh_after_change(0); }).whole;

    select_titles(*window, to_lend);
    choose_in_context_menu(*window, QStringLiteral("Add to lent list"));
    paint_watch watch;
    action_times lending;
    {
        name_answer answer;
        auto *lend_list = window->findChild<QAction *>(QStringLiteral("action_lent_list"));
        lending = time_action(*window, [&] { lend_list->trigger(); });
    }
    report("lending the gathered list (with redisplay)", lending.whole, "per-title UPDATEs, one transaction",
           lend_floor);
    report("  the same up to its redisplay", lending.before_redisplay, "per-title UPDATEs, one transaction",
           lend_floor);
    std::printf("%-44s %9.1f ms   (%d paintings; the gap %s)\n", "longest time the progress window went unpainted",
                watch.longest_gap_ms(), watch.paintings(), qPrintable(watch.longest_gap_place()));

    select_titles(*window, to_remove);
    const action_times removing
        = time_action(*window, [&] { choose_in_context_menu(*window, QStringLiteral("Remove")); });
    report("removing the selected titles (with redisplay)", removing.whole, "per-title DELETEs, one transaction",
           remove_floor);
    report("  the same up to its redisplay", removing.before_redisplay, "per-title DELETEs, one transaction",
           remove_floor);
    std::printf("%-44s %9.1f ms\n", "one redisplay of the whole list", redisplay);

    // The work was done: check it, so that a silent failure shows here.
    int lent_now = 0;
    int stored = 0;
    window.reset();
    with_connection(path, [&](QSqlDatabase &db) {
        QSqlQuery count(db);
        count.exec(
            QStringLiteral("SELECT count(*) FROM films WHERE dvd_lent_to IS 'Paul' OR bluray_lent_to IS 'Paul';"));
        lent_now = count.next() ? count.value(0).toInt() : -1;
        count.exec(QStringLiteral("SELECT count(*) FROM films;"));
        stored = count.next() ? count.value(0).toInt() : -1;
    });
    std::printf("check: %d titles lent to Paul (expected %lld), %d stored (expected %lld)\n", lent_now,
                qsizetype(to_lend.size()), stored, qsizetype(catalogue - to_remove.size()));

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (max RSS): %.1f MB\n", usage.ru_maxrss / 1024.0);
    app_paths::set_application_dir(QString());
    return 0;
}

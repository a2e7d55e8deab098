// Measures the title list on large catalogues, each figure next to the bare
// work SQLite does for it on a connection of its own:
//  - the start up to the painted list (the first start also makes the
//    indexes the file lacks),
//  - adding, updating, lending, returning and removing one title, from the
//    request to the list changed,
//  - one filter keystroke and the display-mode switches.
//
//   QT_QPA_PLATFORM=offscreen build/bench_title_list [sizes...]
//
// Prints one line per size and figure, then the process's peak memory: run
// one size per process to read the memory of that size.

#include "app/app_paths.h"
#include "app/constants.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"
#include "ui/main_window.h"
#include "ui/title_model.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

const char *const words[] = {"Grand",   "bleu",  "nuit",   "amour", "été",     "retour", "dernier", "voyage",
                             "mystère", "ville", "soleil", "ombre", "cœur",    "guerre", "rouge",   "temps",
                             "secret",  "homme", "femme",  "monde", "rivière", "étoile", "silence", "fleur"};
const char *const names[] = {"Paul", "Anne", "Émilie", "David", "Daniel", "Chloé"};

QString random_title(QRandomGenerator &random)
{
    QStringList parts;
    const int count = 2 + random.bounded(5);
    for (int i = 0; i < count; ++i)
        parts << QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
    return normalise_entry(parts.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(random.bounded(1000)), 100, false);
}

// Fills a new catalogue in one transaction on a connection of its own.
void fill_catalogue(const QString &path, int titles)
{
    {
        sql_functions creator(nullptr, path);
        creator.run_query(request::recreate_films_table);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                      "bluray_lent_to,is_combo,sort_title) VALUES (?,?,?,?,?,?,?,?);"));
        QRandomGenerator random(42);
        const QString types[] = {kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital};
        for (int i = 0; i < titles; ++i) {
            const QString type = types[random.bounded(4)];
            const QString title = random_title(random);
            const bool dvd_lent = type != kino::type_bluray && random.bounded(10) == 0;
            const bool bluray_lent = type != kino::type_dvd && random.bounded(10) == 0;
            const QString name = QString::fromUtf8(names[random.bounded(int(std::size(names)))]);
            insert.addBindValue(type);
            insert.addBindValue(title);
            insert.addBindValue(dvd_lent ? QVariant(1) : QVariant(QString()));
            insert.addBindValue(bluray_lent ? QVariant(1) : QVariant(QString()));
            insert.addBindValue(dvd_lent ? QVariant(name) : QVariant());
            insert.addBindValue(bluray_lent ? QVariant(name) : QVariant());
            insert.addBindValue(kino::is_combo_type(type) ? 1 : 0);
            insert.addBindValue(make_sort_title(title));
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// The floor every redisplay is compared with: reading the rows once.
double bare_reading_ms(const QString &path, const QString &statement)
{
    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(statement);
        qsizetype characters = 0;
        while (query.next()) {
            for (int c = 0; c < 7; ++c)
                characters += query.value(c).toString().size();
        }
        if (characters < 0)
            std::puts("");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return timer.nsecsElapsed() / 1e6;
}

// The floor of a change of one title: its statements alone, on a connection
// that stays open, then the title's row read back.
double bare_change_ms(const QString &path, const QStringList &statements, const QString &title)
{
    double ms = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(path);
        db.open();
        QElapsedTimer timer;
        timer.start();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            query.prepare(statement);
            query.bindValue(0, title);
            query.exec();
        }
        query.prepare(QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo "
                                     "FROM films WHERE title IS ?;"));
        query.bindValue(0, title);
        query.exec();
        while (query.next())
            query.value(1).toString();
        ms = timer.nsecsElapsed() / 1e6;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return ms;
}

double time_ms(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

double best_of(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        best = std::min(best, time_ms([&] {
                            work();
                            QCoreApplication::processEvents();
                        }));
    }
    return best;
}

void report(int titles, const char *what, double ms, const char *bare_what, double bare_ms)
{
    std::printf("%7d titles  %-26s %9.1f ms   %-16s %8.1f ms\n", titles, what, ms, bare_what, bare_ms);
    std::fflush(stdout);
}

// Shows the window and waits until it is painted.
void show_painted(MainWindow &window)
{
    window.show();
    QCoreApplication::processEvents();
    window.title_table()->viewport()->repaint();
}

QString id_of(MainWindow &window, const QString &title)
{
    window.database()->run_query(request::select_title_with_id, title);
    QSqlQuery &query = window.database()->get_query_result()->query;
    QString id;
    while (query.next())
        id = query.value(0).toString();
    return id;
}

void measure(int titles)
{
    QTemporaryDir folder;
    app_paths::set_application_dir(folder.path());
    const QString path = folder.path() + kino::db_file;
    fill_catalogue(path, titles);
    // The bare changes go to a copy: a change of the program's file by
    // another connection would make the program read its whole list again.
    const QString bare_path = path + QStringLiteral(".bare");
    QFile::copy(path, bare_path);

    const QString all_statement = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                                                 "is_combo FROM films ORDER BY sort_title COLLATE NOCASE;");
    const QString first_page = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                                              "is_combo FROM films ORDER BY sort_title COLLATE NOCASE LIMIT 50;");
    const QString filter_statement
        = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                         "is_combo FROM films WHERE title LIKE '%e%' ORDER BY title COLLATE NOCASE;");
    const QString dvd_statement = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                                                 "is_combo FROM films WHERE type IN ('DVD') "
                                                 "ORDER BY sort_title COLLATE NOCASE;");
    const double bare_all = std::min(bare_reading_ms(path, all_statement), bare_reading_ms(path, all_statement));
    const double bare_filter = bare_reading_ms(path, filter_statement);
    const double bare_dvd = bare_reading_ms(path, dvd_statement);

    std::unique_ptr<MainWindow> window;
    // The first start makes the indexes the file lacks; the second finds them.
    const double first_start = time_ms([&] {
        window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
        show_painted(*window);
    });
    report(titles, "first start, painted", first_start, "bare reading", bare_all);
    window.reset();
    const double startup = time_ms([&] {
        window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
        show_painted(*window);
    });
    report(titles, "start, painted", startup, "bare first 50", bare_reading_ms(path, first_page));

    // One title changed, from the request to the list changed.
    sql_functions *database = window->database();
    const QString added = QStringLiteral("Mmmm bench title");
    const auto change = [&](const char *what, const std::function<void()> &request, const QStringList &bare,
                            const QString &bare_title) {
        const double ms = time_ms([&] {
            request();
            window->refresh_after_change(0);
        });
        QCoreApplication::processEvents();
        report(titles, what, ms, "bare statements", bare_change_ms(bare_path, bare, bare_title));
    };
    change(
        "add one title", [&] { database->run_query(request::insert_title, added, kino::type_combo); },
        {QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,is_combo,sort_title) "
                        "VALUES ('DVD',?,'','',0,'MMMM BENCH TITLE 2');")},
        added + QStringLiteral(" 2"));
    const QString id = id_of(*window, added);
    change(
        "update one title",
        [&] { database->run_query(request::update_title, added, kino::type_combo_digital, QString(), id); },
        {QStringLiteral("UPDATE films SET type='COMBO',title=?1,is_combo=1,sort_title=?1 WHERE title = ?1;")},
        added + QStringLiteral(" 2"));
    change(
        "lend one title",
        [&] { database->run_query(request::lend_title, added, kino::type_combo, QStringLiteral("Paul")); },
        {QStringLiteral("UPDATE films SET dvd_lent=1,bluray_lent=1,dvd_lent_to='Paul',bluray_lent_to='Paul' "
                        "WHERE title IS ?;")},
        added + QStringLiteral(" 2"));
    change(
        "return one title", [&] { database->run_query(request::return_title, added, kino::type_combo); },
        {QStringLiteral("UPDATE films SET dvd_lent=0,bluray_lent=0,dvd_lent_to='',bluray_lent_to='' "
                        "WHERE title IS ?;")},
        added + QStringLiteral(" 2"));
    change(
        "remove one title", [&] { database->run_query(request::delete_title, added); },
        {QStringLiteral("DELETE FROM films WHERE title = ?;")}, added + QStringLiteral(" 2"));

    auto *filter = window->findChild<QLineEdit *>(QStringLiteral("filter_line"));
    const double keystroke = best_of(2, [&] {
        filter->setText(QStringLiteral("e"));
        emit filter->textEdited(filter->text());
    });
    report(titles, "filter keystroke", keystroke, "bare reading", bare_filter);
    const double back_to_all
        = best_of(1, [&] { window->findChild<QAction *>(QStringLiteral("action_all"))->trigger(); });
    report(titles, "mode switch to all", back_to_all, "bare reading", bare_all);
    const double dvd_mode = best_of(2, [&] {
        window->findChild<QAction *>(QStringLiteral("action_dvd"))->trigger();
        window->findChild<QAction *>(QStringLiteral("action_all"))->trigger();
    });
    report(titles, "mode switch dvd and all", dvd_mode, "bare dvd+all", bare_dvd + bare_all);
    std::printf("%7d titles  rows shown: %d\n", titles, window->list_model()->rowCount());
    window.reset();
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
        sizes = {1000, 100000};
    for (int titles : sizes)
        measure(titles);

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (max RSS): %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}

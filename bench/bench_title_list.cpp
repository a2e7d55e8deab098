// Measures the title list on large catalogues: the start-up display, the
// full redisplay after a change and one filter keystroke, each next to the
// bare reading of the same rows with one forward-only query.
//
//   QT_QPA_PLATFORM=offscreen build/bench_title_list [sizes...]
//
// Prints one line per size and figure, then the process's peak memory.

#include "app/app_paths.h"
#include "app/constants.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"
#include "ui/main_window.h"
#include "ui/title_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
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

void report(int titles, const char *what, double ms, double bare_ms)
{
    std::printf("%7d titles  %-22s %9.1f ms   bare reading %8.1f ms   ratio %5.2f\n", titles, what, ms, bare_ms,
                ms / bare_ms);
}

void measure(int titles)
{
    QTemporaryDir folder;
    app_paths::set_application_dir(folder.path());
    const QString path = folder.path() + kino::db_file;
    fill_catalogue(path, titles);

    const QString all_statement = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                                                 "is_combo FROM films ORDER BY sort_title COLLATE NOCASE;");
    const QString filter_statement
        = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                         "is_combo FROM films WHERE title LIKE '%e%' ORDER BY title COLLATE NOCASE;");
    const double bare_all = std::min({bare_reading_ms(path, all_statement), bare_reading_ms(path, all_statement),
                                      bare_reading_ms(path, all_statement)});
    const double bare_filter
        = std::min(bare_reading_ms(path, filter_statement), bare_reading_ms(path, filter_statement));

    std::unique_ptr<MainWindow> window;
    const double startup = best_of(1, [&] {
        window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
        window->show();
    });
    report(titles, "start-up display", startup, bare_all);

    const double refresh = best_of(3, [&] { window->refresh_after_change(0); });
    report(titles, "refresh_after_change", refresh, bare_all);

    auto *filter = window->findChild<QLineEdit *>(QStringLiteral("filter_line"));
    const double keystroke = best_of(3, [&] {
        filter->setText(QStringLiteral("e"));
        emit filter->textEdited(filter->text());
    });
    report(titles, "filter keystroke", keystroke, bare_filter);
    std::printf("%7d titles  rows shown after filter: %d of %d stored\n", titles, window->list_model()->rowCount(),
                window->list_model()->stored_rows());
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
        sizes = {1000, 10000, 100000};
    for (int titles : sizes)
        measure(titles);

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (max RSS): %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}

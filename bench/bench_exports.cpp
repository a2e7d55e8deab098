// Measures the HTML and CSV exports of a large catalogue, with the main
// window alive as in the real program, next to the bare reading of the same
// rows with one forward-only query; then the process's peak memory.
//
//   QT_QPA_PLATFORM=offscreen build/bench_exports [titles]
//
// Prints one line per export, then the peak memory before and after them.

#include "app/app_paths.h"
#include "app/constants.h"
#include "export/database_menu.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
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

const QString all_titles_statement = QStringLiteral(
    "SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo FROM films ORDER BY sort_title "
    "COLLATE NOCASE;");

QString random_title(QRandomGenerator &random)
{
    QStringList parts;
    const int count = 2 + random.bounded(5);
    for (int i = 0; i < count; ++i)
        parts << QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
    return normalise_entry(parts.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(random.bounded(1000)), 100, false);
}

// A catalogue in which about one title in five is lent, some combos to two
// people, filled in one transaction on a connection of its own.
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
            const auto name = [&random] { return QString::fromUtf8(names[random.bounded(int(std::size(names)))]); };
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
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// The floor of both exports: the rows of the full list read once, each
// value taken as the exports take it.
void bare_reading()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(app_paths::file(kino::db_file));
        db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(all_titles_statement);
        qsizetype characters = 0;
        while (query.next()) {
            characters += query.value(0).toString().size() + query.value(1).toString().size();
            characters += query.value(2).toInt() + query.value(3).toInt();
            characters += query.value(4).toString().size() + query.value(5).toString().size();
            characters += query.value(6).toInt();
        }
        if (characters < 0)
            std::puts("");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

double best_of(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

double peak_memory_mb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void report(int titles, const char *what, double ms, double bare_ms, const QString &file)
{
    std::printf("%7d titles  %-11s %8.1f ms   bare reading %8.1f ms   ratio %5.2f   file %6.1f MB\n", titles, what, ms,
                bare_ms, ms / bare_ms, QFileInfo(file).size() / 1048576.0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int titles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    QTemporaryDir folder;
    app_paths::set_application_dir(folder.path());
    fill_catalogue(app_paths::file(kino::db_file), titles);

    auto window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    window->show();
    QCoreApplication::processEvents();
    const double window_peak = peak_memory_mb();

    const double bare = best_of(3, bare_reading);
    // The exports as the menu entries run them once the file is chosen.
    database_menu exports(window->database(), window.get());
    const QString page = folder.path() + QStringLiteral("/catalogue.html");
    const QString sheet = folder.path() + QStringLiteral("/catalogue.csv");
    bool written = true;
    const double html = best_of(3, [&] { written = exports.write_html(page) && written; });
    const double csv = best_of(3, [&] { written = exports.write_csv(sheet) && written; });
    if (!written) {
        std::puts("an export failed");
        return 1;
    }
    report(titles, "HTML export", html, bare, page);
    report(titles, "CSV export", csv, bare, sheet);
    std::printf("peak memory (max RSS): %.1f MB with the window open, %.1f MB after the exports\n", window_peak,
                peak_memory_mb());

    window.reset();
    app_paths::set_application_dir(QString());
    return 0;
}

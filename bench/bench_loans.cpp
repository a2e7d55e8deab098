// Measures the loans by borrower on a large catalogue, each figure beside
// the bare reading of the loans (the same statement through QSqlQuery on a
// connection of its own):
//  - Lent > Loans by borrower up to the window's list painted, without and
//    with a loan period;
//  - `kinoshelf --loans` and `--loans --csv` written into memory;
//  - the main list's overdue marks read again and the list painted.
//
//   QT_QPA_PLATFORM=offscreen build/bench_loans [titles]
//
// The catalogue (100,000 titles by default) has about a tenth of its discs
// lent, each with a loan date, a few with a due date.

#include "bench_support.h"

#include "app/core/command_line.h"
#include "common/app_paths.h"
#include "common/constants.h"
#include "lending/core/loan_overview.h"
#include "lending/loans_window.h"
#include "store/loan_log.h"
#include "store/sql_functions.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString open_loans = QStringLiteral(
    "SELECT f.Id,f.type,f.title,f.dvd_lent,f.bluray_lent,f.dvd_lent_to,f.bluray_lent_to,l.disc,l.borrower,"
    "l.lent_on,l.due_on FROM films f LEFT JOIN kinoshelf_loans l ON l.film_id=f.Id AND l.returned_on='' "
    "WHERE f.dvd_lent=1 OR f.bluray_lent=1;");

double time_ms(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// The best wall-clock time and the best processor time of a few runs: on
// a machine busy with other work the processor time tells the work itself.
struct figure
{
    double wall_ms = 1e300;
    double cpu_ms = 1e300;
};

figure best_of(int runs, const std::function<void()> &work, const std::function<void()> &before = {})
{
    figure best;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before(); // not counted
        const double cpu_before = bench::cpu_ms(RUSAGE_SELF);
        const double wall = time_ms(work);
        best.cpu_ms = std::min(best.cpu_ms, bench::cpu_ms(RUSAGE_SELF) - cpu_before);
        best.wall_ms = std::min(best.wall_ms, wall);
    }
    return best;
}

void report(const char *what, const figure &measured, const figure &bare)
{
    std::printf("  %-44s %8.1f ms (cpu %6.1f ms)   bare reading %6.1f ms (cpu %6.1f ms)\n", what, measured.wall_ms,
                measured.cpu_ms, bare.wall_ms, bare.cpu_ms);
    std::fflush(stdout);
}

// Every disc lent gets its loan, lent up to 300 days ago; one in twenty a
// due date set by hand.
void date_the_loans(const QString &path)
{
    {
        // The program makes its loans table with the first due date set.
        sql_functions database(nullptr, path);
        database.run_query(request::set_loan_due, QStringLiteral("2026-01-01"), kino::type_dvd, QStringLiteral("x"),
                           QStringLiteral("-1"));
    }
    bench::with_connection(path, [](QSqlDatabase &db) {
        db.transaction();
        QSqlQuery query(db);
        for (const char *disc : {"dvd", "bluray"}) {
            query.exec(QStringLiteral("INSERT INTO %1 (film_id,title,disc,borrower,lent_on,returned_on,due_on) "
                                      "SELECT Id,title,'%2',%3_lent_to,strftime('%Y-%m-%dT10:00:00','2026-12-18',"
                                      "'-'||(Id % 300)||' days'),'',CASE WHEN Id % 20=0 THEN "
                                      "date('2026-12-18','-'||(Id % 30)||' days') END FROM films WHERE %3_lent=1;")
                           .arg(loan_log::table, QString::fromLatin1(disc).toUpper(), QString::fromLatin1(disc)));
        }
        db.commit();
    });
}

int count_of(const QString &path, const QString &statement)
{
    int count = 0;
    bench::with_connection(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.exec(statement);
        if (query.next())
            count = query.value(0).toInt();
    });
    return count;
}

loans_window *find_window()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *loans = qobject_cast<loans_window *>(window); loans && loans->isVisible())
            return loans;
    }
    return nullptr;
}

// From the menu entry to the window's list painted; the window closed
// again afterwards, not counted.
void window_painted(MainWindow &window)
{
    auto *action = window.findChild<QAction *>(QStringLiteral("action_loans_by_borrower"));
    action->trigger();
    find_window()->list()->viewport()->grab();
}

figure command_line_ms(const QStringList &options)
{
    return best_of(5, [&] {
        QString out;
        QString err;
        QTextStream out_stream(&out);
        QTextStream err_stream(&err);
        command_line::run(QStringList {QStringLiteral("kinoshelf")} + options, out_stream, err_stream);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int titles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir folder;
    const QString path = folder.path() + kino::db_file;
    bench::fill_catalogue(path, titles);
    date_the_loans(path);
    QFile::copy(path, path + QStringLiteral(".backup"));
    QSettings(folder.path() + kino::settings_file, QSettings::IniFormat).setValue(kino::key_version, kino::app_version);
    app_paths::set_application_dir(folder.path());

    std::printf("%d titles, %d of them lent, %d discs out\n", titles,
                count_of(path, QStringLiteral("SELECT count(*) FROM films WHERE dvd_lent=1 OR bluray_lent=1;")),
                count_of(path, QStringLiteral("SELECT count(*) FROM %1 WHERE returned_on='';").arg(loan_log::table)));
    const figure bare = best_of(5, [&] { bench::bare_reading_ms(path, open_loans); });
    report("bare reading of the loans", bare, bare);

    {
        auto window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
        window->show();
        window->title_table()->viewport()->grab();
        window_painted(*window); // the toolkit's first tree view pays for its styles: not counted
        delete find_window();

        // Each run opens the window anew; closing it is not counted.
        const auto open_anew = [&] { window_painted(*window); };
        const auto close_window = [] { delete find_window(); };
        const figure no_period = best_of(5, open_anew, close_window);
        report("loans window painted, no period", no_period, bare);
        window->loans_terms()->weeks = 4;
        const figure with_period = best_of(5, open_anew, close_window);
        report("loans window painted, 4 weeks", with_period, bare);

        const figure marks = best_of(5, [&] {
            window->list_model()->forget_overdue();
            window->title_table()->viewport()->grab();
        });
        report("main list's overdue marks read and painted", marks, bare);
    }

    report("kinoshelf --loans", command_line_ms({QStringLiteral("--loans")}), bare);
    report("kinoshelf --loans --csv", command_line_ms({QStringLiteral("--loans"), QStringLiteral("--csv")}), bare);
    app_paths::set_application_dir(QString());
    return 0;
}

// Measures the HTML and CSV exports of a large catalogue, with the main
// window alive as in the real program, and the HTML export run by the
// program from the command line, next to the bare reading of the same rows
// with one forward-only query; then the process's peak memory.
//
//   QT_QPA_PLATFORM=offscreen build/bench_exports [titles]
//
// Prints one line per export, then the peak memory before and after them.

#include "bench_support.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "export/ui/database_menu.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString all_titles_statement = QStringLiteral(
    "SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo FROM films ORDER BY sort_title "
    "COLLATE NOCASE;");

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
    const QString path = app_paths::file(kino::db_file);
    bench::fill_catalogue(path, titles);

    auto window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    window->show();
    QCoreApplication::processEvents();
    const double window_peak = bench::peak_memory_mb();

    const double bare = std::min({bench::bare_reading_ms(path, all_titles_statement),
                                  bench::bare_reading_ms(path, all_titles_statement),
                                  bench::bare_reading_ms(path, all_titles_statement)});
    // The exports as the menu entries run them once the file is chosen.
    database_menu exports(window->database(), window.get());
    const QString page = folder.path() + QStringLiteral("/catalogue.html");
    const QString sheet = folder.path() + QStringLiteral("/catalogue.csv");
    bool written = true;
    const double html = bench::best_of(3, [&] { written = exports.write_html(page) && written; });
    const double csv = bench::best_of(3, [&] { written = exports.write_csv(sheet) && written; });
    if (!written) {
        std::puts("an export failed");
        return 1;
    }
    report(titles, "HTML export", html, bare, page);
    report(titles, "CSV export", csv, bare, sheet);

    // The same page from the command line, as a scheduled task writes it:
    // a process of its own, with its start, its look at the database and
    // its exit counted. The program is copied beside the database, where it
    // finds it.
    const QString program = folder.path() + QStringLiteral("/kinoshelf");
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/kinoshelf"), program)) {
        std::puts("the program cannot be copied beside the database");
        return 1;
    }
    const QString command_line_page = folder.path() + QStringLiteral("/command_line.html");
    const double command_line = bench::best_of(3, [&] {
        QProcess process;
        process.start(program, {QStringLiteral("--export-html"), command_line_page});
        written = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
            && written;
    });
    if (!written) {
        std::puts("the command line's export failed");
        return 1;
    }
    report(titles, "HTML, cmd", command_line, bare, command_line_page);
    // What the process costs by itself: its start and exit with no work.
    const double start_alone = bench::best_of(3, [&] {
        QProcess process;
        process.start(program, {QStringLiteral("--version")});
        process.waitForFinished(-1);
    });
    std::printf("        the program started and ended alone (--version): %.1f ms\n", start_alone);
    std::printf("peak memory (max RSS): %.1f MB with the window open, %.1f MB after the exports\n", window_peak,
                bench::peak_memory_mb());

    window.reset();
    app_paths::set_application_dir(QString());
    return 0;
}

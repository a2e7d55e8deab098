// Measures the title list on large catalogues: the start-up display, the
// full redisplay after a change and one filter keystroke, each next to the
// bare reading of the same rows with one forward-only query.
//
//   QT_QPA_PLATFORM=offscreen build/bench_title_list [sizes...]
//
// Prints one line per size and figure, then the process's peak memory.

#include "bench_support.h"

#include "app/app_paths.h"
#include "app/constants.h"
#include "ui/main_window.h"
#include "ui/title_model.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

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
    bench::fill_catalogue(path, titles);

    const QString all_statement = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                                                 "is_combo FROM films ORDER BY sort_title COLLATE NOCASE;");
    const QString filter_statement
        = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                         "is_combo FROM films WHERE title LIKE '%e%' ORDER BY title COLLATE NOCASE;");
    const double bare_all
        = std::min({bench::bare_reading_ms(path, all_statement), bench::bare_reading_ms(path, all_statement),
                    bench::bare_reading_ms(path, all_statement)});
    const double bare_filter
        = std::min(bench::bare_reading_ms(path, filter_statement), bench::bare_reading_ms(path, filter_statement));

    std::unique_ptr<MainWindow> window;
    const double startup = bench::best_of(1, [&] {
        window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
        window->show();
    });
    report(titles, "start-up display", startup, bare_all);

    const double refresh = bench::best_of(3, [&] { window->refresh_after_change(0); });
    report(titles, "refresh_after_change", refresh, bare_all);

    auto *filter = window->findChild<QLineEdit *>(QStringLiteral("filter_line"));
    const double keystroke = bench::best_of(3, [&] {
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

    std::printf("peak memory (max RSS): %.1f MB\n", bench::peak_memory_mb());
    return 0;
}

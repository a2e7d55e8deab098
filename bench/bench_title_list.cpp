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
#include "store/loan_log.h"
#include "store/sql_functions.h"
#include "ui/main_window.h"
#include "ui/title_model.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

int row_of_title(const title_model &model, const QString &title)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, title_model::title_column).data().toString() == title)
            return row;
    }
    return -1;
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

    // The tooltips of a lent title, each read from the file when asked
    // for, next to reading the title's row alone by its index. Its
    // borrower has a few more titles, and the file keeps a long history.
    window->refresh_after_change(0);
    const title_model *model = window->list_model();
    QStringList lent_to_paul;
    for (int row = 0; lent_to_paul.size() < 12 && row < model->rowCount(); row += 97) {
        const QModelIndex cell = model->index(row, title_model::title_column);
        if (model->index(row, title_model::lent_column).data().toString().isEmpty()
            && model->index(row, title_model::type_column).data().toString() == kino::type_dvd)
            lent_to_paul << cell.data().toString();
    }
    for (const QString &t : std::as_const(lent_to_paul))
        window->database()->run_query(request::lend_title, t, kino::type_dvd, QStringLiteral("Paul"));
    bench::with_connection(path, [titles](QSqlDatabase &db) {
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO %1 (film_id,title,disc,borrower,lent_on,returned_on) "
                                      "VALUES (?,'',?,?,'2025-01-01T10:00:00','2025-01-09T10:00:00');")
                           .arg(loan_log::table));
        for (int i = 0; i < titles / 5; ++i) {
            insert.addBindValue(i % titles + 1);
            insert.addBindValue(kino::type_dvd);
            insert.addBindValue(QString::fromUtf8(bench::borrower_names[i % 6]));
            insert.exec();
        }
        db.commit();
    });
    window->refresh_after_change(0);
    const QString title = lent_to_paul.value(0);
    const int lent_row = row_of_title(*model, title);
    const double bare_title = bench::best_of(20, [&] {
        bench::bare_reading_ms(path, QStringLiteral("SELECT * FROM films WHERE title IS '%1';").arg(title));
    });
    const char *const cells[] = {"tooltip of TITLE (history)", "tooltip of LENT", "tooltip of BORROWER"};
    for (int column = title_model::title_column; column <= title_model::borrower_column; ++column) {
        QString text;
        const double ms
            = bench::best_of(20, [&] { text = model->index(lent_row, column).data(Qt::ToolTipRole).toString(); });
        report(titles, cells[column - title_model::title_column], ms, bare_title);
    }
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

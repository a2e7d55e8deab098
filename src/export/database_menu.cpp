#include "database_menu.h"

#include "app/app_paths.h"
#include "app/atomic_file.h"
#include "app/constants.h"
#include "export/csv_file.h"
#include "export/html_page.h"
#include "export/utf8_output.h"
#include "store/sql_functions.h"
#include "ui/catalogue_restore.h"
#include "ui/dialog_helpers.h"
#include "ui/file_questions.h"
#include "ui/main_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSqlError>

namespace {

// How far an export has come, in a window that appears only when the export
// takes longer than a moment, and is painted while it goes on.
class export_progress
{
public:
    export_progress(const QRect &anchor, const QString &caption, const QString &text, int titles)
        : m_dialog(text, QString(), 0, qMax(1, titles))
    {
        m_dialog.setWindowTitle(caption);
        m_dialog.setWindowIcon(QIcon(kino::dialog_icon));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(shown_after_ms);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.move(anchor.center() - m_dialog.rect().center());
        m_dialog.setValue(0);
        m_since_update.start();
    }

    // One more title written.
    void step()
    {
        ++m_written;
        // The time is looked at only now and then: a title is written in
        // well under a microsecond.
        if ((m_written & 255) != 0 || m_since_update.elapsed() < update_interval_ms)
            return;
        m_dialog.setValue(qMin(m_written, m_dialog.maximum() - 1));
        m_since_update.start();
    }

private:
    static constexpr int shown_after_ms = 100;
    static constexpr qint64 update_interval_ms = 50;
    QProgressDialog m_dialog;
    QElapsedTimer m_since_update;
    int m_written = 0;
};

} // namespace

database_menu::database_menu(sql_functions *database, MainWindow *main_window)
    : m_query_result(database->get_query_result())
    , m_statistics(database->get_statistics())
    , m_database(database)
    , m_main_window(main_window)
{ }

void database_menu::slot_export_html()
{
    export_file(kino::export_html);
}

void database_menu::slot_export_csv()
{
    export_file(kino::export_csv);
}

void database_menu::export_file(const QString &kind)
{
    // The carrier is never shown; it only owns and places the save dialog.
    QWidget carrier;
    frame_dialog(&carrier, anchor(), tr("Kinoshelf - Export file"), QIcon(kino::dialog_icon), 1, 1);
    const bool html = kind == kino::export_html;
    const QString proposed = app_paths::file(html ? kino::html_export_file : kino::csv_export_file);
    const QString path = ask_file_to_save(&carrier, QString(), proposed, QStringLiteral("*.") + kind);
    if (path.isEmpty())
        return;
    if (html)
        write_html(path);
    else
        write_csv(path);
}

bool database_menu::write_html(const QString &path)
{
    export_counts counts;
    if (!refresh_counts(counts))
        return report_unread_database(path, m_query_result->query.lastError().text());
    const export_labels words = labels();
    return write_export(path, counts.total.toInt(), [&](utf8_output &out, const title_reader &read_title) {
        html_page_writer page(out, words);
        page.write_head(counts);
        export_row row;
        while (read_title(row))
            page.write_title(row);
        page.write_end();
    });
}

bool database_menu::write_csv(const QString &path)
{
    const export_labels words = labels();
    // The count of the last statistics line: the bar's length only.
    return write_export(path, m_statistics->total.toInt(), [&](utf8_output &out, const title_reader &read_title) {
        csv_file_writer file(out, words);
        file.write_header();
        export_row row;
        while (read_title(row))
            file.write_title(row);
    });
}

bool database_menu::write_export(const QString &path, int titles,
                                 const std::function<void(utf8_output &, const title_reader &)> &write)
{
    // The first row is read here: a database that another program holds
    // locked, or that is no database at all, fails at this point.
    m_database->run_query(request::select_all_titles);
    QSqlQuery &query = m_query_result->query;
    if (!m_query_result->succeeded)
        return report_unread_database(path, query.lastError().text());

    const file_write written = write_file_atomically(path, [&](QIODevice &device) {
        // Gone before any message about the file, which would let it show.
        export_progress progress(anchor(), tr("Kinoshelf - Export file"),
                                 tr("Writing the titles to %1").arg(QDir::toNativeSeparators(path)), titles);
        utf8_output out(device);
        // Reading stops at the first write that falls short: the rest
        // could not reach the file anyway.
        write(out, [&](export_row &row) {
            if (out.failed() || !next_title(row))
                return false;
            progress.step();
            return true;
        });
        out.finish();
        // A row that could not be read ends the steps as the last one would:
        // only the query's error tells them apart.
        return query.lastError().isValid() ? query.lastError().text() : QString();
    });
    switch (written.result) {
    case file_write::outcome::written:
        return true;
    case file_write::outcome::not_opened:
        warn(tr("File cannot be opened"));
        return false;
    case file_write::outcome::source_failed:
        return report_unread_database(path, written.reason);
    case file_write::outcome::not_written:
        warn(tr("File cannot be written: %1\nReturn error is :\n%2")
                 .arg(QDir::toNativeSeparators(path), written.reason));
        return false;
    }
    return false;
}

bool database_menu::next_title(export_row &row)
{
    QSqlQuery &query = m_query_result->query;
    if (!query.next())
        return false;
    row.type = query.value(0).toString();
    row.title = query.value(1).toString();
    row.dvd_lent = query.value(2).toInt(); // empty or NULL reads as 0
    row.bluray_lent = query.value(3).toInt();
    row.dvd_lent_to = query.value(4).toString();
    row.bluray_lent_to = query.value(5).toString();
    row.is_combo = query.value(6).toInt();
    return true;
}

bool database_menu::report_unread_database(const QString &path, const QString &reason) const
{
    warn(tr("Database cannot be read: %1 is not written.\nIf another program is using the database, try again "
            "when it has finished.\nReturn error is :\n%2")
             .arg(QDir::toNativeSeparators(path), reason));
    return false;
}

void database_menu::warn(const QString &text) const
{
    show_warning_on_carrier(anchor(), tr("Kinoshelf - Warning"), text);
}

export_labels database_menu::labels() const
{
    export_labels words;
    words.statistics = tr("Statistics : ");
    words.titles = tr("Titles");
    words.lent = tr("Lent");
    words.type = tr("Type");
    words.title = tr("Title");
    words.borrower = tr("Borrower");
    words.yes = tr("YES");
    words.product = tr("Kinoshelf");
    return words;
}

bool database_menu::refresh_counts(export_counts &counts)
{
    // Stops at the first count that fails: under another program's lock each
    // read waits for the driver's busy timeout.
    m_database->run_query(request::count_all_titles);
    if (!m_query_result->succeeded)
        return false;
    m_database->run_query(request::count_by_category);
    if (!m_query_result->succeeded)
        return false;
    counts = {m_statistics->total, m_statistics->dvd, m_statistics->bluray, m_statistics->combo, m_statistics->lent};
    return true;
}

void database_menu::slot_reinitialise()
{
    QWidget carrier;
    frame_dialog(&carrier, anchor(), tr("Kinoshelf - Reinitialisation"), QIcon(kino::dialog_icon), 1, 1);
    if (!confirm(&carrier, tr("Do you want to reinit database ? \n (You loose all datas)")))
        return;
    // The lent count of the last refresh; never counted yet reads as 0.
    if (m_statistics->lent.toInt() > 0
        && !confirm(&carrier, tr("There is some lent titles !!\n Do you want to reinitialise anyway ?")))
        return;
    // The catalogue as it was can be brought back from its snapshot.
    if (!catalogue_restore(m_main_window).snapshot_before_change())
        return;
    // Only the titles go; the remembered borrower names stay.
    m_database->run_query(request::recreate_films_table);
    m_main_window->refresh_after_change(0);
}

bool database_menu::confirm(QWidget *carrier, const QString &question) const
{
    // Yes empties the catalogue: Enter and Escape both answer No.
    return QMessageBox::question(carrier, QString(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

QRect database_menu::anchor() const
{
    return m_main_window->geometry();
}

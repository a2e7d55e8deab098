#include "database_menu.h"

#include "app/app_paths.h"
#include "app/constants.h"
#include "export/csv_file.h"
#include "export/html_page.h"
#include "store/sql_functions.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QSaveFile>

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
    const QString path = QFileDialog::getSaveFileName(&carrier, QString(), proposed, QStringLiteral("*.") + kind);
    if (path.isEmpty())
        return;
    if (html)
        write_html(path);
    else
        write_csv(path);
}

void database_menu::write_html(const QString &path)
{
    write_export(path, [this] {
        const export_counts counts = refreshed_counts();
        return html_page(labels(), counts, all_titles());
    });
}

void database_menu::write_csv(const QString &path)
{
    write_export(path, [this] { return csv_file(labels(), all_titles()); });
}

void database_menu::write_export(const QString &path, const std::function<QString()> &build)
{
    // Written beside the target and renamed over it at the end, so a failed
    // export never leaves a half-written file in place of the earlier one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        report_unopened_file();
        return;
    }
    const QByteArray bytes = build().toUtf8();
    // commit() renames whatever reached the disk even when its own final
    // flush falls short (a full disk), so the flush is checked first.
    const bool complete = file.write(bytes) == bytes.size() && file.flush();
    if (!complete) {
        file.cancelWriting();
        report_unopened_file();
        return;
    }
    if (!file.commit())
        report_unopened_file();
}

void database_menu::report_unopened_file() const
{
    show_warning_on_carrier(anchor(), tr("Kinoshelf - Warning"), tr("File cannot be opened"));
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

export_counts database_menu::refreshed_counts()
{
    m_database->run_query(request::count_all_titles);
    m_database->run_query(request::count_by_category);
    return {m_statistics->total, m_statistics->dvd, m_statistics->bluray, m_statistics->combo, m_statistics->lent};
}

QVector<export_row> database_menu::all_titles()
{
    m_database->run_query(request::select_all_titles);
    QVector<export_row> rows;
    QSqlQuery &query = m_query_result->query;
    while (query.next()) {
        export_row row;
        row.type = query.value(0).toString();
        row.title = query.value(1).toString();
        row.dvd_lent = query.value(2).toInt(); // empty or NULL reads as 0
        row.bluray_lent = query.value(3).toInt();
        row.dvd_lent_to = query.value(4).toString();
        row.bluray_lent_to = query.value(5).toString();
        row.is_combo = query.value(6).toInt();
        rows.append(row);
    }
    return rows;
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
    // Only the titles go; the remembered borrower names stay.
    m_database->run_query(request::recreate_films_table);
    m_main_window->refresh_after_change(0);
}

bool database_menu::confirm(QWidget *carrier, const QString &question) const
{
    return QMessageBox::question(carrier, QString(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::NoButton)
        == QMessageBox::Yes;
}

QRect database_menu::anchor() const
{
    return m_main_window->geometry();
}

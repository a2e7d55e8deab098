#include "database_menu.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "export/catalogue_export.h"
#include "export/ui/export_progress.h"
#include "store/sql_functions.h"
#include "ui/catalogue_restore.h"
#include "ui/catalogue_window.h"
#include "ui/dialog_helpers.h"
#include "ui/file_questions.h"

#include <QIcon>
#include <QMessageBox>

database_menu::database_menu(sql_functions *database, catalogue_window *main_window)
    : m_statistics(database->get_statistics())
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
    return write_file(path, &catalogue_export::write_html);
}

bool database_menu::write_csv(const QString &path)
{
    return write_file(path, &catalogue_export::write_csv);
}

bool database_menu::write_file(const QString &path, catalogue_writer writer)
{
    export_outcome outcome;
    {
        // Closed before any message about the file.
        export_progress progress(anchor(), path);
        catalogue_export exports(*m_database);
        outcome
            = (exports.*writer)(path, [&progress](int titles, int expected) { progress.written(titles, expected); });
    }
    return report_failure(outcome, path);
}

bool database_menu::report_failure(const export_outcome &outcome, const QString &path) const
{
    if (!outcome.ok())
        show_warning_on_carrier(anchor(), tr("Kinoshelf - Warning"), catalogue_export::failure_text(outcome, path));
    return outcome.ok();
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

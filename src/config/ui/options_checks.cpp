// The checks and stores the configuration dialog runs when OK is pressed.

#include "options_menu.h"

#include "common/constants.h"
#include "common/settings_file.h"
#include "config/ftp_field_rules.h"
#include "ui/catalogue_window.h"
#include "ui/dialog_helpers.h"

#include <QCoreApplication>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

namespace {

// A text the checks put in a field counts as typed by the user.
void replace_text(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setModified(true);
}

} // namespace

void options_menu::check_ftp_fields()
{
    // Never shown: it only places and owns the boxes below.
    QWidget carrier;
    frame_dialog(&carrier, m_main_window->geometry(), tr("Kinoshelf - Warning"), QIcon(kino::dialog_icon), 1, 1);
    check_port(&carrier);
    check_host();
    check_path(&carrier);
    check_login(&carrier);
}

void options_menu::check_port(QWidget *carrier)
{
    QLineEdit *edit = ftp_edits[ftp_port];
    if (!edit->isModified())
        return;
    if (edit->text() != edit->text().simplified())
        replace_text(edit, edit->text().simplified());
    if (ftp_field_rules::port_number(edit->text()) != 0)
        return;

    QMessageBox::warning(carrier, QString(),
                         tr("Port is not valid. \n  (Port must be a number and not be 0 (by default 21))"));
    // Cancelling gives back the initial value, the usual FTP port.
    const int port = QInputDialog::getInt(carrier, tr("Kinoshelf - Configuration"), tr("FTP port : "), 21, 1, 100, 1);
    replace_text(edit, QString::number(port));
}

// The host is checked even when untouched, so an address stored by an
// older version is shortened as well.
void options_menu::check_host()
{
    QLineEdit *edit = ftp_edits[ftp_host];
    const QString host = ftp_field_rules::bare_host_name(edit->text());
    if (host.isEmpty() && !edit->isModified())
        return; // a stored host the dialog cannot read is left as it is
    if (host != edit->text())
        replace_text(edit, host);
}

void options_menu::check_path(QWidget *carrier)
{
    QLineEdit *edit = ftp_edits[ftp_path];
    if (!edit->isModified())
        return;

    QString path = edit->text().simplified();
    bool cancelled = false;
    while (!path.startsWith(QLatin1Char('/'))) {
        QMessageBox::warning(carrier, tr("Kinoshelf - Warning"), tr("Path is not valid.\n Path must start by '/'"));
        bool ok = false;
        const QString answer = QInputDialog::getText(carrier, tr("Kinoshelf - Configuration"), tr("FTP path : "),
                                                     QLineEdit::Normal, edit->text(), &ok);
        if (!ok) {
            replace_text(edit, QStringLiteral("/"));
            cancelled = true;
            break;
        }
        path = answer.simplified();
    }
    if (!cancelled && path != edit->text())
        replace_text(edit, path);
    if (!edit->text().endsWith(QLatin1Char('/')))
        replace_text(edit, edit->text() + QLatin1Char('/'));
}

void options_menu::check_login(QWidget *carrier)
{
    QLineEdit *edit = ftp_edits[ftp_login];
    if (!edit->isModified() || ftp_field_rules::is_valid_login(edit->text().simplified()))
        return;

    QMessageBox::warning(carrier, tr("Kinoshelf - Warning"),
                         tr("Login have to contain only alphanumeric characters and '_'."));
    bool ok = false;
    const QString answer = QInputDialog::getText(carrier, tr("Kinoshelf - Configuration"), tr("FTP login : "),
                                                 QLineEdit::Normal, edit->text(), &ok);
    if (!ok)
        replace_text(edit, QString());
    else if (answer.simplified() != edit->text())
        replace_text(edit, answer.simplified());
}

bool options_menu::store_database_choice(settings_file &file)
{
    if (!database_chosen)
        return false;
    settings::record_database_choice(file, database_path_edit->text());
    return true;
}

bool options_menu::store_language_choice(settings_file &file)
{
    const QString chosen = french_button->isChecked() ? kino::lang_fr : kino::lang_en;
    if (file.text(kino::key_lang) == chosen)
        return false;
    file.set(kino::key_lang, chosen);
    return true;
}

void options_menu::announce_restart()
{
    QWidget carrier;
    // Shown in both languages, since the language itself may be changing.
    show_warning(&carrier, m_main_window->geometry(), QIcon(kino::dialog_icon), tr("Kinoshelf - Restart"),
                 QStringLiteral("Le prgoramme doit redemarrer pour prendre en compte la  nouvelle langue ou la "
                                "nouvelle base de donnée\n -------------------------- \nThe programm need to "
                                "restart to apply the new language or the new database"));
    // main() starts the program again once this run has ended.
    QCoreApplication::exit(1);
}

/*
 * Uploads the exported HTML page to the FTP server named in the options and shows the progress in
 * a window of its own. slot_connexion() checks the settings, writes a fresh page, gets the
 * password and queues the commands on a new ftp_client. The transfer runs after it returns, and
 * the client's signals drive the two private slots. set_sources() must be called first, as both
 * pointers are used without a test.
 */
#include "ftp_functions.h"

#include "app/app_paths.h"
#include "app/constants.h"
#include "config/ftp_field_rules.h"
#include "config/options_menu.h"
#include "export/database_menu.h"
#include "export/ftp_client.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <memory>

ftp_functions::ftp_functions(MainWindow *main_window)
    : m_main_window(main_window)
{ }

void ftp_functions::set_sources(options_menu *options, database_menu *exports)
{
    m_options = options;
    m_exports = exports;
}

void ftp_functions::slot_connexion()
{
    // Never shown: it places and owns the boxes of this upload.
    QWidget carrier;
    frame_dialog(&carrier, m_main_window->geometry(), tr("Kinoshelf - Upload file"), QIcon(kino::dialog_icon), 1, 1);

    ftp_settings values;
    m_options->read_ftp_settings(values);
    // The password is not tested here, because an empty one is asked for below.
    if (values[ftp_host].isEmpty() || values[ftp_login].isEmpty()) {
        QMessageBox::warning(&carrier, tr("Kinoshelf - Error"),
                             tr("Some needed parameters to upload file are missing.\nPlease set all FTP "
                                "parameters in configuration menu"));
        return;
    }

    // Always the current catalogue. A page that could not be written (the
    // writer has said why) is not sent: the file holds an older page, or
    // none.
    const QString local_page = app_paths::file(kino::html_export_file);
    if (!m_exports->write_html(local_page))
        return;

    // Held by the unique_ptr until the client takes over, so the early returns close the file.
    auto page = std::make_unique<QFile>(local_page);
    if (!page->open(QIODevice::ReadOnly)) {
        QMessageBox::warning(&carrier, QString(), tr("File cannot be opened"));
        return;
    }

    // An empty stored password is asked for each time and never stored.
    QString password = values[ftp_password];
    if (password.isEmpty()) {
        password = ask_password(&carrier);
        // A cancelled dialog and an empty entry look the same here; both end the upload without a
        // message.
        if (password.isEmpty())
            return;
    }
    // Path and name are joined with nothing between them, so the path must end with its own slash.
    // The first character of the constant is dropped: a path of /www/ and a constant of /page.html
    // would give /www/page.html.
    const QString remote_name = values[ftp_path] + kino::html_export_file.mid(1);

    show_progress_window();

    // A child of this object, so a transfer still running at the end of
    // the run is stopped with it.
    auto *client = new ftp_client(this);
    // certificate_unverified() gets no slot here, so a certificate that cannot be verified ends
    // the upload with an error instead of pausing it.
    connect(client, &ftp_client::done, this, &ftp_functions::slot_endupload);
    connect(client, &ftp_client::dataTransferProgress, this, &ftp_functions::slot_progression);
    // The client deletes the file with itself; release() below gives up the other claim, which
    // would delete it on return while the transfer still needs it.
    page->setParent(client);
    client->connectToHost(values[ftp_host], ftp_field_rules::port_number(values[ftp_port]));
    client->login(values[ftp_login], password);
    client->cd(values[ftp_path]);
    client->put(page.release(), remote_name);
    // Nothing has been sent yet: the five commands start together once control is back in the
    // event loop, and one done() answers for all.
    client->close();
}

QString ftp_functions::ask_password(QWidget *carrier) const
{
    bool ok = false;
    const QString typed = QInputDialog::getText(carrier, tr("Kinoshelf - Upload file"), tr("Enter password"),
                                                QLineEdit::Password, QString(), &ok);
    return ok ? typed : QString();
}

void ftp_functions::show_progress_window()
{
    // A window of its own that is still a child, so it is deleted with this object if the user
    // leaves it open.
    auto *window = new QWidget(this, Qt::Window);
    window->setObjectName(QStringLiteral("upload_window"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    frame_dialog(window, m_main_window->geometry(), tr("Kinoshelf - Upload file"), QIcon(kino::dialog_icon), 2, 2);

    m_progress_bar = new QProgressBar;
    m_progress_bar->setMinimum(0);
    m_information_label = new QLabel(tr("Works."));
    m_information_label->setObjectName(QStringLiteral("information_label"));
    m_information_label->setWordWrap(true);
    auto *group = new QGroupBox(tr("Informations : "));
    auto *group_layout = new QVBoxLayout(group);
    group_layout->addWidget(m_information_label);

    m_close_button = new QPushButton(tr("Close"));
    m_close_button->setObjectName(QStringLiteral("close_button"));
    // slot_endupload() enables the button, after a failure as well.
    m_close_button->setEnabled(false);
    connect(m_close_button, &QPushButton::clicked, window, &QWidget::close);
    auto *row = new QHBoxLayout;
    row->addWidget(m_close_button);

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(m_progress_bar);
    layout->addWidget(group);
    layout->addLayout(row);
    window->show();
}

void ftp_functions::slot_progression(qint64 done, qint64 total)
{
    if (!m_progress_bar)
        return;
    // The bar counts in int; very large files are shown in coarser steps.
    const qint64 scale = total / std::numeric_limits<int>::max() + 1;
    m_progress_bar->setMaximum(static_cast<int>(total / scale));
    m_progress_bar->setValue(static_cast<int>(done / scale));
}

void ftp_functions::slot_endupload(bool error)
{
    auto *client = qobject_cast<ftp_client *>(sender());
    const QString reason = client ? client->errorString() : QString();
    // The client is still inside its emit of done(), so it must not be deleted directly. This
    // comes before the tests on the window, so the client is released even when the user has
    // closed it.
    if (client)
        client->deleteLater(); // and the page file with it
    if (m_close_button)
        m_close_button->setEnabled(true);
    if (!m_information_label)
        return;
    if (error)
        m_information_label->setText(tr("Error has occured during transfert.\n Return error is : \n\n") + reason);
    else
        m_information_label->setText(tr("Upload done."));
}

#include "ftp_functions.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "common/settings_file.h"
#include "config/ftp_field_rules.h"
#include "config/ui/options_menu.h"
#include "export/ftp_client.h"
#include "export/ftp_known_servers.h"
#include "export/server_certificate.h"
#include "export/ui/database_menu.h"
#include "ui/catalogue_window.h"
#include "ui/dialog_helpers.h"

#include <QDialog>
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
#include <QShortcut>
#include <QVBoxLayout>

#include <limits>
#include <memory>
#include <utility>

ftp_functions::ftp_functions(catalogue_window *main_window)
    : m_main_window(main_window)
{ }

ftp_functions::~ftp_functions()
{
    // The window's end aborts the transfer; it must happen while the
    // members it reaches are still there.
    delete m_window.data();
}

void ftp_functions::set_sources(options_menu *options, database_menu *exports)
{
    m_options = options;
    m_exports = exports;
}

void ftp_functions::slot_connexion()
{
    // Never shown: it places and owns the boxes of this upload.
    auto carrier = std::make_unique<QWidget>();
    frame_dialog(carrier.get(), m_main_window->geometry(), tr("Kinoshelf - Upload file"), QIcon(kino::dialog_icon), 1,
                 1);

    ftp_settings values;
    m_options->read_ftp_settings(values);
    if (values[ftp_host].isEmpty() || values[ftp_login].isEmpty()) {
        QMessageBox::warning(carrier.get(), tr("Kinoshelf - Error"),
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

    auto page = std::make_unique<QFile>(local_page);
    if (!page->open(QIODevice::ReadOnly)) {
        QMessageBox::warning(carrier.get(), QString(), tr("File cannot be opened"));
        return;
    }

    // An empty stored password is asked for each time and never stored.
    QString password = values[ftp_password];
    if (password.isEmpty()) {
        password = ask_password(carrier.get());
        if (password.isEmpty())
            return;
    }
    page.reset();

    // One upload at a time: the one under way ends here, with its window.
    drop_current_upload();
    if (m_window)
        m_window->close();
    m_carrier = std::move(carrier);
    m_upload.host = values[ftp_host];
    m_upload.port = ftp_field_rules::port_number(values[ftp_port]);
    m_upload.path = values[ftp_path];
    m_upload.login = values[ftp_login];
    m_upload.password = password;
    m_upload.local_page = local_page;
    m_server = ftp_known_servers::server_name(m_upload.host, m_upload.port);

    show_progress_window();
    start_transfer(ftp_put_mode::whole_or_nothing);
}

void ftp_functions::start_transfer(ftp_put_mode mode)
{
    auto page = std::make_unique<QFile>(m_upload.local_page);
    if (!page->open(QIODevice::ReadOnly)) {
        show_end(tr("File cannot be opened"));
        return;
    }
    // A child of this object, so a transfer still running at the end of
    // the run is stopped with it.
    auto *client = new ftp_client(this);
    m_client = client;
    connect(client, &ftp_client::done, this, &ftp_functions::slot_endupload);
    connect(client, &ftp_client::dataTransferProgress, this, &ftp_functions::slot_progression);
    connect(client, &ftp_client::connection_unencrypted, this, &ftp_functions::slot_unencrypted);
    connect(client, &ftp_client::certificate_unverified, this, &ftp_functions::slot_certificate);
    // Remembered at once: the upload may still fail after the login.
    connect(client, &ftp_client::login_encrypted, this,
            [this](const ftp_encrypted_login &login) { m_remembered = ftp_known_servers::remember(login); });
    client->set_security(ftp_known_servers::security());
    client->set_limits(m_limits);
    page->setParent(client);
    client->connectToHost(m_upload.host, m_upload.port);
    client->login(m_upload.login, m_upload.password);
    client->cd(m_upload.path);
    client->put(page.release(), m_upload.path + kino::html_export_file.mid(1), mode);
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
    // A dialog, so that a screen reader says what it is and reads it out
    // when it opens.
    auto *window = new QDialog(this);
    window->setObjectName(QStringLiteral("upload_window"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    frame_dialog(window, m_main_window->geometry(), tr("Kinoshelf - Upload file"), QIcon(kino::dialog_icon), 2, 2);
    m_window = window;

    m_progress_bar = new QProgressBar;
    m_progress_bar->setMinimum(0);
    m_progress_bar->setAccessibleName(tr("Upload progress"));
    m_information_label = new QLabel(tr("Works."));
    m_information_label->setObjectName(QStringLiteral("information_label"));
    m_information_label->setWordWrap(true);
    m_security_label = new QLabel;
    m_security_label->setObjectName(QStringLiteral("security_label"));
    m_security_label->setWordWrap(true);
    m_security_label->hide();
    auto *group = new QGroupBox(tr("Informations : "));
    auto *group_layout = new QVBoxLayout(group);
    group_layout->addWidget(m_information_label);
    group_layout->addWidget(m_security_label);

    // Cancel while the transfer runs, Close once it has ended.
    m_close_button = new QPushButton(tr("Cancel"));
    m_close_button->setObjectName(QStringLiteral("close_button"));
    connect(m_close_button, &QPushButton::clicked, this, [this, window] {
        if (window == m_window && m_client)
            slot_cancel();
        else
            window->close();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(m_close_button);
    // The window has one button, and both Return and Escape press it: while
    // the transfer runs, Escape cancels it and leaves the window saying so.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape)})
        connect(new QShortcut(keys, window), &QShortcut::activated, m_close_button, &QPushButton::click);

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(m_progress_bar);
    layout->addWidget(group);
    layout->addLayout(row);

    // Closing the window gives the upload up.
    connect(window, &QObject::destroyed, this, [this, window] {
        if (window == m_window.data() || !m_window)
            drop_current_upload();
    });
    window->show();
}

void ftp_functions::drop_current_upload()
{
    m_upload = upload_values();
    ftp_client *client = m_client;
    m_client = nullptr;
    if (!client)
        return;
    // Whatever it still reports belongs to no window; it goes once stopped.
    disconnect(client, nullptr, this, nullptr);
    connect(client, &ftp_client::done, client, &QObject::deleteLater);
    client->abort();
}

void ftp_functions::slot_cancel()
{
    drop_current_upload();
    show_end(tr("The upload was cancelled."));
}

void ftp_functions::show_end(const QString &text)
{
    if (m_close_button)
        m_close_button->setText(tr("Close"));
    if (!m_information_label)
        return;
    m_information_label->setText(text);
    // A screen reader reads what has the focus: the result, which the
    // keyboard can then select and copy. Return and Escape still close the
    // window, Tab reaches its button.
    m_information_label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_information_label->setFocusPolicy(Qt::StrongFocus);
    m_information_label->setFocus(Qt::OtherFocusReason);
}

void ftp_functions::say_unremembered(const settings_write &written) const
{
    const QString text = ftp_known_servers::remember_failure_text(m_server, written);
    if (!text.isEmpty())
        show_warning_on_carrier(m_main_window->geometry(), tr("Kinoshelf - Warning"), text);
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

void ftp_functions::slot_unencrypted()
{
    if (!m_security_label)
        return;
    m_security_label->setText(tr("The server refused encryption: the login, the password and the page travel "
                                 "unencrypted."));
    m_security_label->show();
}

void ftp_functions::slot_certificate(const server_certificate &certificate, bool changed)
{
    const QPointer<ftp_client> client = m_client;
    if (!client || sender() != client)
        return;
    const QString question = changed
        ? tr("The certificate of the server %1 is not the one you trusted before. If it was not renewed on "
             "the server, another machine may be posing as your server.\n\nSHA-256 fingerprint of the new "
             "certificate:\n%2\n\nGo on with this upload and trust the new certificate from now on?")
        : tr("The server %1 offers an encrypted connection, but its certificate cannot be verified. Home "
             "servers often make their own certificate; it may also mean that another machine is posing as "
             "your server.\n\nSHA-256 fingerprint of the certificate:\n%2\n\nGo on with this upload and "
             "trust this certificate for this server from now on?");
    const auto answer = QMessageBox::question(m_carrier.get(), tr("Kinoshelf - Upload file"),
                                              question.arg(m_server, certificate.fingerprint),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (!client || client != m_client)
        return; // given up while the question was open
    if (answer == QMessageBox::Yes)
        say_unremembered(ftp_known_servers::remember(m_server, certificate.key_pin));
    client->answer_certificate(answer == QMessageBox::Yes);
}

void ftp_functions::slot_endupload(bool error)
{
    auto *client = qobject_cast<ftp_client *>(sender());
    if (!client || client != m_client)
        return; // an upload given up since; its result means nothing now
    const QString reason = client->errorString();
    const bool renaming_refused = client->failure() == ftp_failure::renaming_refused;
    client->deleteLater(); // and the page file with it
    m_client = nullptr;
    // A server that encrypted the login but could not be remembered is said
    // whatever became of the page.
    say_unremembered(std::exchange(m_remembered, settings_write {}));
    if (error && renaming_refused && write_in_place_allowed()) {
        if (m_information_label)
            m_information_label->setText(tr("Works."));
        start_transfer(ftp_put_mode::in_place);
        return;
    }
    m_upload = upload_values();
    if (error) {
        show_end(tr("Error has occured during transfert.\n Return error is : \n\n") + reason);
        return;
    }
    show_end(tr("Upload done."));
}

// Asked once the server was found unable to rename, before its page is
// touched.
bool ftp_functions::write_in_place_allowed()
{
    const auto answer = QMessageBox::question(
        m_carrier.get(), tr("Kinoshelf - Upload file"),
        tr("The server %1 does not let files be renamed, so the new page cannot take the place of the old one in "
           "one step. The server still holds the old page, unchanged.\n\nWrite the new page directly over the "
           "old one? While it is being written, visitors see only part of it, and if the transfer breaks, the "
           "server is left without a whole page.")
            .arg(m_server),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The window may have been closed, or another upload begun, meanwhile.
    return answer == QMessageBox::Yes && m_window && !m_client;
}

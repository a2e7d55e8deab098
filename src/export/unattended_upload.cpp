/*
 * Writes the catalogue page and sends it to the stored FTP server with nobody there to answer a
 * question. The stored connection is read and checked first, then the page is written locally, and
 * only then is a client set up. The client reports through signals; the handlers turn them into
 * progress or failure texts and note in local variables what the end of the run needs. A local
 * event loop makes the whole upload one blocking call with a yes or no result.
 */
#include "unattended_upload.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "common/settings_file.h"
#include "config/ftp_field_rules.h"
#include "config/password_scrambling.h"
#include "export/catalogue_export.h"
#include "export/ftp_client.h"
#include "export/ftp_known_servers.h"
#include "export/server_certificate.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <optional>

namespace {

// The connection as the configuration dialog stored it, the password in clear.
struct connection_settings
{
    QString host;
    QString port;
    QString path;
    QString login;
    QString password;
};

// Without a settings file each field stays empty, which run() then reports as missing parameters.
connection_settings read_connection()
{
    connection_settings values;
    if (!settings_file::exists())
        return values;
    const settings_file file;
    values.host = file.text(kino::key_ftp_host);
    values.port = file.text(kino::key_ftp_port);
    values.path = file.text(kino::key_ftp_path);
    values.login = file.text(kino::key_ftp_login);
    values.password = unscramble_password(file.text(kino::key_ftp_password));
    return values;
}

} // namespace

// run() calls both callbacks without testing them, so each must hold a callable.
unattended_upload::unattended_upload(sql_functions &database, message progress, message failure)
    : m_database(database)
    , m_progress(std::move(progress))
    , m_failure(std::move(failure))
{ }

// Blocks until the upload has ended. A false result follows at least one failure text, but a
// failure text doesn't imply false: a server that could not be remembered is reported while the
// upload goes on.
bool unattended_upload::run()
{
    const connection_settings values = read_connection();
    // Port and path may be empty; only the host and the login are required here, and the password
    // has its own text below.
    if (values.host.isEmpty() || values.login.isEmpty()) {
        m_failure(tr("Some needed parameters to upload file are missing.\nPlease set all FTP parameters in "
                     "configuration menu"));
        return false;
    }
    // The window asks for a password that is not stored; here no one can.
    if (values.password.isEmpty()) {
        m_failure(tr("No FTP password is stored, and none can be asked for here. Store it in the configuration "
                     "menu (FTP connection), or upload from the window, which asks for it."));
        return false;
    }

    // Always the current catalogue, in the file the window's upload writes.
    const QString local_page = app_paths::file(kino::html_export_file);
    m_progress(tr("Writing the page %1").arg(QDir::toNativeSeparators(local_page)));
    const export_outcome written = catalogue_export(m_database).write_html(local_page);
    if (!written.ok()) {
        m_failure(catalogue_export::failure_text(written, local_page));
        return false;
    }
    // Declared before the client, which gets a plain pointer to it: locals are destroyed in
    // reverse order, so the file outlives the client.
    QFile page(local_page);
    if (!page.open(QIODevice::ReadOnly)) {
        m_failure(tr("File cannot be opened: %1\n%2").arg(QDir::toNativeSeparators(local_page), page.errorString()));
        return false;
    }

    const quint16 port = ftp_field_rules::port_number(values.port);
    const QString server = ftp_known_servers::server_name(values.host, port);
    // The constant's first character is dropped and no separator is added, so the stored path has
    // to bring its own.
    const QString remote_name = values.path + kino::html_export_file.mid(1);
    m_progress(tr("Sending the page to %1 as %2").arg(server, remote_name));

    ftp_client client;
    client.set_security(ftp_known_servers::security());
    client.set_limits(m_limits);
    // Remembered at once: the upload may still fail after the login.
    QObject::connect(&client, &ftp_client::login_encrypted,
                     [this](const ftp_encrypted_login &login) {
                         // The server is remembered while the arguments are evaluated, so its
                         // outcome is known before the text is made. An empty text means there is
                         // nothing to report.
                         const QString unremembered = ftp_known_servers::remember_failure_text(
                             login.names.value(0), ftp_known_servers::remember(login));
                         if (!unremembered.isEmpty())
                             m_failure(unremembered);
                     });
    bool certificate_said = false;
    int last_percent = -1;
    QObject::connect(&client, &ftp_client::dataTransferProgress, [&](qint64 done, qint64 total) {
        // An empty page counts as 100, which also avoids dividing by zero.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        // One line for every tenth of the page, not one for every piece.
        if (percent / 10 == last_percent / 10)
            return;
        last_percent = percent;
        m_progress(tr("Sent: %1%").arg(percent));
    });
    // Each connection of the upload logs in again; once is enough to say it.
    bool unencrypted_said = false;
    QObject::connect(&client, &ftp_client::connection_unencrypted, [&] {
        if (unencrypted_said)
            return;
        unencrypted_said = true;
        m_progress(tr("The server refused encryption: the login, the password and the page travel "
                      "unencrypted."));
    });
    QObject::connect(&client, &ftp_client::certificate_unverified,
                     [&](const server_certificate &certificate, bool changed) {
                         const QString text = changed
                             ? tr("The certificate of the server %1 is not the one you trusted before. If it was "
                                  "renewed on the server, upload once from the Kinoshelf window to trust the new "
                                  "one; otherwise another machine may be posing as your server.\nSHA-256 "
                                  "fingerprint of the new certificate:\n%2\nNothing was sent.")
                             : tr("The server %1 offers an encrypted connection, but its certificate cannot be "
                                  "verified. Upload once from the Kinoshelf window to trust this certificate; the "
                                  "uploads from the command line then use it.\nSHA-256 fingerprint of the "
                                  "certificate:\n%2\nNothing was sent.");
                         m_failure(text.arg(server, certificate.fingerprint));
                         certificate_said = true;
                         // The answer is No in both cases and no pin is stored here, so a later
                         // run gets the same refusal until the certificate is accepted elsewhere.
                         client.answer_certificate(false);
                     });
    QEventLoop loop;
    // Empty until the client is done, which keeps "not ended yet" apart from "ended without
    // error".
    std::optional<bool> failed;
    QObject::connect(&client, &ftp_client::done, &loop, [&](bool error) {
        failed = error;
        loop.quit();
    });

    // The handlers are connected before this first command, so a signal sent during one of these
    // calls is not missed.
    client.connectToHost(values.host, port);
    client.login(values.login, values.password);
    client.cd(values.path);
    // With in-place writing allowed beforehand, the mode itself carries the consent that the
    // window asks for in a message box.
    client.put(&page, remote_name,
               m_write_in_place ? ftp_put_mode::in_place_when_renaming_refused : ftp_put_mode::whole_or_nothing);
    client.close();
    // If the client was done during the calls above, quit() came before the loop ran and had no
    // effect; entering it now could wait forever.
    if (!failed)
        loop.exec();

    if (*failed) {
        // The certificate text has already told why the upload ended, so the general error is left
        // out.
        if (!certificate_said)
            m_failure(tr("Error has occured during transfert.\n Return error is : \n\n") + client.errorString());
        // This hint comes in addition to the error text, so one failed run can report twice.
        if (client.failure() == ftp_failure::renaming_refused)
            m_failure(tr("To write the page directly over the old one on such a server, run the upload with "
                         "--upload-in-place."));
        return false;
    }
    m_progress(tr("Upload done."));
    return true;
}

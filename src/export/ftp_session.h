#pragma once

#include "export/ftp_server_names.h"
#include "export/ftp_transfer.h"
#include "export/server_certificate.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

// How a file takes the place of the one on the server.
enum class ftp_put_mode {
    // Sent under a temporary name, then renamed over the old one; a server
    // that cannot rename at all keeps its old file and the put fails.
    whole_or_nothing,
    // The same, but a server that cannot rename at all gets the file
    // written in place, as the user allowed beforehand.
    in_place_when_renaming_refused,
    // Written in place at once: the server is known not to rename.
    in_place,
};

// One command queued on the FTP client.
struct ftp_command
{
    enum kind { connect_to_host, log_in, change_directory, put_file, close_connection };
    kind type;
    QString first; // host, user, directory or remote file
    QString second; // password
    quint16 port = 0;
    QIODevice *device = nullptr;
    ftp_put_mode mode = ftp_put_mode::whole_or_nothing;
};

// What a connection has been told so far; kept between runs.
struct ftp_session_state
{
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    QString directory;
    bool connected = false;
    bool encrypted = false; // the last transfer went over TLS
    bool unchecked = false; // commands the server has not yet seen
};

enum class ftp_failure {
    none,
    bad_host,
    bad_port,
    not_connected,
    connecting,
    logging_in,
    changing_directory,
    file_not_readable,
    uploading,
    timed_out,
    renaming_refused, // the server cannot rename files: the new one was not put in place
    replacing_refused, // it renames, but the old file could not make room for the new one
    untrusted_certificate, // TLS offered, certificate neither verified nor trusted
    encryption_refused, // a server known for TLS now refuses it
    cancelled
};

// What the server holds under the file's name once a put has ended.
enum class ftp_page_held {
    untouched, // the put did not begin: nothing was sent beside the file
    old_page, // the file it had before, unchanged (none, when it had none)
    new_page,
    no_page, // neither whole: the old one set aside, or the new one cut short
};

struct ftp_outcome
{
    ftp_failure failure = ftp_failure::none;
    ftp_page_held held = ftp_page_held::untouched;
    // With no_page: where the old and the new file were left, when they were.
    QString old_kept_as;
    QString new_kept_as;
    int code = 0; // the library's result of the failing transfer
    QString detail; // the library's or the server's own words
    server_certificate certificate; // of an untrusted certificate
    bool certificate_changed = false; // it is not the one trusted before
    ftp_session_state state;
};

// Runs queued commands with libcurl (ftp_transfer), blocking: it belongs on
// a worker thread. libcurl does connect, login, directory change and upload
// in one transfer per file, so connect, login and cd only take note, and a
// close that no transfer preceded checks them against the server.
//
// A file is sent under a temporary name beside its own and renamed over it
// once the server has it all, so the server holds the old file or the new
// one, never part of one. A server that does not rename over a file gets
// the old one renamed aside first, then the new one in, then the old one
// removed; one that cannot rename at all keeps its old file (or, when the
// put allows it, gets the file written in place). A transfer that fails or
// is cancelled resets its connections, so nothing still queued reaches the
// server, and the temporary file is removed while the server still answers.
//
// TLS is used when the server offers it, with the certificate verified;
// port 990, a server known for it, or a server silent from its first byte
// until spoken to in TLS gets implicit TLS.
// A certificate that cannot be verified, or that differs from the trusted
// one, ends the run with untrusted_certificate and the certificate read
// without logging in, so the user can be asked about it.
class ftp_session
{
public:
    struct events
    {
        std::function<void(qint64 done, qint64 total)> progress;
        std::function<void()> plain_login; // the login is about to go out unencrypted
        std::function<void(const ftp_encrypted_login &)> encrypted_login; // it is going out encrypted
    };

    // `abort` stops the transfer and lets the session remove what it left
    // on the server; `quit` stops everything at once.
    ftp_session(CURL *&connection, const ftp_limits &limits, const ftp_security &security,
                const std::atomic_bool &abort, const std::atomic_bool &quit, ftp_wakeup &wakeup, events on);
    ftp_session(const ftp_session &) = delete;
    ftp_session &operator=(const ftp_session &) = delete;

    ftp_outcome run(const std::vector<ftp_command> &commands, ftp_session_state state);

    // The address of `remote_path` on the server of `state`; empty when the
    // host cannot be part of an address.
    static QByteArray url_for(const ftp_session_state &state, const QString &remote_path, bool implicit_tls = false);

    // The name a file is sent under before it replaces `name`, in the same
    // folder: hidden, and different at each upload.
    static QString temporary_name(const QString &name);

private:
    // Commands sent around one transfer: after the login, or after the
    // file went through (names relative to the directory of the file).
    struct commands_around
    {
        QList<QByteArray> before;
        QList<QByteArray> after;
    };

    ftp_failure transfer(const ftp_session_state &state, const QString &remote_path, QIODevice *device,
                         ftp_put_mode mode, ftp_outcome &outcome);
    ftp_failure send(const QByteArray &path, const ftp_session_state &state, ftp_outcome &outcome,
                     const commands_around &commands);
    ftp_failure write_in_place(const ftp_session_state &state, const QString &directory, const QString &name,
                               ftp_outcome &outcome);
    ftp_failure swap_in(const ftp_session_state &state, const QString &directory, const QString &temporary,
                        const QString &name, ftp_outcome &outcome);
    bool run_commands(const ftp_session_state &state, const QList<QByteArray> &commands);
    void remove_left_over(const ftp_session_state &state, const QString &path);
    void look_up_server(const ftp_session_state &state);
    void login_going_out();
    // The name the old file takes while the new one replaces it.
    static QString aside_name(const QString &name);
    ftp_failure check_directory(const ftp_session_state &state, ftp_outcome &outcome);
    ftp_failure perform(const QByteArray &path, const ftp_session_state &state, ftp_outcome &outcome,
                        ftp_failure default_failure, const commands_around &commands = {});
    // One attempt at `path` on the server of `state`; the library's result.
    int attempt(const QByteArray &path, const ftp_session_state &state, ftp_tls_check check, bool implicit_tls,
                const commands_around &commands, QString &detail, int first_word_seconds = -1);
    bool stop_requested() const;
    server_certificate look_at_certificate(const QByteArray &path, const ftp_session_state &state, bool implicit_tls);

    ftp_limits m_limits;
    ftp_security m_security;
    const std::atomic_bool &m_abort;
    const std::atomic_bool &m_quit;
    events m_events;
    ftp_transfer m_transfer;
    // The file of the put under way, sent from this position; none while
    // only commands go out.
    QIODevice *m_device = nullptr;
    qint64 m_device_start = 0;
    // Removing a file left over by a cancelled upload: only quitting stops it.
    bool m_tidying = false;
    // The server speaks TLS from its first byte: found at port 990, or when
    // it stayed silent until a TLS handshake.
    bool m_implicit_tls = false;
    // The last time-out ended a transfer: what follows it is brief.
    bool m_after_silence = false;
    // The server's name and addresses, and whether its login went encrypted.
    QStringList m_server_names;
    quint16 m_port = 0;
    bool m_login_encrypted = false;
};

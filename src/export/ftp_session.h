#pragma once

#include "export/server_certificate.h"

#include <QIODevice>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

using CURL = void;
using CURLM = void;

// One command queued on the FTP client.
struct ftp_command
{
    enum kind { connect_to_host, log_in, change_directory, put_file, close_connection };
    kind type;
    QString first; // host, user, directory or remote file
    QString second; // password
    quint16 port = 0;
    QIODevice *device = nullptr;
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
    untrusted_certificate, // TLS offered, certificate neither verified nor trusted
    encryption_refused, // a server known for TLS now refuses it
    cancelled
};

struct ftp_outcome
{
    ftp_failure failure = ftp_failure::none;
    int code = 0; // the library's result of the failing transfer
    QString detail; // the library's or the server's own words
    server_certificate certificate; // of an untrusted certificate
    bool certificate_changed = false; // it is not the one trusted before
    ftp_session_state state;
};

// A slow server is waited for as long as it takes data; the limits count
// from the last sign of life, not from the start.
struct ftp_limits
{
    int connect_seconds = 30;
    int stall_seconds = 30; // no byte taken, or no answer from the server
};

// What the upload allows of the server's encryption.
struct ftp_security
{
    // The pin of a certificate the user trusted for this server. When set,
    // that key is accepted without further checks, and the connection must
    // be encrypted: the password is never sent in the clear to this server.
    QByteArray trusted_key;
    // The server encrypted before with a certificate that verified: it must
    // encrypt again, and a refusal stops the run before the login.
    bool encrypted_before = false;

    bool requires_tls() const { return encrypted_before || !trusted_key.isEmpty(); }
};

// The port where servers speak TLS from the first byte (implicit FTPS).
constexpr quint16 implicit_tls_port = 990;

// Lets another thread stop a session that waits for the network, at once.
class ftp_wakeup
{
public:
    void wake();

private:
    friend class ftp_session;
    void attach(CURLM *waiting);

    std::mutex m_mutex;
    CURLM *m_waiting = nullptr;
};

// Runs queued commands with libcurl, blocking: it belongs on a worker
// thread. libcurl does connect, login, directory change and upload in one
// transfer per file, so connect, login and cd only take note, and a close
// that no transfer preceded checks them against the server.
//
// A file is sent under a temporary name beside its own and renamed over it
// once the server has it all, so the server holds the old file or the new
// one, never part of one. A transfer that fails or is cancelled resets its
// connections, so nothing still queued reaches the server, and the
// temporary file is removed while the server still answers.
//
// TLS is used when the server offers it, with the certificate verified;
// port 990, or a server silent until spoken to in TLS, gets implicit TLS.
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
    };

    // `abort` stops the transfer and lets the session remove what it left
    // on the server; `quit` stops everything at once.
    ftp_session(CURL *&connection, const ftp_limits &limits, const ftp_security &security,
                const std::atomic_bool &abort, const std::atomic_bool &quit, ftp_wakeup &wakeup, events on);

    ftp_outcome run(const std::vector<ftp_command> &commands, ftp_session_state state);

    // The address of `remote_path` on the server of `state`; empty when the
    // host cannot be part of an address.
    static QByteArray url_for(const ftp_session_state &state, const QString &remote_path, bool implicit_tls = false);

    // The name a file is sent under before it replaces `name`, in the same
    // folder: hidden, and different at each upload.
    static QString temporary_name(const QString &name);

private:
    enum class tls_check { verified, pinned, look_only };
    // Commands sent around one transfer: after the login, or after the
    // file went through (names relative to the directory of the file).
    struct commands_around
    {
        QList<QByteArray> before;
        QList<QByteArray> after;
    };

    ftp_failure transfer(const ftp_session_state &state, const QString &remote_path, QIODevice *device,
                         ftp_outcome &outcome);
    ftp_failure put_in_place(const ftp_session_state &state, const QString &directory, const QString &temporary,
                             const QString &name, ftp_outcome &outcome);
    void remove_left_over(const ftp_session_state &state, const QString &path);
    ftp_failure check_directory(const ftp_session_state &state, ftp_outcome &outcome);
    ftp_failure perform(const QByteArray &path, const ftp_session_state &state, ftp_outcome &outcome,
                        ftp_failure default_failure, const commands_around &commands = {});
    int attempt(const QByteArray &path, const ftp_session_state &state, tls_check check, bool implicit_tls,
                const commands_around &commands, QString &detail);
    int run_until_done();
    bool stop_requested() const;
    server_certificate peer_certificate() const;
    server_certificate look_at_certificate(const QByteArray &path, const ftp_session_state &state, bool implicit_tls);
    void close_connection();

    CURL *&m_curl;
    ftp_limits m_limits;
    ftp_security m_security;
    const std::atomic_bool &m_abort;
    const std::atomic_bool &m_quit;
    ftp_wakeup &m_wakeup;
    events m_events;
    qint64 m_last_done = -1;
    qint64 m_last_total = -1;
    QIODevice *m_device = nullptr;
    qint64 m_device_start = 0;
    // Removing a file left over by a cancelled upload: only quitting stops it.
    bool m_tidying = false;
    // The server speaks TLS from its first byte: found at port 990, or when
    // it stayed silent until a TLS handshake.
    bool m_implicit_tls = false;
    // What the server's replies said of the connection under way.
    bool m_waiting_for_tls_answer = false;
    bool m_encrypted = false;
    bool m_connected = false; // the last attempt reached the server
    bool m_heard = false; // the server said anything at all
    bool m_store_sent = false; // the server may hold part of a file
    // When the command awaiting an answer went out (steady milliseconds),
    // 0 when none waits; and whether the wait ended the attempt.
    qint64 m_asked_at = 0;
    bool m_silent = false;

    friend struct ftp_callbacks;
};

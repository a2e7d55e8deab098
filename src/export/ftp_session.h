#pragma once

#include "export/server_certificate.h"

#include <QIODevice>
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

struct ftp_limits
{
    int connect_seconds = 30;
    int stall_seconds = 30; // no byte moved, or no answer from the server
};

// What the upload allows of the server's encryption.
struct ftp_security
{
    // The pin of a certificate the user trusted for this server. When set,
    // that key is accepted without further checks, and the connection must
    // be encrypted: the password is never sent in the clear to this server.
    QByteArray trusted_key;
};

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
// TLS is used when the server offers it, with the certificate verified.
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

    ftp_session(CURL *&connection, const ftp_limits &limits, const ftp_security &security,
                const std::atomic_bool &abort, ftp_wakeup &wakeup, events on);

    ftp_outcome run(const std::vector<ftp_command> &commands, ftp_session_state state);

    // The address of `remote_path` on the server of `state`; empty when the
    // host cannot be part of an address.
    static QByteArray url_for(const ftp_session_state &state, const QString &remote_path);

private:
    enum class tls_check { verified, pinned, look_only };

    ftp_failure transfer(const ftp_session_state &state, const QString &remote_path, QIODevice *device,
                         ftp_outcome &outcome);
    ftp_failure check_directory(const ftp_session_state &state, ftp_outcome &outcome);
    ftp_failure perform(const QByteArray &url, const ftp_session_state &state, ftp_outcome &outcome,
                        ftp_failure default_failure);
    int attempt(const QByteArray &url, const ftp_session_state &state, tls_check check, QString &detail);
    int run_until_done();
    server_certificate peer_certificate() const;
    server_certificate look_at_certificate(const QByteArray &url, const ftp_session_state &state);
    void close_connection();

    CURL *&m_curl;
    ftp_limits m_limits;
    ftp_security m_security;
    const std::atomic_bool &m_abort;
    ftp_wakeup &m_wakeup;
    events m_events;
    qint64 m_last_done = -1;
    qint64 m_last_total = -1;
    QIODevice *m_device = nullptr;
    // What the server's replies said of the connection under way.
    bool m_waiting_for_tls_answer = false;
    bool m_encrypted = false;

    friend struct ftp_callbacks;
};

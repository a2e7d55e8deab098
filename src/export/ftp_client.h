#pragma once

#include "export/ftp_session.h"

#include <QIODevice>
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class QThread;

// A small FTP client. Commands are queued and run in order once control is
// back in the event loop; the network work happens on a worker thread, so
// the window never waits for the server. The end of the queue is reported
// once by done(); the first failing command drops the ones after it.
//
// A file replaces the one on the server only once it got there whole (see
// ftp_session); a cancelled or failed transfer leaves the old one, and the
// error says what the server holds.
//
// The connection is upgraded to TLS when the server offers it and stays in
// plain FTP otherwise, which connection_unencrypted() tells before the
// login goes out; a server that must encrypt (set_security) is left before
// the login when it refuses. A certificate that cannot be verified pauses
// the queue with certificate_unverified(); answer_certificate() goes on or
// ends it. A server that does not accept the connection within 30 seconds,
// or takes no data and gives no answer for 30 seconds, ends the queue with
// an error within a few seconds more; a slow one is waited for.
class ftp_client : public QObject
{
    Q_OBJECT

public:
    explicit ftp_client(QObject *parent = nullptr);
    // Stops a transfer still running and waits for the worker to end,
    // which a cancelled transfer does at once.
    ~ftp_client() override;

    void connectToHost(const QString &host, quint16 port = 21);
    void login(const QString &user, const QString &password);
    void cd(const QString &directory);
    // Sends what `device` (open for reading) holds, in binary, as `file`:
    // a name in the current directory or an absolute path. The device must
    // stay untouched until done(). `mode` says whether a server that cannot
    // rename may get the file written in place.
    void put(QIODevice *device, const QString &file, ftp_put_mode mode = ftp_put_mode::whole_or_nothing);
    void close();

    // Stops the transfer under way and drops the commands not yet run;
    // done(true) follows once the worker has let go of the connection and
    // removed from the server the part of the file it had sent.
    void abort();

    // The answer to certificate_unverified(): with `trust`, the queue goes
    // on accepting that certificate's key for the rest of this client's
    // life; without, it ends with the certificate error.
    void answer_certificate(bool trust);

    // What went wrong, for the user, with what the server now holds under
    // the file's name; empty while nothing failed.
    QString errorString() const { return m_error_text; }
    // Why the queue ended, none while nothing failed.
    ftp_failure failure() const { return m_failure; }
    // Whether the last transfer, or the check of a close, went over TLS.
    bool encrypted() const { return m_state.encrypted; }
    // The key accepted for this server: the one set, or the one the user
    // trusted through answer_certificate().
    QByteArray trusted_key() const { return m_security.trusted_key; }

    // Apply to the commands that start afterwards.
    void set_limits(const ftp_limits &limits) { m_limits = limits; }
    void set_security(const ftp_security &security) { m_security = security; }

signals:
    void dataTransferProgress(qint64 done, qint64 total);
    void done(bool error);
    // The server refused TLS: the login and the file go out unencrypted.
    void connection_unencrypted();
    // The login is going out encrypted: from now on this server must
    // encrypt, and a refusal would be a downgrade.
    void login_encrypted(const ftp_encrypted_login &login);
    // The server offers TLS with a certificate that cannot be verified, or
    // with another one than the trusted key; nothing was sent to it yet.
    void certificate_unverified(const server_certificate &certificate, bool changed);

private:
    void enqueue(ftp_command command);
    void start_session();
    void run_commands(std::vector<ftp_command> commands);
    void finish_session(const ftp_outcome &outcome);
    void end_with(const ftp_outcome &outcome);
    QString error_text(const ftp_outcome &outcome) const;
    QString reason_text(const ftp_outcome &outcome) const;
    QString held_text(const ftp_outcome &outcome) const;
    bool asks_about_certificates() const;

    std::deque<ftp_command> m_queue;
    ftp_session_state m_state;
    ftp_limits m_limits;
    ftp_security m_security;
    CURL *m_curl = nullptr; // the connection, used by one worker at a time
    std::unique_ptr<QThread> m_worker;
    std::atomic_bool m_abort {false};
    std::atomic_bool m_quit {false};
    ftp_wakeup m_wakeup;
    bool m_running = false;
    bool m_start_scheduled = false;
    QString m_error_text;
    ftp_failure m_failure = ftp_failure::none;
    // A run stopped at a certificate, waiting for the user's answer.
    std::vector<ftp_command> m_paused;
    ftp_outcome m_paused_outcome;
};

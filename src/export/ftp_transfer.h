#pragma once

#include "export/server_certificate.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <mutex>

using CURL = void;
using CURLM = void;

// A slow server is waited for as long as it takes data; the limits count
// from the last sign of life, not from the start.
struct ftp_limits
{
    int connect_seconds = 30;
    int stall_seconds = 30; // no byte taken, or no answer from the server
};

// Lets another thread stop a session that waits for the network, at once.
class ftp_wakeup
{
public:
    void wake();

private:
    friend class ftp_transfer;
    void attach(CURLM *waiting);

    std::mutex m_mutex;
    CURLM *m_waiting = nullptr;
};

// How an attempt treats the server's certificate.
enum class ftp_tls_check {
    verified, // TLS when offered (always, when `tls_required`), the certificate verified
    pinned, // TLS always, the pinned key accepted and nothing else
    look_only, // TLS always, stopped right after the handshake with the certificate in hand
};

// What one attempt at the server asks of libcurl.
struct ftp_attempt
{
    QByteArray url;
    QByteArray user;
    QByteArray password;
    ftp_tls_check check = ftp_tls_check::verified;
    bool tls_required = false; // with verified: a server that refuses TLS fails
    QByteArray pinned_key; // with pinned
    bool implicit_tls = false; // TLS from the first byte
    // Commands sent after the login, and after the file went through
    // (names relative to the directory of the file).
    QList<QByteArray> before;
    QList<QByteArray> after;
    // The file to send from `file_start` on (a sequential one as it comes);
    // none: only the login and the commands.
    QIODevice *file = nullptr;
    qint64 file_start = 0;
    ftp_limits limits;
    // How long the server may stay silent from the first byte; negative:
    // as long as the limits allow.
    int first_word_seconds = -1;
};

// One libcurl transfer at a time on a connection kept between them, with the
// library's callbacks: it sends the file given (or only logs in and runs the
// commands), holds the server to the limits, and follows the commands and
// replies to tell what the server saw and said. What to send, and what to do
// when it fails, is the session's.
class ftp_transfer
{
public:
    struct hooks
    {
        std::function<bool()> stop_requested; // checked while the network is waited for
        std::function<void()> login_going_out; // the USER command is about to go out
        std::function<void(qint64 done, qint64 total)> progress; // of the file, as it changes
    };

    ftp_transfer(CURL *&connection, ftp_wakeup &wakeup, hooks on);

    // A new file begins: its progress is told again, and no STOR went out yet.
    void start_file();

    // Runs the attempt to its end; the library's result (a CURLcode) and,
    // when it failed, its or the server's words in `detail`.
    int run(const ftp_attempt &attempt, QString &detail);

    // What the latest attempt saw.
    bool encrypted() const { return m_encrypted; } // its commands went over TLS
    bool implicit_tls() const { return m_attempt_implicit; }
    bool connected() const { return m_connected; } // it reached the server
    bool store_sent() const { return m_store_sent; } // since start_file(): the server may hold part of a file
    // The final reply to the last `command` sent in the latest attempt: 0
    // when none came, -1 when it was not sent.
    int reply_to(const QByteArray &command) const;
    // The address the latest attempt reached, empty when none.
    QString peer_address() const;
    // The certificate of the latest attempt, when it asked for it (pinned, look_only).
    server_certificate peer_certificate() const;

    // The server said something on some attempt of this transfer: its
    // silence later is a hang, not a server waiting for a TLS handshake.
    bool ever_heard() const { return m_ever_heard; }

    void close_connection();

private:
    int run_until_done();

    CURL *&m_curl;
    ftp_wakeup &m_wakeup;
    hooks m_hooks;
    ftp_limits m_limits;
    QIODevice *m_device = nullptr; // of the attempt under way
    qint64 m_last_done = -1;
    qint64 m_last_total = -1;
    bool m_attempt_implicit = false; // the attempt under way speaks TLS from its first byte
    // What the server's replies said of the connection under way.
    bool m_waiting_for_tls_answer = false;
    bool m_encrypted = false;
    bool m_connected = false;
    bool m_heard = false; // the server said anything at all
    bool m_store_sent = false;
    bool m_ever_heard = false;
    // When the command awaiting an answer went out (steady milliseconds),
    // 0 when none waits; and whether the wait ended the attempt.
    qint64 m_asked_at = 0;
    bool m_silent = false;
    // The bytes of the file the server had taken, and when that last
    // changed or the server last spoke (steady milliseconds, 0: not yet).
    qint64 m_taken_bytes = -1;
    qint64 m_taken_at = 0;
    // Until when an attempt waits for the server's first word, 0: the limits.
    qint64 m_first_word_by = 0;
    // The commands of the attempt under way (the password left out) and
    // the final reply code to each, 0 while none came.
    QList<QPair<QByteArray, int>> m_exchanges;

    friend struct ftp_callbacks;
};

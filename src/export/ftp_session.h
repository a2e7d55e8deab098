#pragma once

#include <QIODevice>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

using CURL = void;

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
    timed_out
};

struct ftp_outcome
{
    ftp_failure failure = ftp_failure::none;
    QString detail; // the library's or the server's own words
    ftp_session_state state;
};

struct ftp_limits
{
    int connect_seconds = 30;
    int stall_seconds = 30; // no byte moved, or no answer from the server
};

// Runs queued commands with libcurl, blocking: it belongs on a worker
// thread. libcurl does connect, login, directory change and upload in one
// transfer per file, so connect, login and cd only take note, and a close
// that no transfer preceded checks them against the server.
class ftp_session
{
public:
    using progress_function = std::function<void(qint64 done, qint64 total)>;

    ftp_session(CURL *&connection, const ftp_limits &limits, const std::atomic_bool &abort, progress_function progress);

    ftp_outcome run(const std::vector<ftp_command> &commands, ftp_session_state state);

    // The address of `remote_path` on the server of `state`; empty when the
    // host cannot be part of an address.
    static QByteArray url_for(const ftp_session_state &state, const QString &remote_path);

private:
    ftp_failure transfer(const ftp_session_state &state, const QString &remote_path, QIODevice *device,
                         QString &detail);
    ftp_failure check_directory(const ftp_session_state &state, QString &detail);
    ftp_failure perform(const QByteArray &url, const ftp_session_state &state, QString &detail,
                        ftp_failure default_failure);
    void close_connection();

    CURL *&m_curl;
    ftp_limits m_limits;
    const std::atomic_bool &m_abort;
    progress_function m_progress;
    qint64 m_last_done = -1;
    qint64 m_last_total = -1;
    QIODevice *m_device = nullptr;

    friend struct ftp_callbacks;
};

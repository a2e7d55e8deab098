#include "ftp_session.h"

#include <QUrl>

#include <curl/curl.h>

namespace {

// A name in the current directory, or a path of its own when absolute.
QString joined(const QString &directory, const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || directory.isEmpty())
        return name;
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

ftp_failure failure_of(CURLcode code, ftp_failure otherwise)
{
    switch (code) {
    case CURLE_OK:
        return ftp_failure::none;
    case CURLE_OPERATION_TIMEDOUT:
        return ftp_failure::timed_out;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return ftp_failure::connecting;
    case CURLE_URL_MALFORMAT: // the host was checked: a control character in the path
        return ftp_failure::changing_directory;
    case CURLE_LOGIN_DENIED:
        return ftp_failure::logging_in;
    case CURLE_REMOTE_ACCESS_DENIED: // the server refused the CWD
        return ftp_failure::changing_directory;
    default:
        return otherwise;
    }
}

} // namespace

struct ftp_callbacks
{
    static size_t read(char *buffer, size_t size, size_t count, void *user)
    {
        auto *session = static_cast<ftp_session *>(user);
        const qint64 got = session->m_device->read(buffer, static_cast<qint64>(size * count));
        return got < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(got);
    }

    static int progress(void *user, curl_off_t, curl_off_t, curl_off_t total, curl_off_t done)
    {
        auto *session = static_cast<ftp_session *>(user);
        if (session->m_abort.load())
            return 1; // ends the transfer with an error
        if (session->m_device && total > 0 && (done != session->m_last_done || total != session->m_last_total)) {
            session->m_last_done = done;
            session->m_last_total = total;
            session->m_progress(done, total);
        }
        return 0;
    }
};

ftp_session::ftp_session(CURL *&connection, const ftp_limits &limits, const std::atomic_bool &abort,
                         progress_function progress)
    : m_curl(connection)
    , m_limits(limits)
    , m_abort(abort)
    , m_progress(std::move(progress))
{ }

ftp_outcome ftp_session::run(const std::vector<ftp_command> &commands, ftp_session_state state)
{
    ftp_outcome outcome;
    ftp_session_state &now = outcome.state;
    now = std::move(state);
    for (const ftp_command &command : commands) {
        ftp_failure failure = ftp_failure::none;
        if (command.type != ftp_command::connect_to_host && !now.connected)
            failure = ftp_failure::not_connected;

        else if (command.type == ftp_command::connect_to_host) {
            close_connection(); // a new connection replaces the earlier one
            now = ftp_session_state {};
            now.host = command.first;
            now.port = command.port;
            now.connected = true;
            now.unchecked = true;
            if (command.port == 0)
                failure = ftp_failure::bad_port;
            else if (url_for(now, QString()).isEmpty())
                failure = ftp_failure::bad_host;

        } else if (command.type == ftp_command::log_in) {
            now.user = command.first;
            now.password = command.second;
            now.unchecked = true;

        } else if (command.type == ftp_command::change_directory) {
            now.directory = joined(now.directory, command.first);
            now.unchecked = true;

        } else if (command.type == ftp_command::put_file) {
            failure = transfer(now, joined(now.directory, command.first), command.device, outcome.detail);
            now.unchecked = false;

        } else if (command.type == ftp_command::close_connection) {
            // Without a transfer the server has not seen the login and the
            // directory yet; a failing close must not pass for a success.
            if (now.unchecked)
                failure = check_directory(now, outcome.detail);
            close_connection();
            now.connected = false;
            now.unchecked = false;
        }

        if (failure != ftp_failure::none) {
            close_connection();
            now.connected = false;
            outcome.failure = failure;
            return outcome;
        }
    }
    return outcome;
}

QByteArray ftp_session::url_for(const ftp_session_state &state, const QString &remote_path)
{
    QUrl server;
    server.setScheme(QStringLiteral("ftp"));
    server.setHost(state.host);
    if (!server.isValid() || server.host().isEmpty())
        return QByteArray();
    server.setPort(state.port);
    // The whole remote path is escaped, slashes included, so no character of
    // it can change the address; libcurl decodes it and refuses control
    // characters, so nothing can be slipped into the FTP commands either.
    return server.toEncoded() + '/' + QUrl::toPercentEncoding(remote_path);
}

ftp_failure ftp_session::transfer(const ftp_session_state &state, const QString &remote_path, QIODevice *device,
                                  QString &detail)
{
    if (!device || !device->isReadable())
        return ftp_failure::file_not_readable;
    m_device = device;
    m_last_done = m_last_total = -1;
    const ftp_failure failure = perform(url_for(state, remote_path), state, detail, ftp_failure::uploading);
    m_device = nullptr;
    return failure;
}

ftp_failure ftp_session::check_directory(const ftp_session_state &state, QString &detail)
{
    QString directory = state.directory;
    if (!directory.isEmpty() && !directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return perform(url_for(state, directory), state, detail, ftp_failure::connecting);
}

ftp_failure ftp_session::perform(const QByteArray &url, const ftp_session_state &state, QString &detail,
                                 ftp_failure default_failure)
{
    if (!m_curl)
        m_curl = curl_easy_init();
    CURL *curl = m_curl;
    curl_easy_reset(curl); // options only: the open connection is kept

    const QByteArray user = state.user.toUtf8();
    const QByteArray password = state.password.toUtf8();
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // TLS when the server offers it, so the password does not travel in the
    // clear; plain FTP with servers that do not.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    // One CWD to the whole directory, then the file name alone.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_limits.connect_seconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(m_limits.stall_seconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.stall_seconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ftp_callbacks::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (m_device) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ftp_callbacks::read);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        if (!m_device->isSequential())
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                             static_cast<curl_off_t>(m_device->size() - m_device->pos()));
    } else {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L); // log in and change directory only
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK)
        return ftp_failure::none;
    detail = QString::fromUtf8(error_buffer[0] ? error_buffer : curl_easy_strerror(code)).trimmed();
    return failure_of(code, default_failure);
}

void ftp_session::close_connection()
{
    if (!m_curl)
        return;
    curl_easy_cleanup(m_curl); // says QUIT to a server still listening
    m_curl = nullptr;
}

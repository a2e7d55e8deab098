#include "ftp_session.h"

#include <QByteArrayView>
#include <QRandomGenerator>
#include <QUrl>

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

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
    case CURLE_USE_SSL_FAILED:
        return ftp_failure::connecting;
    case CURLE_URL_MALFORMAT: // the host was checked: a control character in the path
        return ftp_failure::changing_directory;
    case CURLE_LOGIN_DENIED:
        return ftp_failure::logging_in;
    case CURLE_REMOTE_ACCESS_DENIED: // the server refused the CWD
        return ftp_failure::changing_directory;
    case CURLE_ABORTED_BY_CALLBACK:
        return ftp_failure::cancelled;
    default:
        return otherwise;
    }
}

// Names that go into FTP commands as they are: no line break may slip in.
bool fits_in_a_command(const QString &name)
{
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The libcurl list of `commands`, freed with curl_slist_free_all.
curl_slist *command_list(const QList<QByteArray> &commands)
{
    curl_slist *list = nullptr;
    for (const QByteArray &command : commands)
        list = curl_slist_append(list, command.constData());
    return list;
}

// A failure of the implicit TLS attempt that says the server does not
// speak TLS either: nothing learnt, the first failure stands.
bool no_tls_heard(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return true;
    default:
        return false;
    }
}

// The send buffer of every connection. The kernel would otherwise queue
// megabytes for a slow server: the bar would count bytes the server has
// not taken, and they would still reach it after a cancel.
constexpr int send_buffer_bytes = 32 * 1024;

// The slowest a server is thought to read. Once the whole file is handed
// over, the network may still hold all of it for the server to read; the
// wait for its final answer allows it that long on top of the limit.
constexpr qint64 slowest_bytes_per_second = 8 * 1024;

qint64 now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long removing a cancelled upload's file may take.
constexpr int tidy_seconds = 10;

// A pin no key can have: it makes the library stop right after the TLS
// handshake, before any command, with the certificate in hand.
const char *const no_key_pin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

} // namespace

void ftp_wakeup::wake()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_waiting)
        curl_multi_wakeup(m_waiting);
}

void ftp_wakeup::attach(CURLM *waiting)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_waiting = waiting;
}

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
        if (session->stop_requested())
            return 1; // ends the transfer with an error
        // A command left without an answer for too long. libcurl's own
        // limit on answers is set long enough for the final answer of an
        // upload (attempt()); the other answers are held to the limit here.
        const qint64 asked = session->m_asked_at;
        if (asked != 0 && now_ms() - asked > qint64(session->m_limits.stall_seconds) * 1000) {
            session->m_silent = true;
            return 1;
        }
        if (session->m_device && session->m_events.progress && total > 0
            && (done != session->m_last_done || total != session->m_last_total)) {
            session->m_last_done = done;
            session->m_last_total = total;
            session->m_events.progress(done, total);
        }
        return 0;
    }

    // Follows the commands and replies to know whether the login goes out
    // encrypted. Only the first word of a command is looked at: the PASS
    // line holds the password and is neither kept nor compared.
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *user)
    {
        auto *session = static_cast<ftp_session *>(user);
        const QByteArrayView line(data, static_cast<qsizetype>(size));
        if (type == CURLINFO_HEADER_OUT) {
            const bool asks_for_tls = line.startsWith("AUTH ");
            if (line.startsWith("USER ") && !session->m_encrypted && session->m_events.plain_login)
                session->m_events.plain_login();
            if (line.startsWith("STOR "))
                session->m_store_sent = true;
            session->m_asked_at = now_ms();
            session->m_waiting_for_tls_answer = asks_for_tls;
        } else if (type == CURLINFO_HEADER_IN) {
            session->m_heard = true;
            session->m_asked_at = 0;
            if (session->m_waiting_for_tls_answer && line.startsWith("234"))
                session->m_encrypted = true;
            session->m_waiting_for_tls_answer = false;
        }
        return 0;
    }

    static int socket_options(void *, curl_socket_t socket, curlsocktype)
    {
        const int size = send_buffer_bytes;
        ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
        return CURL_SOCKOPT_OK;
    }

    static int close_socket(void *user, curl_socket_t socket)
    {
        const auto *session = static_cast<const ftp_session *>(user);
        if (session->stop_requested()) {
            // A reset: the kernel drops what is still queued instead of
            // handing it to the server after the cancel.
            const linger reset {1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        }
        return ::close(socket);
    }
};

ftp_session::ftp_session(CURL *&connection, const ftp_limits &limits, const ftp_security &security,
                         const std::atomic_bool &abort, const std::atomic_bool &quit, ftp_wakeup &wakeup, events on)
    : m_curl(connection)
    , m_limits(limits)
    , m_security(security)
    , m_abort(abort)
    , m_quit(quit)
    , m_wakeup(wakeup)
    , m_events(std::move(on))
{ }

ftp_outcome ftp_session::run(const std::vector<ftp_command> &commands, ftp_session_state state)
{
    ftp_outcome outcome;
    ftp_session_state &now = outcome.state;
    now = std::move(state);
    for (const ftp_command &command : commands) {
        ftp_failure failure = ftp_failure::none;
        if (stop_requested())
            failure = ftp_failure::cancelled;

        else if (command.type != ftp_command::connect_to_host && !now.connected)
            failure = ftp_failure::not_connected;

        else if (command.type == ftp_command::connect_to_host) {
            close_connection(); // a new connection replaces the earlier one
            now = ftp_session_state {};
            now.host = command.first;
            now.port = command.port;
            now.connected = true;
            now.unchecked = true;
            m_implicit_tls = command.port == implicit_tls_port;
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
            failure = transfer(now, joined(now.directory, command.first), command.device, outcome);
            now.unchecked = false;
            now.encrypted = m_encrypted;

        } else if (command.type == ftp_command::close_connection) {
            // Without a transfer the server has not seen the login and the
            // directory yet; a failing close must not pass for a success.
            if (now.unchecked) {
                failure = check_directory(now, outcome);
                now.encrypted = m_encrypted;
            }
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

QByteArray ftp_session::url_for(const ftp_session_state &state, const QString &remote_path, bool implicit_tls)
{
    QUrl server;
    server.setScheme(implicit_tls ? QStringLiteral("ftps") : QStringLiteral("ftp"));
    server.setHost(state.host);
    if (!server.isValid() || server.host().isEmpty())
        return QByteArray();
    server.setPort(state.port);
    // The whole remote path is escaped, slashes included, so no character of
    // it can change the address; libcurl decodes it and refuses control
    // characters, so nothing can be slipped into the FTP commands either.
    return server.toEncoded() + '/' + QUrl::toPercentEncoding(remote_path);
}

QString ftp_session::temporary_name(const QString &name)
{
    return QLatin1Char('.') + name + QLatin1Char('.')
        + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'))
        + QStringLiteral(".part");
}

ftp_failure ftp_session::transfer(const ftp_session_state &state, const QString &remote_path, QIODevice *device,
                                  ftp_outcome &outcome)
{
    if (!device || !device->isReadable())
        return ftp_failure::file_not_readable;
    const qsizetype slash = remote_path.lastIndexOf(QLatin1Char('/'));
    const QString directory = remote_path.left(slash + 1);
    const QString name = remote_path.mid(slash + 1);
    if (name.isEmpty() || !fits_in_a_command(name)) {
        outcome.code = CURLE_URL_MALFORMAT;
        return ftp_failure::changing_directory;
    }
    const QString temporary = temporary_name(name);

    // libcurl sends these on the same connection once the server has
    // confirmed the whole file, and never after a failed transfer.
    commands_around rename;
    rename.after = {"RNFR " + temporary.toUtf8(), "RNTO " + name.toUtf8()};
    m_device = device;
    m_device_start = device->isSequential() ? 0 : device->pos();
    m_last_done = m_last_total = -1;
    m_store_sent = false;
    ftp_failure failure = perform((directory + temporary).toUtf8(), state, outcome, ftp_failure::uploading, rename);
    m_device = nullptr;

    if (failure != ftp_failure::none && outcome.code == CURLE_QUOTE_ERROR && !stop_requested())
        failure = put_in_place(state, directory, temporary, name, outcome);
    if (failure != ftp_failure::none && m_store_sent && !m_quit.load())
        remove_left_over(state, directory + temporary);
    return failure;
}

// Some servers do not rename over an existing file. The old one goes
// first then: for a moment there is no page, but never a cut one.
ftp_failure ftp_session::put_in_place(const ftp_session_state &state, const QString &directory,
                                      const QString &temporary, const QString &name, ftp_outcome &outcome)
{
    if (!fits_in_a_command(directory))
        return ftp_failure::uploading;
    commands_around replace;
    replace.before = {"*DELE " + (directory + name).toUtf8(), "RNFR " + (directory + temporary).toUtf8(),
                      "RNTO " + (directory + name).toUtf8()};
    ftp_outcome second;
    second.state = outcome.state;
    const ftp_failure failure = perform(QByteArray(), state, second, ftp_failure::uploading, replace);
    if (failure == ftp_failure::none)
        return failure;
    outcome.code = CURLE_QUOTE_ERROR; // the first refusal says it best
    return ftp_failure::uploading;
}

void ftp_session::remove_left_over(const ftp_session_state &state, const QString &path)
{
    if (!fits_in_a_command(path))
        return;
    const ftp_limits limits = m_limits;
    m_limits.connect_seconds = std::min(m_limits.connect_seconds, tidy_seconds);
    m_limits.stall_seconds = std::min(m_limits.stall_seconds, tidy_seconds);
    m_tidying = true;
    commands_around remove;
    remove.before = {"DELE " + path.toUtf8()};
    ftp_outcome ignored;
    perform(QByteArray(), state, ignored, ftp_failure::uploading, remove);
    m_tidying = false;
    m_limits = limits;
}

ftp_failure ftp_session::check_directory(const ftp_session_state &state, ftp_outcome &outcome)
{
    QString directory = state.directory;
    if (!directory.isEmpty() && !directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return perform(directory.toUtf8(), state, outcome, ftp_failure::connecting);
}

ftp_failure ftp_session::perform(const QByteArray &path, const ftp_session_state &state, ftp_outcome &outcome,
                                 ftp_failure default_failure, const commands_around &commands)
{
    const bool pinned = !m_security.trusted_key.isEmpty();
    const tls_check check = pinned ? tls_check::pinned : tls_check::verified;
    auto code = static_cast<CURLcode>(attempt(path, state, check, m_implicit_tls, commands, outcome.detail));
    if (code == CURLE_OPERATION_TIMEDOUT && m_connected && !m_heard && !m_implicit_tls && !stop_requested()) {
        // Connected, but not a word, not even a greeting: a server of
        // implicit TLS on another port than 990 waits for the handshake.
        QString detail;
        const auto implicit_code = static_cast<CURLcode>(attempt(path, state, check, true, commands, detail));
        if (!no_tls_heard(implicit_code)) {
            m_implicit_tls = true;
            code = implicit_code;
            outcome.detail = detail;
        }
    }
    if (code == CURLE_OK)
        return ftp_failure::none;
    outcome.code = code;
    if (stop_requested())
        return ftp_failure::cancelled;

    if (pinned && code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
        outcome.certificate = peer_certificate();
        outcome.certificate_changed = true;
        if (outcome.certificate.is_valid())
            return ftp_failure::untrusted_certificate;
    } else if (m_security.requires_tls() && code == CURLE_USE_SSL_FAILED) {
        return ftp_failure::encryption_refused;
    } else if (!pinned && code == CURLE_PEER_FAILED_VERIFICATION) {
        // The handshake stopped at the certificate; a second look, which
        // also stops before any command, reads it for the question.
        outcome.certificate = look_at_certificate(path, state, m_implicit_tls);
        if (outcome.certificate.is_valid())
            return ftp_failure::untrusted_certificate;
        if (stop_requested())
            return ftp_failure::cancelled;
    }
    return failure_of(code, default_failure);
}

int ftp_session::attempt(const QByteArray &path, const ftp_session_state &state, tls_check check, bool implicit_tls,
                         const commands_around &commands, QString &detail)
{
    if (!m_curl)
        m_curl = curl_easy_init();
    CURL *curl = m_curl;
    curl_easy_reset(curl);
    const QByteArray url = url_for(state, QString::fromUtf8(path), implicit_tls);

    const QByteArray user = state.user.toUtf8();
    const QByteArray password = state.password.toUtf8();
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // One CWD to the whole directory, then the file name alone.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_limits.connect_seconds));
    // The answer to the end of an upload comes once the server has read all
    // of it, at its own pace; the others are held to the limit by the
    // progress function.
    const qint64 file_size = m_device && !m_device->isSequential() ? m_device->size() - m_device_start : 0;
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(m_limits.stall_seconds + file_size / slowest_bytes_per_second));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.stall_seconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ftp_callbacks::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // The debug function sees the commands only when verbose; nothing is printed.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &ftp_callbacks::debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &ftp_callbacks::socket_options);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &ftp_callbacks::close_socket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
    curl_slist *before = command_list(commands.before);
    curl_slist *after = command_list(commands.after);
    curl_easy_setopt(curl, CURLOPT_QUOTE, before);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after);

    switch (check) {
    case tls_check::verified:
        // TLS when the server offers it, so the password does not travel in
        // the clear; plain FTP with servers that never offered it, but not
        // with one that encrypted before.
        curl_easy_setopt(curl, CURLOPT_USE_SSL,
                         static_cast<long>(m_security.requires_tls() ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        break;
    case tls_check::pinned:
    case tls_check::look_only:
        // The user's trust replaces the certificate authorities; the name in
        // a home server's certificate rarely matches, the key is what counts.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(curl, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY,
                         check == tls_check::pinned ? m_security.trusted_key.constData() : no_key_pin);
        break;
    }

    if (m_device && check != tls_check::look_only) {
        if (!m_device->isSequential())
            m_device->seek(m_device_start); // an attempt again from the start
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ftp_callbacks::read);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        if (!m_device->isSequential())
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                             static_cast<curl_off_t>(m_device->size() - m_device->pos()));
    } else {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L); // log in and change directory only
    }

    m_encrypted = implicit_tls;
    m_heard = false;
    m_asked_at = 0;
    m_silent = false;
    m_waiting_for_tls_answer = false;
    CURLcode code = static_cast<CURLcode>(run_until_done());
    if (code == CURLE_ABORTED_BY_CALLBACK && m_silent)
        code = CURLE_OPERATION_TIMEDOUT;
    curl_off_t connect_time = 0;
    m_connected = curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_time) == CURLE_OK && connect_time > 0;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(before);
    curl_slist_free_all(after);
    if (code != CURLE_OK)
        detail = QString::fromUtf8(error_buffer[0] ? error_buffer : curl_easy_strerror(code)).trimmed();
    return code;
}

// curl_easy_perform, but on a multi handle the client can wake, so that a
// cancel does not wait for the next time the library looks at the progress.
int ftp_session::run_until_done()
{
    CURLM *multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, m_curl);
    m_wakeup.attach(multi);

    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    while (!stop_requested()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0) {
            int left = 0;
            result = CURLE_GOT_NOTHING;
            while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            }
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    m_wakeup.attach(nullptr);
    // Removing a transfer that did not end drops its connection at once,
    // without waiting for the server to answer a QUIT; a stopped one resets
    // it (close_socket).
    curl_multi_remove_handle(multi, m_curl);
    curl_multi_cleanup(multi);
    return result;
}

server_certificate ftp_session::peer_certificate() const
{
    curl_certinfo *chain = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_CERTINFO, &chain) != CURLE_OK || !chain || chain->num_of_certs < 1)
        return server_certificate();
    // The server's own certificate comes first.
    QByteArray pem;
    QString subject;
    for (const curl_slist *field = chain->certinfo[0]; field; field = field->next) {
        const QByteArray text(field->data);
        if (text.startsWith("Cert:"))
            pem = text.mid(5);
        else if (text.startsWith("Subject:"))
            subject = QString::fromUtf8(text.mid(8)).trimmed();
    }
    return server_certificate::from_pem(pem, subject);
}

bool ftp_session::stop_requested() const
{
    return m_quit.load() || (!m_tidying && m_abort.load());
}

server_certificate ftp_session::look_at_certificate(const QByteArray &path, const ftp_session_state &state,
                                                    bool implicit_tls)
{
    QString ignored;
    const auto code
        = static_cast<CURLcode>(attempt(path, state, tls_check::look_only, implicit_tls, commands_around(), ignored));
    if (code != CURLE_SSL_PINNEDPUBKEYNOTMATCH)
        return server_certificate();
    return peer_certificate();
}

void ftp_session::close_connection()
{
    if (!m_curl)
        return;
    curl_easy_cleanup(m_curl);
    m_curl = nullptr;
}

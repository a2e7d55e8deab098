#include "ftp_session.h"

#include <QByteArrayView>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUrl>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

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

// How long removing a cancelled upload's file may take, and how long after
// a server went silent: it most likely hangs, and the user waits to hear.
constexpr int tidy_seconds = 10;
constexpr int tidy_after_silence_seconds = 2;

// How long a server silent from its first byte gets to answer a TLS
// handshake: a server of implicit TLS answers at once.
constexpr int implicit_tls_answer_seconds = 3;

// The final line of a reply: three digits and a space; its code, else 0.
int final_reply_code(QByteArrayView line)
{
    if (line.size() < 4 || line.at(3) != ' ')
        return 0;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        if (line.at(i) < '0' || line.at(i) > '9')
            return 0;
        code = code * 10 + (line.at(i) - '0');
    }
    return code;
}

bool positive(int reply)
{
    return reply >= 200 && reply < 300;
}

// An address in its shortest form, or an empty text when `host` is none.
QString numeric_form(const QString &host)
{
    const QByteArray text = host.toLatin1();
    unsigned char bytes[sizeof(in6_addr)];
    char shown[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, text.constData(), bytes) == 1)
        return QString::fromLatin1(inet_ntop(AF_INET, bytes, shown, sizeof(shown)));
    if (inet_pton(AF_INET6, text.constData(), bytes) == 1)
        return QString::fromLatin1(inet_ntop(AF_INET6, bytes, shown, sizeof(shown)));
    return QString();
}

// The bare host: no brackets around an IPv6 address, not even the two
// pairs that earlier versions wrote for a host typed in brackets.
QString bare_host(const QString &host)
{
    QString bare = host.trimmed();
    while (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    return bare;
}

// The addresses `host` resolves to now, as server names with `port`.
QStringList resolved_names(const QString &host, quint16 port)
{
    QStringList names;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(bare_host(host).toUtf8().constData(), nullptr, &hints, &found) != 0)
        return names;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        char shown[NI_MAXHOST] = {};
        if (::getnameinfo(entry->ai_addr, entry->ai_addrlen, shown, sizeof(shown), nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        const QString name = ftp_server_name(QString::fromLatin1(shown), port);
        if (!names.contains(name))
            names << name;
    }
    ::freeaddrinfo(found);
    return names;
}

// A pin no key can have: it makes the library stop right after the TLS
// handshake, before any command, with the certificate in hand.
const char *const no_key_pin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

} // namespace

QString ftp_server_name(const QString &host, quint16 port)
{
    QString name = bare_host(host).toLower();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    const QString address = numeric_form(name);
    if (!address.isEmpty())
        name = address;
    if (name.contains(QLatin1Char(':')))
        name = QLatin1Char('[') + name + QLatin1Char(']');
    return name + QLatin1Char(':') + QString::number(port);
}

ftp_security ftp_security::for_names(const QStringList &names) const
{
    ftp_security found = *this;
    for (const ftp_known_server &server : known) {
        const bool same = names.contains(server.name, Qt::CaseInsensitive)
            || std::any_of(server.addresses.cbegin(), server.addresses.cend(),
                           [&names](const QString &address) { return names.contains(address, Qt::CaseInsensitive); });
        if (!same)
            continue;
        found.encrypted_before = true;
        found.implicit_tls = found.implicit_tls || server.implicit_tls;
        if (found.trusted_key.isEmpty())
            found.trusted_key = server.key_pin;
    }
    return found;
}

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
        const qint64 now = now_ms();
        const qint64 limit_ms = qint64(session->m_limits.stall_seconds) * 1000;
        const qint64 asked = session->m_asked_at;
        if (asked != 0 && now - asked > limit_ms) {
            session->m_silent = true;
            return 1;
        }
        // A file the server stopped taking. libcurl's own low speed check
        // averages over the last seconds and says it only seconds later.
        if (done != session->m_taken_bytes || session->m_taken_at == 0) {
            session->m_taken_bytes = done;
            session->m_taken_at = now;
        } else if (total > 0 && done < total && now - session->m_taken_at > limit_ms) {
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
            if (line.startsWith("USER "))
                session->login_going_out();
            if (line.startsWith("STOR "))
                session->m_store_sent = true;
            session->m_asked_at = now_ms();
            session->m_waiting_for_tls_answer = asks_for_tls;
            const bool password = line.startsWith("PASS ");
            session->m_exchanges.append({password ? QByteArray("PASS") : line.trimmed().toByteArray(), 0});
        } else if (type == CURLINFO_HEADER_IN) {
            session->m_heard = true;
            session->m_taken_at = now_ms(); // a sign of life as well
            session->m_ever_heard = true;
            session->m_asked_at = 0;
            if (session->m_waiting_for_tls_answer && line.startsWith("234"))
                session->m_encrypted = true;
            session->m_waiting_for_tls_answer = false;
            // Commands go one at a time: a reply answers the last one.
            const int code = final_reply_code(line);
            if (code != 0 && !session->m_exchanges.isEmpty() && session->m_exchanges.last().second == 0)
                session->m_exchanges.last().second = code;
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
            if (command.port == 0)
                failure = ftp_failure::bad_port;
            else if (url_for(now, QString()).isEmpty())
                failure = ftp_failure::bad_host;
            else
                look_up_server(now);

        } else if (command.type == ftp_command::log_in) {
            now.user = command.first;
            now.password = command.second;
            now.unchecked = true;

        } else if (command.type == ftp_command::change_directory) {
            now.directory = joined(now.directory, command.first);
            now.unchecked = true;

        } else if (command.type == ftp_command::put_file) {
            failure = transfer(now, joined(now.directory, command.first), command.device, command.mode, outcome);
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

// Known by its name, or by any address that name reaches now: a server that
// encrypted before is not trusted less for being typed another way.
void ftp_session::look_up_server(const ftp_session_state &state)
{
    m_port = state.port;
    m_server_names = QStringList {ftp_server_name(state.host, state.port)};
    for (const QString &name : resolved_names(state.host, state.port)) {
        if (!m_server_names.contains(name))
            m_server_names << name;
    }
    m_security = m_security.for_names(m_server_names);
    m_implicit_tls = state.port == implicit_tls_port || m_security.implicit_tls;
}

void ftp_session::login_going_out()
{
    if (!m_encrypted) {
        if (m_events.plain_login)
            m_events.plain_login();
        return;
    }
    if (m_login_encrypted)
        return;
    m_login_encrypted = true;
    if (!m_events.encrypted_login)
        return;
    ftp_encrypted_login login;
    login.names = m_server_names;
    char *address = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_PRIMARY_IP, &address) == CURLE_OK && address && *address) {
        const QString name = ftp_server_name(QString::fromLatin1(address), m_port);
        if (!login.names.contains(name))
            login.names << name;
    }
    login.key_pin = m_security.trusted_key;
    login.implicit_tls = m_attempt_implicit;
    m_events.encrypted_login(login);
}

int ftp_session::reply_to(const QByteArray &command) const
{
    for (auto it = m_exchanges.crbegin(); it != m_exchanges.crend(); ++it) {
        if (it->first == command)
            return it->second;
    }
    return -1; // never sent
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
                                  ftp_put_mode mode, ftp_outcome &outcome)
{
    if (!device || !device->isReadable())
        return ftp_failure::file_not_readable;
    const qsizetype slash = remote_path.lastIndexOf(QLatin1Char('/'));
    const QString directory = remote_path.left(slash + 1);
    const QString name = remote_path.mid(slash + 1);
    if (name.isEmpty() || !fits_in_a_command(name) || !fits_in_a_command(directory)) {
        outcome.code = CURLE_URL_MALFORMAT;
        return ftp_failure::changing_directory;
    }
    m_device = device;
    m_device_start = device->isSequential() ? 0 : device->pos();
    const auto release = qScopeGuard([this] { m_device = nullptr; });
    if (mode == ftp_put_mode::in_place)
        return write_in_place(state, directory, name, outcome);

    // libcurl sends these on the same connection once the server has
    // confirmed the whole file, and never after a failed transfer.
    const QString temporary = temporary_name(name);
    const QByteArray rename_from = "RNFR " + temporary.toUtf8();
    commands_around rename;
    rename.after = {rename_from, "RNTO " + name.toUtf8()};
    ftp_failure failure = send((directory + temporary).toUtf8(), state, outcome, rename);
    if (failure == ftp_failure::none) {
        outcome.held = ftp_page_held::new_page;
        return failure;
    }
    if (m_store_sent)
        outcome.held = ftp_page_held::old_page;
    if (outcome.code != CURLE_QUOTE_ERROR || stop_requested()) {
        if (m_store_sent && !m_quit.load())
            remove_left_over(state, directory + temporary);
        return failure;
    }

    if (reply_to(rename_from) == 350)
        return swap_in(state, directory, temporary, name, outcome);
    // The server renames nothing: the old file stays, untouched, unless
    // the user allowed writing over it.
    remove_left_over(state, directory + temporary);
    if (mode == ftp_put_mode::in_place_when_renaming_refused && !stop_requested())
        return write_in_place(state, directory, name, outcome);
    return ftp_failure::renaming_refused;
}

ftp_failure ftp_session::send(const QByteArray &path, const ftp_session_state &state, ftp_outcome &outcome,
                              const commands_around &commands)
{
    m_last_done = m_last_total = -1;
    m_store_sent = false;
    return perform(path, state, outcome, ftp_failure::uploading, commands);
}

// Visitors may see part of the page while it is written, and a transfer
// cut short leaves only part of it: the user chose this for a server that
// cannot rename.
ftp_failure ftp_session::write_in_place(const ftp_session_state &state, const QString &directory, const QString &name,
                                        ftp_outcome &outcome)
{
    const QByteArray path = (directory + name).toUtf8();
    ftp_outcome written;
    written.state = outcome.state;
    const ftp_failure failure = send(path, state, written, commands_around());
    outcome.code = written.code;
    outcome.detail = written.detail;
    if (failure == ftp_failure::none) {
        outcome.held = ftp_page_held::new_page;
        return failure;
    }
    // Once the server took the STOR, the old file is gone, the new one cut.
    const int store_reply = reply_to("STOR " + name.toUtf8());
    const bool opened
        = store_reply == 125 || store_reply == 150 || positive(store_reply) || (m_store_sent && store_reply == 0);
    outcome.held = opened ? ftp_page_held::no_page : ftp_page_held::old_page;
    if (opened)
        outcome.new_kept_as = directory + name;
    return failure;
}

// The server renames, but not over an existing file: the old one is renamed
// aside, the new one in, and only then the old one removed. Whatever step
// fails, the old one goes back if it had moved.
ftp_failure ftp_session::swap_in(const ftp_session_state &state, const QString &directory, const QString &temporary,
                                 const QString &name, ftp_outcome &outcome)
{
    const QByteArray page = (directory + name).toUtf8();
    const QByteArray fresh = (directory + temporary).toUtf8();
    const QString aside = directory + aside_name(name);
    const QByteArray old = aside.toUtf8();
    const QByteArray set_aside = "RNTO " + old;
    const QByteArray put_in = "RNTO " + page;
    run_commands(state, {"RNFR " + page, set_aside, "RNFR " + fresh, put_in, "*DELE " + old});
    if (positive(reply_to(put_in))) {
        outcome.held = ftp_page_held::new_page;
        return ftp_failure::none;
    }
    const int aside_reply = reply_to(set_aside);
    outcome.held = ftp_page_held::old_page;
    if (aside_reply == 0 || positive(aside_reply)) {
        // It moved, or may have: back to its name.
        run_commands(state, {"RNFR " + old, put_in});
        const bool back = positive(reply_to(put_in));
        const bool never_moved = aside_reply == 0 && reply_to("RNFR " + old) >= 500;
        if (!back && !never_moved) {
            outcome.held = ftp_page_held::no_page;
            outcome.old_kept_as = aside;
            outcome.new_kept_as = directory + temporary;
            return ftp_failure::replacing_refused;
        }
    }
    if (!m_quit.load())
        remove_left_over(state, directory + temporary);
    return ftp_failure::replacing_refused;
}

// `commands` on a connection of their own, in order, until one is refused;
// reply_to() then tells how far they went.
bool ftp_session::run_commands(const ftp_session_state &state, const QList<QByteArray> &commands)
{
    commands_around around;
    around.before = commands;
    ftp_outcome ignored;
    ignored.state = state;
    QIODevice *const device = std::exchange(m_device, nullptr); // no file goes with them
    const bool done = perform(QByteArray(), state, ignored, ftp_failure::uploading, around) == ftp_failure::none;
    m_device = device;
    return done;
}

QString ftp_session::aside_name(const QString &name)
{
    return QLatin1Char('.') + name + QLatin1Char('.')
        + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'))
        + QStringLiteral(".old");
}

void ftp_session::remove_left_over(const ftp_session_state &state, const QString &path)
{
    if (!fits_in_a_command(path))
        return;
    const ftp_limits limits = m_limits;
    const int most = m_after_silence ? tidy_after_silence_seconds : tidy_seconds;
    m_limits.connect_seconds = std::min(m_limits.connect_seconds, most);
    m_limits.stall_seconds = std::min(m_limits.stall_seconds, most);
    m_tidying = true;
    run_commands(state, {"DELE " + path.toUtf8()});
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
    if (code == CURLE_OPERATION_TIMEDOUT && m_connected && !m_ever_heard && !m_implicit_tls && !m_tidying
        && !stop_requested()) {
        // Connected, but not a word from the first byte, not even a
        // greeting: a server of implicit TLS on another port than 990 waits
        // for the handshake. It answers one at once; a server that hangs
        // is not waited for again.
        QString detail;
        m_first_word_by = now_ms() + qint64(std::min(m_limits.stall_seconds, implicit_tls_answer_seconds)) * 1000;
        const auto implicit_code = static_cast<CURLcode>(attempt(path, state, check, true, commands, detail));
        m_first_word_by = 0;
        if (!no_tls_heard(implicit_code)) {
            m_implicit_tls = true;
            code = implicit_code;
            outcome.detail = detail;
        }
    }
    m_after_silence = code == CURLE_OPERATION_TIMEDOUT;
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
    m_attempt_implicit = implicit_tls;
    m_heard = false;
    m_exchanges.clear();
    m_taken_at = 0;
    m_taken_bytes = -1;
    m_asked_at = 0;
    m_silent = false;
    m_waiting_for_tls_answer = false;
    CURLcode code = static_cast<CURLcode>(run_until_done());
    if ((code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_OPERATION_TIMEDOUT) && m_silent)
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
        if (m_first_word_by != 0 && !m_heard && now_ms() > m_first_word_by) {
            m_silent = true;
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, m_first_word_by != 0 ? 100 : 1000, nullptr);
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

#include "ftp_session.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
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

// How long removing a cancelled upload's file may take, and how long after
// a server went silent: it most likely hangs, and the user waits to hear.
constexpr int tidy_seconds = 10;
constexpr int tidy_after_silence_seconds = 2;

// How long a server silent from its first byte gets to answer a TLS
// handshake: a server of implicit TLS answers at once.
constexpr int implicit_tls_answer_seconds = 3;

bool positive(int reply)
{
    return reply >= 200 && reply < 300;
}

} // namespace

ftp_session::ftp_session(CURL *&connection, const ftp_limits &limits, const ftp_security &security,
                         const std::atomic_bool &abort, const std::atomic_bool &quit, ftp_wakeup &wakeup, events on)
    : m_limits(limits)
    , m_security(security)
    , m_abort(abort)
    , m_quit(quit)
    , m_events(std::move(on))
    , m_transfer(connection, wakeup,
                 {[this] { return stop_requested(); }, [this] { login_going_out(); }, m_events.progress})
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
            m_transfer.close_connection(); // a new connection replaces the earlier one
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
            now.encrypted = m_transfer.encrypted();

        } else if (command.type == ftp_command::close_connection) {
            // Without a transfer the server has not seen the login and the
            // directory yet; a failing close must not pass for a success.
            if (now.unchecked) {
                failure = check_directory(now, outcome);
                now.encrypted = m_transfer.encrypted();
            }
            m_transfer.close_connection();
            now.connected = false;
            now.unchecked = false;
        }

        if (failure != ftp_failure::none) {
            m_transfer.close_connection();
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
    for (const QString &name : ftp_resolved_names(state.host, state.port)) {
        if (!m_server_names.contains(name))
            m_server_names << name;
    }
    m_security = m_security.for_names(m_server_names);
    m_implicit_tls = state.port == implicit_tls_port || m_security.implicit_tls;
}

void ftp_session::login_going_out()
{
    if (!m_transfer.encrypted()) {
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
    const QString address = m_transfer.peer_address();
    if (!address.isEmpty()) {
        const QString name = ftp_server_name(address, m_port);
        if (!login.names.contains(name))
            login.names << name;
    }
    login.key_pin = m_security.trusted_key;
    login.implicit_tls = m_transfer.implicit_tls();
    m_events.encrypted_login(login);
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
    if (m_transfer.store_sent())
        outcome.held = ftp_page_held::old_page;
    if (outcome.code != CURLE_QUOTE_ERROR || stop_requested()) {
        if (m_transfer.store_sent() && !m_quit.load())
            remove_left_over(state, directory + temporary);
        return failure;
    }

    if (m_transfer.reply_to(rename_from) == 350)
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
    m_transfer.start_file();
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
    const int store_reply = m_transfer.reply_to("STOR " + name.toUtf8());
    const bool opened = store_reply == 125 || store_reply == 150 || positive(store_reply)
        || (m_transfer.store_sent() && store_reply == 0);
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
    if (positive(m_transfer.reply_to(put_in))) {
        outcome.held = ftp_page_held::new_page;
        return ftp_failure::none;
    }
    const int aside_reply = m_transfer.reply_to(set_aside);
    outcome.held = ftp_page_held::old_page;
    if (aside_reply == 0 || positive(aside_reply)) {
        // It moved, or may have: back to its name.
        run_commands(state, {"RNFR " + old, put_in});
        const bool back = positive(m_transfer.reply_to(put_in));
        const bool never_moved = aside_reply == 0 && m_transfer.reply_to("RNFR " + old) >= 500;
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
// m_transfer.reply_to() then tells how far they went.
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
    const ftp_tls_check check = pinned ? ftp_tls_check::pinned : ftp_tls_check::verified;
    auto code = static_cast<CURLcode>(attempt(path, state, check, m_implicit_tls, commands, outcome.detail));
    if (code == CURLE_OPERATION_TIMEDOUT && m_transfer.connected() && !m_transfer.ever_heard() && !m_implicit_tls
        && !m_tidying && !stop_requested()) {
        // Connected, but not a word from the first byte, not even a
        // greeting: a server of implicit TLS on another port than 990 waits
        // for the handshake. It answers one at once; a server that hangs
        // is not waited for again.
        QString detail;
        const auto implicit_code = static_cast<CURLcode>(attempt(
            path, state, check, true, commands, detail, std::min(m_limits.stall_seconds, implicit_tls_answer_seconds)));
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
        outcome.certificate = m_transfer.peer_certificate();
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

int ftp_session::attempt(const QByteArray &path, const ftp_session_state &state, ftp_tls_check check, bool implicit_tls,
                         const commands_around &commands, QString &detail, int first_word_seconds)
{
    ftp_attempt request;
    request.url = url_for(state, QString::fromUtf8(path), implicit_tls);
    request.user = state.user.toUtf8();
    request.password = state.password.toUtf8();
    request.check = check;
    request.tls_required = m_security.requires_tls();
    request.pinned_key = m_security.trusted_key;
    request.implicit_tls = implicit_tls;
    request.before = commands.before;
    request.after = commands.after;
    request.file = m_device;
    request.file_start = m_device_start;
    request.limits = m_limits;
    request.first_word_seconds = first_word_seconds;
    return m_transfer.run(request, detail);
}

bool ftp_session::stop_requested() const
{
    return m_quit.load() || (!m_tidying && m_abort.load());
}

server_certificate ftp_session::look_at_certificate(const QByteArray &path, const ftp_session_state &state,
                                                    bool implicit_tls)
{
    QString ignored;
    const auto code = static_cast<CURLcode>(
        attempt(path, state, ftp_tls_check::look_only, implicit_tls, commands_around(), ignored));
    if (code != CURLE_SSL_PINNEDPUBKEYNOTMATCH)
        return server_certificate();
    return m_transfer.peer_certificate();
}

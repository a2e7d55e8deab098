/*
 * Plays a scripted TCP server with plain sockets, whose notifiers turn readiness into calls from
 * the event loop. An accepted connection gets the greeting, then its bytes are gathered into
 * lines, recorded and matched against the prefixes. A client's entry stays after its socket is
 * closed, so connections() counts everyone accepted so far. The second class shares the binding
 * helper but skips listening.
 */
#include "mute_server.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

struct mute_server::client
{
    int socket = -1;
    bool closed = false;
    // Bytes received after the last line end, kept until the rest of the line arrives.
    QByteArray pending;
    std::unique_ptr<QSocketNotifier> notifier;
};

namespace {

// A socket bound to 127.0.0.1 with a port the system picks; listening
// when asked.
int bound_socket(quint16 &port, bool listening)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    // The order matters: getsockname can tell the picked port only after bind. On failure port is
    // left as it was; on success the caller owns the socket.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || (listening && ::listen(fd, 8) != 0)
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

mute_server::replies mute_server::login_without_tls()
{
    return {{"AUTH", "500 not understood\r\n"},
            {"USER", "331 send password\r\n"},
            {"PASS", "230 logged in\r\n"},
            {"PWD", "257 \"/\" is the current directory\r\n"}};
}

mute_server::mute_server(replies answers, QByteArray greeting)
    : m_answers(std::move(answers))
    , m_greeting(std::move(greeting))
{
    m_socket = bound_socket(m_port, true);
    if (m_socket < 0) {
        m_port = 0;
        return;
    }
    m_accept_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_accept_notifier, &QSocketNotifier::activated, this, &mute_server::accept_client);
}

mute_server::~mute_server()
{
    for (auto &peer : m_clients) {
        // The notifier goes before its socket is closed, so it never watches a descriptor that is
        // no longer open.
        peer->notifier.reset();
        if (!peer->closed)
            ::close(peer->socket);
    }
    delete m_accept_notifier;
    if (m_socket >= 0)
        ::close(m_socket);
}

bool mute_server::all_closed() const
{
    for (const auto &peer : m_clients) {
        if (!peer->closed)
            return false;
    }
    // Also true when nobody ever connected; connections() tells the two cases apart.
    return true;
}

void mute_server::accept_client()
{
    const int fd = ::accept(m_socket, nullptr, nullptr);
    if (fd < 0)
        return;
    auto peer = std::make_unique<client>();
    peer->socket = fd;
    if (!m_greeting.isEmpty())
        ::send(fd, m_greeting.constData(), static_cast<size_t>(m_greeting.size()), MSG_NOSIGNAL);
    peer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The raw pointer stays good when the vector grows: only the unique_ptrs move, and entries are
    // not erased before the destructor.
    client *raw = peer.get();
    connect(peer->notifier.get(), &QSocketNotifier::activated, this, [this, raw] { read_client(*raw); });
    m_clients.push_back(std::move(peer));
}

void mute_server::read_client(client &peer)
{
    char buffer[4096];
    const ssize_t got = ::recv(peer.socket, buffer, sizeof(buffer), 0);
    // 0 means the peer closed its side, a negative value an error; both end the connection. The
    // notifier is only disabled, as it is the one calling right now.
    if (got <= 0) {
        peer.notifier->setEnabled(false);
        ::close(peer.socket);
        peer.closed = true;
        return;
    }
    peer.pending.append(buffer, static_cast<qsizetype>(got));
    qsizetype end = 0;
    // One read can bring several lines or part of one: "USER a\r\nPA" records "USER a" and leaves
    // "PA" pending.
    while ((end = peer.pending.indexOf('\n')) >= 0) {
        const QByteArray line = peer.pending.left(end + 1);
        peer.pending.remove(0, end + 1);
        m_lines << line.trimmed();
        for (const auto &answer : std::as_const(m_answers)) {
            // The first matching prefix wins, and case counts. A line without a match is recorded
            // but gets no answer.
            if (line.startsWith(answer.first)) {
                ::send(peer.socket, answer.second.constData(), static_cast<size_t>(answer.second.size()), MSG_NOSIGNAL);
                break;
            }
        }
    }
}

closed_port::closed_port()
{
    // Bound without listening: the system refuses connections to the port while the socket holds
    // it.
    m_socket = bound_socket(m_port, false);
    if (m_socket < 0)
        m_port = 0;
}

closed_port::~closed_port()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

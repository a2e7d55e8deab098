#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

#include <memory>
#include <vector>

class QSocketNotifier;

// A TCP server on 127.0.0.1 that plays a server which stops answering: it
// accepts connections, sends an optional greeting, answers only the lines
// that start with one of the given prefixes, and stays silent otherwise.
// Driven by the event loop of the thread that made it.
class mute_server : public QObject
{
public:
    using replies = QList<QPair<QByteArray, QByteArray>>; // line prefix, answer

    explicit mute_server(replies answers = {}, QByteArray greeting = {});
    ~mute_server() override;

    // The answers of a server that refuses TLS and logs anyone in: it says
    // nothing to what comes after the login.
    static replies login_without_tls();

    bool listening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    int connections() const { return static_cast<int>(m_clients.size()); }
    bool all_closed() const;
    QList<QByteArray> lines() const { return m_lines; } // received, line ends removed

private:
    struct client;
    void accept_client();
    void read_client(client &peer);

    replies m_answers;
    QByteArray m_greeting;
    int m_socket = -1;
    quint16 m_port = 0;
    QSocketNotifier *m_accept_notifier = nullptr;
    std::vector<std::unique_ptr<client>> m_clients;
    QList<QByteArray> m_lines;
};

// A port on 127.0.0.1 that refuses connections for as long as the object
// lives: bound, so no other server can take it, but never listening.
class closed_port
{
public:
    closed_port();
    ~closed_port();
    closed_port(const closed_port &) = delete;
    closed_port &operator=(const closed_port &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

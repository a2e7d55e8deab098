#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// "host:port" as a server is known by: the host without brackets, in lower
// case and without a final dot, an address in its shortest form, and an
// IPv6 address in brackets.
QString ftp_server_name(const QString &host, quint16 port);

// The addresses `host` resolves to now, as server names with `port`.
QStringList ftp_resolved_names(const QString &host, quint16 port);

// A server that encrypted a login before, as it is remembered.
struct ftp_known_server
{
    QString name; // ftp_server_name() of the host as typed
    QByteArray key_pin; // the key the user trusted; empty: its certificate verified
    bool implicit_tls = false; // it speaks TLS from the first byte
    QStringList addresses; // ftp_server_name() of every address it was reached at
};

// What the upload allows of the server's encryption.
struct ftp_security
{
    // The pin of a certificate the user trusted for this server. When set,
    // that key is accepted without further checks, and the connection must
    // be encrypted: the password is never sent in the clear to this server.
    QByteArray trusted_key;
    // The server encrypted before with a certificate that verified: it must
    // encrypt again, and a refusal stops the run before the login.
    bool encrypted_before = false;
    // It was found speaking TLS from its first byte.
    bool implicit_tls = false;
    // The servers that encrypted before. The session looks the server up
    // there by its name and by every address its name resolves to, and
    // adds what it finds to the fields above.
    QList<ftp_known_server> known;

    bool requires_tls() const { return encrypted_before || !trusted_key.isEmpty(); }
    // This security with what `known` holds for any of `names`.
    ftp_security for_names(const QStringList &names) const;
};

// A login went out encrypted: what to remember of the server.
struct ftp_encrypted_login
{
    QStringList names; // the server's name first, then its addresses
    QByteArray key_pin; // the key accepted; empty when the certificate verified
    bool implicit_tls = false;
};

// The port where servers speak TLS from the first byte (implicit FTPS).
constexpr quint16 implicit_tls_port = 990;

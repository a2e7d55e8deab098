#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real FTP server with TLS on 127.0.0.1 (or ::1) for the length of a test:
// Debian's vsftpd, with a self-signed certificate made by openssl in a
// temporary folder. It lets anonymous users write to /www, so it runs as
// whoever starts the test, root or not; it then does not change its root,
// so paths on it are the machine's (see file()). Stopped when the object
// goes.
//
// A small Python program holds the listening socket for the whole test and
// starts vsftpd for each connection, so the port never changes hands: a new
// certificate or a server that now refuses TLS answers on the same port.
//
//   tls_ftp_test_server server;
//   QVERIFY2(server.started(), qPrintable(server.error()));
class tls_ftp_test_server
{
public:
    enum class tls { explicit_tls, implicit_tls };
    // Port 0: one the system picks. `address` is 127.0.0.1 or ::1.
    explicit tls_ftp_test_server(tls mode = tls::explicit_tls, quint16 port = 0,
                                 const QString &address = QStringLiteral("127.0.0.1"));
    ~tls_ftp_test_server();

    bool started() const { return m_process.state() == QProcess::Running && m_port != 0; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString address() const { return m_address; }
    static QString user() { return QStringLiteral("anonymous"); }

    // The path of `name` ("/www/...") on the server and on this machine.
    QString file(const QString &name) const { return m_folder.path() + QStringLiteral("/root") + name; }
    // The pin of the certificate's key as openssl computes it, for comparison.
    QString key_pin() const;
    // The certificate's SHA-256 fingerprint as openssl writes it ("AB:CD:...").
    QString fingerprint() const;
    // A new key and certificate for the connections that follow.
    bool change_certificate();

    // From the next connection on, the server plays one that refuses TLS
    // and logs anyone in: a machine posing as this one. It records what it
    // is sent (refused_tls_lines()).
    bool refuse_tls();
    QList<QByteArray> refused_tls_lines();

private:
    bool make_certificate();
    bool write_configuration(tls mode);
    bool start(quint16 port);

    QTemporaryDir m_folder;
    QString m_address;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QByteArray m_output;
};

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real FTP server with TLS on 127.0.0.1 for the length of a test:
// Debian's vsftpd in the foreground, with a self-signed certificate made by
// openssl in a temporary folder. It lets anonymous users write to /www, so
// it runs as whoever starts the test, root or not; it then does not change
// its root, so paths on it are the machine's (see file()). Stopped when the
// object goes.
//
//   tls_ftp_test_server server;
//   QVERIFY2(server.started(), qPrintable(server.error()));
class tls_ftp_test_server
{
public:
    tls_ftp_test_server();
    ~tls_ftp_test_server();

    bool started() const { return m_process.state() == QProcess::Running && m_port != 0; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    static QString user() { return QStringLiteral("anonymous"); }

    // The path of `name` ("/www/...") on the server and on this machine.
    QString file(const QString &name) const { return m_folder.path() + QStringLiteral("/root") + name; }
    // The pin of the certificate's key as openssl computes it, for comparison.
    QString key_pin() const;
    // The certificate's SHA-256 fingerprint as openssl writes it ("AB:CD:...").
    QString fingerprint() const;
    // A new key and certificate, and the server started again with them on
    // the same port.
    bool change_certificate();

private:
    bool make_certificate();
    bool start();
    void stop();

    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

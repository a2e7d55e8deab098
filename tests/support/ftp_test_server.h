#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real FTP server on the loopback address for the length of a test:
// Debian's pyftpdlib serving a temporary folder to one user with write
// rights, on a port the system picks. Stopped when the object goes.
//
//   ftp_test_server server("john", "secret");
//   QVERIFY2(server.started(), qPrintable(server.error()));
class ftp_test_server
{
public:
    struct options
    {
        QString address = QStringLiteral("127.0.0.1"); // or "::1"
        int read_limit = 0; // bytes a second it takes of an upload; 0: no limit
        // How it treats renaming: as most servers do, or as one that says
        // it does not know RNFR (500), that does not give the right to
        // rename (550), that renames but never over an existing file, or
        // that renames anything but to the name of a given file ("page.html").
        enum class renaming { allowed, unknown_command, not_permitted, not_over_a_file, never_to_page };
        renaming rename = renaming::allowed;
    };

    ftp_test_server(const QString &user, const QString &password);
    ftp_test_server(const QString &user, const QString &password, const options &with);
    ~ftp_test_server();

    bool started() const { return m_port != 0; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }

    QString root() const { return m_root.path(); }
    QString file(const QString &name) const { return m_root.path() + name; } // name starts with "/"
    bool make_directory(const QString &name) const;
    // Every file under the root, as paths from it ("/www/kinoshelf.html").
    QStringList files() const;

    // The lines it logged about uploads ended, complete or not:
    // "STOR <path> completed=<0|1> bytes=<n> ...".
    QList<QByteArray> stored();
    // The commands it received, in order, as sent ("RNFR /www/x"); the
    // password is left out ("PASS").
    QList<QByteArray> commands();
    // The end of a server that dies: SIGKILL, no goodbye to anyone.
    void kill();
    // A server that hangs: it stops (SIGSTOP) with its connections open,
    // and the system still accepts new ones for it.
    bool freeze();

private:
    QTemporaryDir m_root;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QByteArray m_log;
};

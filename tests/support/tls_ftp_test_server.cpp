#include "tls_ftp_test_server.h"

#include "mute_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString vsftpd = QStringLiteral("/usr/sbin/vsftpd");
const QString openssl = QStringLiteral("/usr/bin/openssl");
constexpr int step_limit_ms = 20000;

// Runs a command to its end; its output, or an empty text with `ok` false.
QByteArray run(const QString &program, const QStringList &arguments, bool &ok, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(step_limit_ms)) {
        ok = false;
        return process.errorString().toUtf8();
    }
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    ok = process.waitForFinished(step_limit_ms) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// True when a server on 127.0.0.1:port greets with 220 within a second.
bool greets(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool greeted = false;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
        pollfd wait {fd, POLLIN, 0};
        char reply[3] = {};
        greeted = ::poll(&wait, 1, 1000) == 1 && ::recv(fd, reply, sizeof(reply), MSG_WAITALL) == 3
            && QByteArray(reply, 3) == "220";
    }
    ::close(fd);
    return greeted;
}

} // namespace

tls_ftp_test_server::tls_ftp_test_server()
{
    const QString root = m_folder.path() + QStringLiteral("/root");
    // The anonymous root must not be writable; its www folder must be.
    if (!QDir().mkpath(root + QStringLiteral("/www"))
        || !QFile::setPermissions(root + QStringLiteral("/www"), QFileDevice::Permissions(0x7777))) {
        m_error = QStringLiteral("cannot make the served folder");
        return;
    }
    QFile::setPermissions(root,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    m_port = mute_server::unused_port();
    if (m_port == 0) {
        m_error = QStringLiteral("no free port");
        return;
    }
    if (make_certificate())
        start();
}

tls_ftp_test_server::~tls_ftp_test_server()
{
    stop();
}

bool tls_ftp_test_server::make_certificate()
{
    bool ok = false;
    const QByteArray output
        = run(openssl,
              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
               QStringLiteral("-nodes"), QStringLiteral("-keyout"), m_folder.filePath(QStringLiteral("key.pem")),
               QStringLiteral("-out"), m_folder.filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"),
               QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=kinoshelf test")},
              ok);
    if (!ok)
        m_error = QStringLiteral("openssl failed: ") + QString::fromUtf8(output);
    return ok;
}

QString tls_ftp_test_server::key_pin() const
{
    bool ok = false;
    const QByteArray key
        = run(openssl,
              {QStringLiteral("x509"), QStringLiteral("-in"), m_folder.filePath(QStringLiteral("cert.pem")),
               QStringLiteral("-pubkey"), QStringLiteral("-noout")},
              ok);
    if (!ok)
        return QString();
    const QByteArray der = run(
        openssl, {QStringLiteral("pkey"), QStringLiteral("-pubin"), QStringLiteral("-outform"), QStringLiteral("der")},
        ok, key);
    if (!ok)
        return QString();
    const QByteArray digest
        = run(openssl, {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-binary")}, ok, der);
    return ok ? QStringLiteral("sha256//") + QString::fromLatin1(digest.toBase64()) : QString();
}

QString tls_ftp_test_server::fingerprint() const
{
    bool ok = false;
    const QByteArray output
        = run(openssl,
              {QStringLiteral("x509"), QStringLiteral("-in"), m_folder.filePath(QStringLiteral("cert.pem")),
               QStringLiteral("-noout"), QStringLiteral("-fingerprint"), QStringLiteral("-sha256")},
              ok);
    return ok ? QString::fromLatin1(output).section(QLatin1Char('='), 1).trimmed() : QString();
}

bool tls_ftp_test_server::start()
{
    const QString config_path = m_folder.filePath(QStringLiteral("vsftpd.conf"));
    QFile config(config_path);
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }
    const QString text = QStringLiteral("listen=YES\n"
                                        "listen_address=127.0.0.1\n"
                                        "listen_port=%1\n"
                                        "background=NO\n"
                                        "run_as_launching_user=YES\n"
                                        "seccomp_sandbox=NO\n"
                                        "anonymous_enable=YES\n"
                                        "local_enable=NO\n"
                                        "write_enable=YES\n"
                                        "anon_upload_enable=YES\n"
                                        "anon_other_write_enable=YES\n"
                                        "no_anon_password=YES\n"
                                        "anon_root=%2/root\n"
                                        "anon_umask=022\n"
                                        "ssl_enable=YES\n"
                                        "allow_anon_ssl=YES\n"
                                        "force_anon_logins_ssl=YES\n"
                                        "force_anon_data_ssl=YES\n"
                                        "require_ssl_reuse=NO\n"
                                        "rsa_cert_file=%2/cert.pem\n"
                                        "rsa_private_key_file=%2/key.pem\n"
                                        "xferlog_enable=NO\n")
                             .arg(m_port)
                             .arg(m_folder.path());
    config.write(text.toUtf8());
    config.close();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(vsftpd, {config_path});
    if (!m_process.waitForStarted(step_limit_ms)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(vsftpd, m_process.errorString());
        return false;
    }
    // Ready once it greets.
    const QDeadlineTimer deadline(step_limit_ms);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (greets(m_port))
            return true;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("vsftpd did not start: ") + QString::fromUtf8(m_process.readAll());
    stop();
    return false;
}

void tls_ftp_test_server::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool tls_ftp_test_server::change_certificate()
{
    stop();
    return make_certificate() && start();
}

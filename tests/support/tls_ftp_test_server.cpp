/*
 * Runs an FTP server with TLS out of a temporary folder. The constructor makes the served folders,
 * a certificate and a vsftpd configuration, then starts a Python wrapper that owns the listening
 * socket; a step that fails sets m_error and the later ones are not tried. Afterwards the two
 * sides communicate through that folder and the wrapper's output: files changed there affect later
 * connections, and printed lines gather in m_output. The certificate's pin and fingerprint are
 * computed by openssl on request.
 */
#include "tls_ftp_test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

const QString openssl = QStringLiteral("/usr/bin/openssl");
// Limits a single wait in run(), but the whole wait for the port in start().
constexpr int step_limit_ms = 20000;

// Runs a command to its end; its output, or an empty text with `ok` false.
QByteArray run(const QString &program, const QStringList &arguments, bool &ok, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(step_limit_ms)) {
        ok = false;
        // Passes the reason on as output, so that make_certificate() can put it into m_error.
        return process.errorString().toUtf8();
    }
    if (!input.isEmpty())
        process.write(input);
    // Gives the command its end of input; the openssl calls that read a key or a digest's data
    // from there would otherwise wait until the limit.
    process.closeWriteChannel();
    // A timeout, a crash and a non-zero exit code all count as failure.
    ok = process.waitForFinished(step_limit_ms) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// Holds the listening socket and starts vsftpd (its configuration is the
// first argument) on each connection, in inetd style; while the file named
// by the second argument exists, it answers itself as a plain server that
// refuses TLS, and prints each line it gets.
const char *const wrapper = R"(
import os, socket, subprocess, sys, threading
config, refuse, port, address = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
listener = socket.socket(socket.AF_INET6 if ':' in address else socket.AF_INET)
listener.bind((address, port))
listener.listen(16)
print('port', listener.getsockname()[1], flush=True)

def plain(connection):
    answers = {b'AUTH': b'500 not understood', b'USER': b'331 send password', b'PASS': b'230 logged in',
               b'PWD': b'257 "/" is the current directory'}
    with connection:
        connection.sendall(b'220 ready\r\n')
        pending = b''
        while True:
            data = connection.recv(4096)
            if not data:
                return
            pending += data
            while b'\n' in pending:
                line, pending = pending.split(b'\n', 1)
                line = line.strip()
                print('line:', line.decode('utf-8', 'replace'), flush=True)
                connection.sendall(answers.get(line[:4].upper(), b'502 not here') + b'\r\n')

while True:
    connection, _ = listener.accept()
    if os.path.exists(refuse):
        threading.Thread(target=plain, args=(connection,), daemon=True).start()
        continue
    subprocess.Popen(['/usr/sbin/vsftpd', config], stdin=connection, stdout=connection,
                     stderr=subprocess.DEVNULL, close_fds=True)
    connection.close()
)";

} // namespace

tls_ftp_test_server::tls_ftp_test_server(tls mode, quint16 port, const QString &address)
    : m_address(address)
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
    // The configuration names the certificate files and the wrapper is given the configuration, so
    // the order matters.
    if (make_certificate() && write_configuration(mode))
        start(port);
}

tls_ftp_test_server::~tls_ftp_test_server()
{
    // The wrapper's accept loop has no end of its own, so it is killed. Waiting for it here means
    // that it is gone before the members, the folder among them, are destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool tls_ftp_test_server::make_certificate()
{
    bool ok = false;
    // -nodes leaves the key without a passphrase, as nobody is there to type one when vsftpd loads
    // it. Key and certificate are both new at each call and replace the files of the one before.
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

// Takes the public key out of the certificate, converts it to DER and hashes that, each step
// feeding the next through standard input. The result is "sha256//" and the base64 of the 32-byte
// digest, 44 characters, so 52 in all. It is empty when a step fails. The file is read at each
// call, so a pin taken before change_certificate() does not match the new key.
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
    // -binary gives the raw digest; the default is hexadecimal text, whose base64 would be a
    // different value.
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
    // openssl prints a label, an equals sign and the colon-separated digest; section 1 is what
    // follows the sign.
    return ok ? QString::fromLatin1(output).section(QLatin1Char('='), 1).trimmed() : QString();
}

bool tls_ftp_test_server::write_configuration(tls mode)
{
    QFile config(m_folder.filePath(QStringLiteral("vsftpd.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }
    // Both listen settings are off because the wrapper accepts the connection and hands it over as
    // standard input and output. With implicit_ssl=YES, TLS starts with the first byte; with NO,
    // the client has to ask for it. Anonymous logins and their data are refused without TLS in
    // either mode. The two-argument arg() fills in both values in one pass, so a "%2" in the
    // folder's path would stay as it is.
    const QString text = QStringLiteral("listen=NO\n"
                                        "listen_ipv6=NO\n"
                                        "run_as_launching_user=YES\n"
                                        "seccomp_sandbox=NO\n"
                                        "anonymous_enable=YES\n"
                                        "local_enable=NO\n"
                                        "write_enable=YES\n"
                                        "anon_upload_enable=YES\n"
                                        "anon_other_write_enable=YES\n"
                                        "no_anon_password=YES\n"
                                        "anon_root=%1/root\n"
                                        "anon_umask=022\n"
                                        "ssl_enable=YES\n"
                                        "implicit_ssl=%2\n"
                                        "allow_anon_ssl=YES\n"
                                        "force_anon_logins_ssl=YES\n"
                                        "force_anon_data_ssl=YES\n"
                                        "require_ssl_reuse=NO\n"
                                        "rsa_cert_file=%1/cert.pem\n"
                                        "rsa_private_key_file=%1/key.pem\n"
                                        "xferlog_enable=NO\n")
                             .arg(m_folder.path(), mode == tls::implicit_tls ? "YES" : "NO");
    return config.write(text.toUtf8()) == text.toUtf8().size();
}

// Port 0 lets the system choose a free one; the wrapper prints the port it really got, and that is
// the number kept.
bool tls_ftp_test_server::start(quint16 port)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(wrapper),
                     m_folder.filePath(QStringLiteral("vsftpd.conf")), m_folder.filePath(QStringLiteral("refuse")),
                     QString::number(port), m_address});
    // The newline is part of the pattern so that a half-read "port 54" is not taken for the port
    // when "port 54321" is on its way. As the pattern is anchored, this has to be the first thing
    // the wrapper prints.
    static const QRegularExpression listening(QStringLiteral("^port (\\d+)\\n"));
    const QDeadlineTimer deadline(step_limit_ms);
    // Also ends when the wrapper exits early, for instance because the port is taken; its
    // traceback is then in m_output and goes into the error.
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        m_output += m_process.readAll();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_port = static_cast<quint16>(match.captured(1).toUInt());
            return true;
        }
    }
    m_error = QStringLiteral("the server did not start: ") + QString::fromUtf8(m_output);
    return false;
}

bool tls_ftp_test_server::change_certificate()
{
    // Needs no restart: the wrapper starts a new vsftpd for each connection, and that one reads
    // the replaced files.
    return make_certificate();
}

bool tls_ftp_test_server::refuse_tls()
{
    // An empty file is enough, since the wrapper just tests whether it exists. It does so after
    // each accept, so connections already handed to vsftpd go on as they were.
    QFile flag(m_folder.filePath(QStringLiteral("refuse")));
    return flag.open(QIODevice::WriteOnly);
}

QList<QByteArray> tls_ftp_test_server::refused_tls_lines()
{
    // Adds to what earlier calls and start() have read, so the result covers the lines since the
    // start, in order. readAll() does not wait: a line still on its way turns up in a later call.
    m_output += m_process.readAll();
    QList<QByteArray> lines;
    const QList<QByteArray> all = m_output.split('\n');
    for (const QByteArray &line : all) {
        // Drops the "port" line and strips the six-character prefix: "line: AUTH TLS" gives "AUTH
        // TLS".
        if (line.startsWith("line: "))
            lines << line.mid(6);
    }
    return lines;
}

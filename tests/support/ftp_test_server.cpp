/*
 * Runs a small Python FTP server as a child process and lets a test watch, freeze or kill it. The
 * constructor passes the settings as arguments, then reads the output until the server names its
 * port; otherwise it leaves an error text. Everything the server prints gathers in m_log, and
 * stored() and commands() first add the newest output, then pick their lines from the whole log.
 * Their lists therefore cover the server's life so far, not just the time since the last call.
 */
#include "ftp_test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <signal.h>

namespace {
// Debian's interpreter, which has the python3-pyftpdlib package.
const QString python = QStringLiteral("/usr/bin/python3");
// Used for starting the process and again for the wait for its port, so the constructor can take
// up to 40 seconds.
constexpr int start_limit_ms = 20000;

// Arguments: address, root, user, password, bytes a second taken of an
// upload (0: no limit), renaming ("allowed", "unknown", "denied", "no-overwrite").
const char *const server_program = R"(
import logging, os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
address, root, user, password, limit, renaming = sys.argv[1:7]
logging.basicConfig(level=logging.INFO, stream=sys.stdout, format='%(message)s')
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradmwMT' if renaming == 'denied' else 'elradfmwMT')
class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        print('command: ' + ('PASS' if cmd == 'PASS' else line), flush=True)
        return FTPHandler.pre_process_command(self, line, cmd, arg)
    if renaming == 'unknown':
        def ftp_RNFR(self, path):
            self.respond('500 Command "RNFR" not understood.')
        def ftp_RNTO(self, path):
            self.respond('500 Command "RNTO" not understood.')
    if renaming == 'not-to-page':
        def ftp_RNTO(self, path):
            if os.path.basename(path) == 'page.html':
                self._rnfr = None
                self.respond('550 Not that name.')
                return
            return FTPHandler.ftp_RNTO(self, path)
    if renaming == 'no-overwrite':
        def ftp_RNTO(self, path):
            if self._rnfr and self.fs.lexists(path):
                self._rnfr = None
                self.respond('550 File exists.')
                return
            return FTPHandler.ftp_RNTO(self, path)
Handler.authorizer = authorizer
if int(limit):
    class Throttled(ThrottledDTPHandler):
        read_limit = int(limit)
    Handler.dtp_handler = Throttled
server = FTPServer((address, 0), Handler)
print('listening on port %d' % server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";
// Gives the word the Python program compares its last argument with. "denied" takes the letter f,
// the right to rename, from the user's permissions; the other refusals replace the RNFR or RNTO
// handler.
QString renaming_argument(ftp_test_server::options::renaming rename)
{
    using renaming = ftp_test_server::options::renaming;
    switch (rename) {
    case renaming::allowed:
        break;
    case renaming::unknown_command:
        return QStringLiteral("unknown");
    case renaming::not_permitted:
        return QStringLiteral("denied");
    case renaming::not_over_a_file:
        return QStringLiteral("no-overwrite");
    case renaming::never_to_page:
        return QStringLiteral("not-to-page");
    }
    return QStringLiteral("allowed");
}

} // namespace

ftp_test_server::ftp_test_server(const QString &user, const QString &password)
    : ftp_test_server(user, password, options())
{ }

ftp_test_server::ftp_test_server(const QString &user, const QString &password, const options &with)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    // Error output joins the log too, so a Python traceback shows up in the error text below.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // After -c Python puts "-c" in sys.argv[0], so the six values that follow the program are
    // sys.argv[1:7], in this order.
    m_process.start(python,
                    {QStringLiteral("-c"), QString::fromUtf8(server_program), with.address, m_root.path(), user,
                     password, QString::number(with.read_limit), renaming_argument(with.rename)});
    if (!m_process.waitForStarted(start_limit_ms)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(python, m_process.errorString());
        return;
    }

    static const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    const QDeadlineTimer deadline(start_limit_ms);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        // The deadline may pass just after the loop's test, leaving 0 ms; the wait is then still 1
        // ms.
        m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        m_log += m_process.readAll();
        // The whole log is searched, not just the last read, as the line can arrive in pieces.
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_log));
        if (match.hasMatch()) {
            m_port = static_cast<quint16>(match.captured(1).toUInt());
            return;
        }
    }
    // Reached when the time is up or the process has ended by itself.
    m_error = QStringLiteral("the FTP server did not start: ") + QString::fromUtf8(m_log);
}

ftp_test_server::~ftp_test_server()
{
    kill();
}

// Does nothing once the process has ended, so a test can call it before the destructor does.
void ftp_test_server::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ftp_test_server::freeze()
{
    // Only a running process has an id to signal: with id 0 the signal would stop the test's own
    // process group. A stopped server keeps its connections open but answers nothing, and kill()
    // still ends it.
    return m_process.state() == QProcess::Running && ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP) == 0;
}

bool ftp_test_server::make_directory(const QString &name) const
{
    // Missing parent folders are made too, and a folder already there counts as success.
    return QDir().mkpath(file(name));
}

QStringList ftp_test_server::files() const
{
    QStringList found;
    QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(m_root.path().size());
    found.sort();
    return found;
}

QList<QByteArray> ftp_test_server::stored()
{
    m_log += m_process.readAll();
    QList<QByteArray> lines;
    const QList<QByteArray> all = m_log.split('\n');
    for (const QByteArray &line : all) {
        const qsizetype at = line.indexOf("] STOR ");
        // Finished and broken-off uploads both carry "completed=", with 1 or 0 after it, so both
        // are listed. Skipping two characters drops "] " and the line starts at STOR.
        if (at >= 0 && line.contains(" completed="))
            lines << line.mid(at + 2).trimmed();
    }
    return lines;
}

QList<QByteArray> ftp_test_server::commands()
{
    // What it wrote while no event loop ran here is still in the pipe.
    while (m_process.waitForReadyRead(50))
        m_log += m_process.readAll();
    // Takes what is left when the wait above ends, after 50 ms of silence or at the end of the
    // process.
    m_log += m_process.readAll();
    QList<QByteArray> lines;
    const QList<QByteArray> all = m_log.split('\n');
    for (const QByteArray &line : all) {
        // The prefix is 9 characters long: "command: STOR a.html" gives "STOR a.html". A password
        // is never in the list, as the server prints PASS alone.
        if (line.startsWith("command: "))
            lines << line.mid(9).trimmed();
    }
    return lines;
}

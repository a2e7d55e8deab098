#include "ftp_test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {
// Debian's interpreter, which has the python3-pyftpdlib package.
const QString python = QStringLiteral("/usr/bin/python3");
constexpr int start_limit_ms = 20000;
} // namespace

ftp_test_server::ftp_test_server(const QString &user, const QString &password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0: the system picks a free one, which the server's log names.
    m_process.start(python,
                    {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QStringLiteral("0"), QStringLiteral("-u"), user,
                     QStringLiteral("-P"), password, QStringLiteral("-d"), m_root.path(), QStringLiteral("-w")});
    if (!m_process.waitForStarted(start_limit_ms)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(python, m_process.errorString());
        return;
    }

    static const QRegularExpression listening(QStringLiteral("starting FTP server on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray log;
    const QDeadlineTimer deadline(start_limit_ms);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        log += m_process.readAll();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(log));
        if (match.hasMatch()) {
            m_port = static_cast<quint16>(match.captured(1).toUInt());
            return;
        }
    }
    m_error = QStringLiteral("the FTP server did not start: ") + QString::fromUtf8(log);
}

ftp_test_server::~ftp_test_server()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ftp_test_server::make_directory(const QString &name) const
{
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

#include "ftp_client.h"

#include <QThread>

#include <curl/curl.h>

#include <mutex>
#include <vector>

ftp_client::ftp_client(QObject *parent)
    : QObject(parent)
{
    // Must happen once, before any worker thread uses the library.
    static std::once_flag library_ready;
    std::call_once(library_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ftp_client::~ftp_client()
{
    m_abort = true;
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

void ftp_client::connectToHost(const QString &host, quint16 port)
{
    enqueue({ftp_command::connect_to_host, host, QString(), port, nullptr});
}

void ftp_client::login(const QString &user, const QString &password)
{
    enqueue({ftp_command::log_in, user, password, 0, nullptr});
}

void ftp_client::cd(const QString &directory)
{
    enqueue({ftp_command::change_directory, directory, QString(), 0, nullptr});
}

void ftp_client::put(QIODevice *device, const QString &file)
{
    enqueue({ftp_command::put_file, file, QString(), 0, device});
}

void ftp_client::close()
{
    enqueue({ftp_command::close_connection, QString(), QString(), 0, nullptr});
}

void ftp_client::enqueue(ftp_command command)
{
    m_queue.push_back(std::move(command));
    if (m_running || m_start_scheduled)
        return;
    m_start_scheduled = true;
    QMetaObject::invokeMethod(this, &ftp_client::start_session, Qt::QueuedConnection);
}

void ftp_client::start_session()
{
    m_start_scheduled = false;
    if (m_running || m_queue.empty())
        return;
    const std::vector<ftp_command> commands(m_queue.begin(), m_queue.end());
    m_queue.clear();
    m_running = true;
    m_error_text.clear();
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }

    // Results come back as queued calls on this object, in the GUI thread;
    // the destructor waits for the worker, so `this` outlives it.
    m_worker = QThread::create([this, commands, state = m_state, limits = m_limits] {
        ftp_session session(m_curl, limits, m_abort, [this](qint64 done, qint64 total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { emit dataTransferProgress(done, total); }, Qt::QueuedConnection);
        });
        const ftp_outcome outcome = session.run(commands, state);
        QMetaObject::invokeMethod(
            this, [this, outcome] { finish_session(outcome); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

void ftp_client::finish_session(const ftp_outcome &outcome)
{
    m_running = false;
    m_state = outcome.state;
    if (outcome.failure != ftp_failure::none) {
        m_error_text = error_text(outcome);
        m_queue.clear();
        emit done(true);
        return;
    }
    if (!m_queue.empty()) {
        start_session();
        return;
    }
    emit done(false);
}

QString ftp_client::error_text(const ftp_outcome &outcome) const
{
    switch (outcome.failure) {
    case ftp_failure::none:
        break;
    case ftp_failure::bad_host:
        return tr("Connecting to host failed:\n%1").arg(tr("The host name is not valid."));
    case ftp_failure::bad_port:
        return tr("Connecting to host failed:\n%1").arg(tr("The port is not valid."));
    case ftp_failure::not_connected:
        return tr("Not connected");
    case ftp_failure::connecting:
        return tr("Connecting to host failed:\n%1").arg(outcome.detail);
    case ftp_failure::logging_in:
        return tr("Login failed:\n%1").arg(outcome.detail);
    case ftp_failure::changing_directory:
        return tr("Changing directory failed:\n%1").arg(outcome.detail);
    case ftp_failure::file_not_readable:
        return tr("Uploading file failed:\n%1").arg(tr("The local file cannot be read."));
    case ftp_failure::uploading:
        return tr("Uploading file failed:\n%1").arg(outcome.detail);
    case ftp_failure::timed_out:
        return tr("The server did not answer in time:\n%1").arg(outcome.detail);
    }
    return QString();
}

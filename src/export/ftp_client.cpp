/*
 * Runs queued FTP commands on a worker thread and reports back through signals on the object's own
 * thread. enqueue() collects commands and posts one start_session(), which hands the whole batch
 * to run_commands(). The worker's outcome returns as a queued call and leads to finish_session(),
 * to end_with() on failure, or to a pause until answer_certificate() is called. The queue, the
 * paused commands and the session state are changed only on the object's thread; the abort and
 * quit flags are atomic because the worker is given them while it runs. The lower part turns an
 * outcome into text for the user.
 */
#include "ftp_client.h"

#include <QMetaMethod>
#include <QThread>

#include <curl/curl.h>

#include <mutex>

ftp_client::ftp_client(QObject *parent)
    : QObject(parent)
{
    // Must happen once, before any worker thread uses the library.
    static std::once_flag library_ready;
    // The flag is static, so several clients in one program share a single initialization.
    std::call_once(library_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ftp_client::~ftp_client()
{
    // The flag is set before the wake, so a worker that wakes finds it set. The curl handle is
    // freed only after the wait, because the worker uses it until it ends. An outcome posted
    // meanwhile is dropped with this object, so done() is not emitted.
    m_quit = true;
    m_wakeup.wake();
    if (m_worker)
        m_worker->wait();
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

void ftp_client::put(QIODevice *device, const QString &file, ftp_put_mode mode)
{
    // Only the pointer is queued; the device must live until done().
    enqueue({ftp_command::put_file, file, QString(), 0, device, mode});
}

void ftp_client::close()
{
    enqueue({ftp_command::close_connection, QString(), QString(), 0, nullptr});
}

void ftp_client::abort()
{
    // There are three cases. During a run the outcome of the worker leads to done(true). With a
    // start posted or a certificate pending, there is no worker to report, so a cancelled outcome
    // is posted below. With neither, nothing is emitted at all.
    m_queue.clear();
    if (m_running) {
        // The worker ends at once and reports the cancel itself.
        m_abort = true;
        m_wakeup.wake();
        return;
    }
    if (m_paused.empty() && !m_start_scheduled)
        return;
    m_paused.clear();
    ftp_outcome cancelled;
    cancelled.failure = ftp_failure::cancelled;
    cancelled.state = m_state;
    // Posted rather than called, so that done(true) never reaches the caller from inside abort().
    // A start already posted finds the queue empty and returns.
    QMetaObject::invokeMethod(
        this, [this, cancelled] { end_with(cancelled); }, Qt::QueuedConnection);
}

void ftp_client::answer_certificate(bool trust)
{
    if (m_paused.empty())
        return;
    std::vector<ftp_command> commands;
    // The swap empties m_paused before anything else runs. If it still held commands, enqueue()
    // would not schedule a start for commands queued by a slot of done().
    commands.swap(m_paused);
    if (!trust) {
        end_with(m_paused_outcome);
        return;
    }
    // The same commands run again from their beginning, this time with the refused certificate's
    // key as the trusted one. The key stays for later runs until set_security() replaces it.
    m_security.trusted_key = m_paused_outcome.certificate.key_pin;
    run_commands(std::move(commands));
}

void ftp_client::enqueue(ftp_command command)
{
    m_queue.push_back(std::move(command));
    // The first of several calls in a row posts the start and the others only add to the queue, so
    // connect, login, cd, put and close run as one batch of five. Commands added during a run wait
    // for finish_session(); those added during a pause wait for the answer, and a refusal drops
    // them.
    if (m_running || m_start_scheduled || !m_paused.empty())
        return;
    m_start_scheduled = true;
    QMetaObject::invokeMethod(this, &ftp_client::start_session, Qt::QueuedConnection);
}

void ftp_client::start_session()
{
    m_start_scheduled = false;
    if (m_running || m_queue.empty() || !m_paused.empty())
        return;
    std::vector<ftp_command> commands(m_queue.begin(), m_queue.end());
    m_queue.clear();
    m_error_text.clear();
    m_failure = ftp_failure::none;
    // Clears the cancel of an earlier run, which would stop this one. A run resumed by
    // answer_certificate() does not pass here and needs no reset: a pause begins only with the
    // flag clear, and abort() does not set it while paused.
    m_abort = false;
    run_commands(std::move(commands));
}

void ftp_client::run_commands(std::vector<ftp_command> commands)
{
    m_running = true;
    if (m_worker) {
        // The last worker posts its outcome from inside its thread function, so it may still be
        // finishing when the next run starts. Waiting keeps two workers from sharing m_curl.
        m_worker->wait();
        m_worker.reset();
    }

    // The session gets these callbacks on the worker's side, so each one only posts its signal to
    // the object's thread.
    ftp_session::events on;
    on.progress = [this](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { emit dataTransferProgress(done, total); }, Qt::QueuedConnection);
    };
    on.plain_login = [this] {
        QMetaObject::invokeMethod(
            this, [this] { emit connection_unencrypted(); }, Qt::QueuedConnection);
    };
    on.encrypted_login = [this](const ftp_encrypted_login &login) {
        QMetaObject::invokeMethod(
            this, [this, login] { emit login_encrypted(login); }, Qt::QueuedConnection);
    };
    // Results come back as queued calls on this object, in the GUI thread;
    // the destructor waits for the worker, so `this` outlives it.
    m_worker.reset(QThread::create([this, commands = std::move(commands), state = m_state, limits = m_limits,
                                    security = m_security, on = std::move(on)] {
        // State, limits and security are copies made when the run was set up, so a setter called
        // meanwhile affects later runs only. The flags and the wakeup are the members themselves,
        // which lets abort() and the destructor reach a running session.
        ftp_session session(m_curl, limits, security, m_abort, m_quit, m_wakeup, on);
        ftp_outcome outcome = session.run(commands, state);
        QMetaObject::invokeMethod(
            this,
            [this, outcome = std::move(outcome), commands, state] {
                // A pause needs someone to answer it: with no slot connected the run ends with the
                // certificate error. An abort() that came after the worker had finished also skips
                // the pause, as its caller is waiting for done(true).
                if (outcome.failure == ftp_failure::untrusted_certificate && asks_about_certificates()
                    && !m_abort.load()) {
                    // Asked again from the start of the run, with the same state.
                    m_running = false;
                    m_state = state;
                    // Stored before the signal, because a slot may call answer_certificate()
                    // directly from it.
                    m_paused = commands;
                    m_paused_outcome = outcome;
                    emit certificate_unverified(outcome.certificate, outcome.certificate_changed);
                    return;
                }
                finish_session(outcome);
            },
            Qt::QueuedConnection);
    }));
    m_worker->start();
}

void ftp_client::finish_session(const ftp_outcome &outcome)
{
    // Must come before start_session(), which returns at once while m_running is set.
    m_running = false;
    m_state = outcome.state;
    if (outcome.failure != ftp_failure::none) {
        end_with(outcome);
        return;
    }
    // Commands added during the run go on with the state it left, and done(false) is held back
    // until the queue is empty. One done() can therefore cover several batches.
    if (!m_queue.empty()) {
        start_session();
        return;
    }
    emit done(false);
}

void ftp_client::end_with(const ftp_outcome &outcome)
{
    m_running = false;
    m_state = outcome.state;
    // Whatever the session reported, the next run starts as not connected.
    m_state.connected = false;
    m_failure = outcome.failure;
    m_error_text = error_text(outcome);
    const QString held = held_text(outcome);
    if (!held.isEmpty())
        m_error_text += QLatin1Char('\n') + held;
    // The queue is emptied and the error stored before the signal, so a slot can read
    // errorString() and queue new commands that are not lost.
    m_queue.clear();
    emit done(true);
}

bool ftp_client::asks_about_certificates() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ftp_client::certificate_unverified));
}

QString ftp_client::error_text(const ftp_outcome &outcome) const
{
    // There is no default case: a failure without a case here gives an empty text, although
    // done(true) is still emitted.
    switch (outcome.failure) {
    case ftp_failure::none:
        break;
    case ftp_failure::bad_host:
        return tr("Connecting to host failed:\n%1").arg(tr("The host name is not valid."));
    case ftp_failure::bad_port:
        return tr("Connecting to host failed:\n%1").arg(tr("The port is not valid."));
    case ftp_failure::not_connected:
        return tr("Not connected");
    // These share a heading; reason_text() tells the last two apart by the failure and the first
    // by the curl code.
    case ftp_failure::connecting:
    case ftp_failure::untrusted_certificate:
    case ftp_failure::encryption_refused:
        return tr("Connecting to host failed:\n%1").arg(reason_text(outcome));
    case ftp_failure::logging_in:
        return tr("Login failed:\n%1").arg(reason_text(outcome));
    case ftp_failure::changing_directory:
        return tr("Changing directory failed:\n%1").arg(reason_text(outcome));
    case ftp_failure::file_not_readable:
        return tr("Uploading file failed:\n%1").arg(tr("The local file cannot be read."));
    case ftp_failure::uploading:
        return tr("Uploading file failed:\n%1").arg(reason_text(outcome));
    case ftp_failure::timed_out:
        return tr("The server did not answer in time:\n%1").arg(reason_text(outcome));
    case ftp_failure::renaming_refused:
        return tr("The server does not let files be renamed, so the new page cannot take the place of the old "
                  "one in one step.");
    case ftp_failure::replacing_refused:
        return tr("Uploading file failed:\n%1")
            .arg(tr("The server took the new file but refused to put it in place of the old one."));
    case ftp_failure::cancelled:
        return tr("The upload was cancelled.");
    }
    return QString();
}

// Said after every failure once the file began to reach the server.
QString ftp_client::held_text(const ftp_outcome &outcome) const
{
    switch (outcome.held) {
    case ftp_page_held::untouched:
    case ftp_page_held::new_page:
        break;
    case ftp_page_held::old_page:
        // After a cancel the old page is still there as expected, so nothing is added to the
        // message.
        if (outcome.failure != ftp_failure::cancelled)
            return tr("The server still holds the old page, unchanged.");
        break;
    case ftp_page_held::no_page:
        // With a name in old_kept_as, both pages are on the server under other names and the user
        // is told which. Without one, the page was being overwritten in place and is incomplete.
        if (!outcome.old_kept_as.isEmpty())
            return tr("The server holds no page under its name now: the old page is kept on it as %1, and the "
                      "new one as %2.")
                .arg(outcome.old_kept_as, outcome.new_kept_as);
        return tr("The server holds no whole page now: the page written in place of the old one was cut "
                  "short. Upload again.");
    }
    return QString();
}

// Our own words for what the library reports; its text is kept only for
// results an upload is not expected to meet.
QString ftp_client::reason_text(const ftp_outcome &outcome) const
{
    // These two failures are decided before the curl code is looked at, since only they can say
    // that the password was not sent.
    if (outcome.failure == ftp_failure::encryption_refused)
        return tr("This server encrypted the connection before and now refuses to. It may not be your "
                  "server: the password was not sent.");
    if (outcome.failure == ftp_failure::untrusted_certificate) {
        return outcome.certificate_changed
            ? tr("The server's certificate is not the one you trusted before. It may not be your server: "
                 "the password was not sent.")
            : tr("The server's certificate cannot be verified, and it was not trusted. The password was "
                 "not sent.");
    }
    // The result is the second half of a message: changing_directory with
    // CURLE_REMOTE_ACCESS_DENIED reads "Changing directory failed:" and then that the directory
    // does not exist or may not be opened.
    switch (static_cast<CURLcode>(outcome.code)) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return tr("The host name cannot be found.");
    case CURLE_COULDNT_CONNECT:
        return tr("The server cannot be reached or refused the connection.");
    case CURLE_OPERATION_TIMEDOUT:
        return tr("The server stayed silent for too long.");
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_PASS_REPLY:
        return tr("The server refused the login or the password.");
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return tr("The directory does not exist on the server, or it may not be opened.");
    case CURLE_URL_MALFORMAT:
        return tr("The path holds characters that cannot be sent to the server.");
    case CURLE_UPLOAD_FAILED:
        return tr("The server refused to store the file.");
    case CURLE_QUOTE_ERROR:
        return tr("The server took the new file but refused to put it in place of the old one.");
    case CURLE_REMOTE_DISK_FULL:
        return tr("The server has no room left for the file.");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
        return tr("The server gave an answer that cannot be understood.");
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_COULDNT_SET_TYPE:
        return tr("The connection for the file could not be opened.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return tr("The connection to the server was lost.");
    case CURLE_READ_ERROR:
        return tr("The local file cannot be read.");
    case CURLE_SSL_CONNECT_ERROR:
        return tr("The encrypted connection could not be set up.");
    case CURLE_PEER_FAILED_VERIFICATION:
        return tr("The server's certificate cannot be verified.");
    case CURLE_USE_SSL_FAILED:
        return tr("The server refuses to encrypt the connection.");
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return tr("The server's certificate is not the one you trusted before.");
    case CURLE_ABORTED_BY_CALLBACK:
        return tr("The upload was cancelled.");
    default:
        return tr("The network library reports: %1").arg(outcome.detail);
    }
}

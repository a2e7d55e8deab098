#include "ftp_transfer.h"

#include <QByteArrayView>

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace {

// The libcurl list of `commands`, freed with curl_slist_free_all.
curl_slist *command_list(const QList<QByteArray> &commands)
{
    curl_slist *list = nullptr;
    for (const QByteArray &command : commands)
        list = curl_slist_append(list, command.constData());
    return list;
}

// The send buffer of every connection. The kernel would otherwise queue
// megabytes for a slow server: the bar would count bytes the server has
// not taken, and they would still reach it after a cancel.
constexpr int send_buffer_bytes = 32 * 1024;

// The slowest a server is thought to read. Once the whole file is handed
// over, the network may still hold all of it for the server to read; the
// wait for its final answer allows it that long on top of the limit.
constexpr qint64 slowest_bytes_per_second = 8 * 1024;

qint64 now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The final line of a reply: three digits and a space; its code, else 0.
int final_reply_code(QByteArrayView line)
{
    if (line.size() < 4 || line.at(3) != ' ')
        return 0;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        if (line.at(i) < '0' || line.at(i) > '9')
            return 0;
        code = code * 10 + (line.at(i) - '0');
    }
    return code;
}

// A pin no key can have: it makes the library stop right after the TLS
// handshake, before any command, with the certificate in hand.
const char *const no_key_pin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

} // namespace

void ftp_wakeup::wake()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_waiting)
        curl_multi_wakeup(m_waiting);
}

void ftp_wakeup::attach(CURLM *waiting)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_waiting = waiting;
}

struct ftp_callbacks
{
    static bool stop_requested(const ftp_transfer &transfer)
    {
        return transfer.m_hooks.stop_requested && transfer.m_hooks.stop_requested();
    }

    static size_t read(char *buffer, size_t size, size_t count, void *user)
    {
        auto *transfer = static_cast<ftp_transfer *>(user);
        const qint64 got = transfer->m_device->read(buffer, static_cast<qint64>(size * count));
        return got < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(got);
    }

    static int progress(void *user, curl_off_t, curl_off_t, curl_off_t total, curl_off_t done)
    {
        auto *transfer = static_cast<ftp_transfer *>(user);
        if (stop_requested(*transfer))
            return 1; // ends the transfer with an error
        // A command left without an answer for too long. libcurl's own
        // limit on answers is set long enough for the final answer of an
        // upload (run()); the other answers are held to the limit here.
        const qint64 now = now_ms();
        const qint64 limit_ms = qint64(transfer->m_limits.stall_seconds) * 1000;
        const qint64 asked = transfer->m_asked_at;
        if (asked != 0 && now - asked > limit_ms) {
            transfer->m_silent = true;
            return 1;
        }
        // A file the server stopped taking. libcurl's own low speed check
        // averages over the last seconds and says it only seconds later.
        if (done != transfer->m_taken_bytes || transfer->m_taken_at == 0) {
            transfer->m_taken_bytes = done;
            transfer->m_taken_at = now;
        } else if (total > 0 && done < total && now - transfer->m_taken_at > limit_ms) {
            transfer->m_silent = true;
            return 1;
        }
        if (transfer->m_device && transfer->m_hooks.progress && total > 0
            && (done != transfer->m_last_done || total != transfer->m_last_total)) {
            transfer->m_last_done = done;
            transfer->m_last_total = total;
            transfer->m_hooks.progress(done, total);
        }
        return 0;
    }

    // Follows the commands and replies to know whether the login goes out
    // encrypted. Only the first word of a command is looked at: the PASS
    // line holds the password and is neither kept nor compared.
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *user)
    {
        auto *transfer = static_cast<ftp_transfer *>(user);
        const QByteArrayView line(data, static_cast<qsizetype>(size));
        if (type == CURLINFO_HEADER_OUT) {
            const bool asks_for_tls = line.startsWith("AUTH ");
            if (line.startsWith("USER ") && transfer->m_hooks.login_going_out)
                transfer->m_hooks.login_going_out();
            if (line.startsWith("STOR "))
                transfer->m_store_sent = true;
            transfer->m_asked_at = now_ms();
            transfer->m_waiting_for_tls_answer = asks_for_tls;
            const bool password = line.startsWith("PASS ");
            transfer->m_exchanges.append({password ? QByteArray("PASS") : line.trimmed().toByteArray(), 0});
        } else if (type == CURLINFO_HEADER_IN) {
            transfer->m_heard = true;
            transfer->m_taken_at = now_ms(); // a sign of life as well
            transfer->m_ever_heard = true;
            transfer->m_asked_at = 0;
            if (transfer->m_waiting_for_tls_answer && line.startsWith("234"))
                transfer->m_encrypted = true;
            transfer->m_waiting_for_tls_answer = false;
            // Commands go one at a time: a reply answers the last one.
            const int code = final_reply_code(line);
            if (code != 0 && !transfer->m_exchanges.isEmpty() && transfer->m_exchanges.last().second == 0)
                transfer->m_exchanges.last().second = code;
        }
        return 0;
    }

    static int socket_options(void *, curl_socket_t socket, curlsocktype)
    {
        const int size = send_buffer_bytes;
        ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
        return CURL_SOCKOPT_OK;
    }

    static int close_socket(void *user, curl_socket_t socket)
    {
        const auto *transfer = static_cast<const ftp_transfer *>(user);
        if (stop_requested(*transfer)) {
            // A reset: the kernel drops what is still queued instead of
            // handing it to the server after the cancel.
            const linger reset {1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        }
        return ::close(socket);
    }
};

ftp_transfer::ftp_transfer(CURL *&connection, ftp_wakeup &wakeup, hooks on)
    : m_curl(connection)
    , m_wakeup(wakeup)
    , m_hooks(std::move(on))
{ }

void ftp_transfer::start_file()
{
    m_last_done = m_last_total = -1;
    m_store_sent = false;
}

int ftp_transfer::run(const ftp_attempt &attempt, QString &detail)
{
    if (!m_curl)
        m_curl = curl_easy_init();
    CURL *curl = m_curl;
    curl_easy_reset(curl);
    m_limits = attempt.limits;
    m_device = attempt.file;

    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, attempt.url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(curl, CURLOPT_USERNAME, attempt.user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, attempt.password.constData());
    // One CWD to the whole directory, then the file name alone.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_limits.connect_seconds));
    // The answer to the end of an upload comes once the server has read all
    // of it, at its own pace; the others are held to the limit by the
    // progress function.
    const qint64 file_size = m_device && !m_device->isSequential() ? m_device->size() - attempt.file_start : 0;
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(m_limits.stall_seconds + file_size / slowest_bytes_per_second));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.stall_seconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ftp_callbacks::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // The debug function sees the commands only when verbose; nothing is printed.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &ftp_callbacks::debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &ftp_callbacks::socket_options);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &ftp_callbacks::close_socket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
    curl_slist *before = command_list(attempt.before);
    curl_slist *after = command_list(attempt.after);
    curl_easy_setopt(curl, CURLOPT_QUOTE, before);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after);

    switch (attempt.check) {
    case ftp_tls_check::verified:
        // TLS when the server offers it, so the password does not travel in
        // the clear; plain FTP with servers that never offered it, but not
        // with one that encrypted before.
        curl_easy_setopt(curl, CURLOPT_USE_SSL,
                         static_cast<long>(attempt.tls_required ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        break;
    case ftp_tls_check::pinned:
    case ftp_tls_check::look_only:
        // The user's trust replaces the certificate authorities; the name in
        // a home server's certificate rarely matches, the key is what counts.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(curl, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY,
                         attempt.check == ftp_tls_check::pinned ? attempt.pinned_key.constData() : no_key_pin);
        break;
    }

    if (m_device && attempt.check != ftp_tls_check::look_only) {
        if (!m_device->isSequential())
            m_device->seek(attempt.file_start); // an attempt again from the start
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ftp_callbacks::read);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        if (!m_device->isSequential())
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                             static_cast<curl_off_t>(m_device->size() - m_device->pos()));
    } else {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L); // log in and change directory only
    }

    m_encrypted = attempt.implicit_tls;
    m_attempt_implicit = attempt.implicit_tls;
    m_heard = false;
    m_exchanges.clear();
    m_taken_at = 0;
    m_taken_bytes = -1;
    m_asked_at = 0;
    m_silent = false;
    m_waiting_for_tls_answer = false;
    m_first_word_by = attempt.first_word_seconds >= 0 ? now_ms() + qint64(attempt.first_word_seconds) * 1000 : 0;
    CURLcode code = static_cast<CURLcode>(run_until_done());
    m_first_word_by = 0;
    if ((code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_OPERATION_TIMEDOUT) && m_silent)
        code = CURLE_OPERATION_TIMEDOUT;
    curl_off_t connect_time = 0;
    m_connected = curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_time) == CURLE_OK && connect_time > 0;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(before);
    curl_slist_free_all(after);
    m_device = nullptr;
    if (code != CURLE_OK)
        detail = QString::fromUtf8(error_buffer[0] ? error_buffer : curl_easy_strerror(code)).trimmed();
    return code;
}

// curl_easy_perform, but on a multi handle the client can wake, so that a
// cancel does not wait for the next time the library looks at the progress.
int ftp_transfer::run_until_done()
{
    CURLM *multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, m_curl);
    m_wakeup.attach(multi);

    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    while (!ftp_callbacks::stop_requested(*this)) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0) {
            int left = 0;
            result = CURLE_GOT_NOTHING;
            while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            }
            break;
        }
        if (m_first_word_by != 0 && !m_heard && now_ms() > m_first_word_by) {
            m_silent = true;
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, m_first_word_by != 0 ? 100 : 1000, nullptr);
    }

    m_wakeup.attach(nullptr);
    // Removing a transfer that did not end drops its connection at once,
    // without waiting for the server to answer a QUIT; a stopped one resets
    // it (close_socket).
    curl_multi_remove_handle(multi, m_curl);
    curl_multi_cleanup(multi);
    return result;
}

int ftp_transfer::reply_to(const QByteArray &command) const
{
    for (auto it = m_exchanges.crbegin(); it != m_exchanges.crend(); ++it) {
        if (it->first == command)
            return it->second;
    }
    return -1; // never sent
}

QString ftp_transfer::peer_address() const
{
    char *address = nullptr;
    if (!m_curl || curl_easy_getinfo(m_curl, CURLINFO_PRIMARY_IP, &address) != CURLE_OK || !address)
        return QString();
    return QString::fromLatin1(address);
}

server_certificate ftp_transfer::peer_certificate() const
{
    curl_certinfo *chain = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_CERTINFO, &chain) != CURLE_OK || !chain || chain->num_of_certs < 1)
        return server_certificate();
    // The server's own certificate comes first.
    QByteArray pem;
    QString subject;
    for (const curl_slist *field = chain->certinfo[0]; field; field = field->next) {
        const QByteArray text(field->data);
        if (text.startsWith("Cert:"))
            pem = text.mid(5);
        else if (text.startsWith("Subject:"))
            subject = QString::fromUtf8(text.mid(8)).trimmed();
    }
    return server_certificate::from_pem(pem, subject);
}

void ftp_transfer::close_connection()
{
    if (!m_curl)
        return;
    curl_easy_cleanup(m_curl);
    m_curl = nullptr;
}

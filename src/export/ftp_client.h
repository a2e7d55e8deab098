#pragma once

#include "export/ftp_session.h"

#include <QIODevice>
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>

class QThread;

// A small FTP client. Commands are queued and run in order once control is
// back in the event loop; the network work happens on a worker thread, so
// the window never waits for the server. The end of the queue is reported
// once by done(); the first failing command drops the ones after it.
//
// The connection is upgraded to TLS when the server offers it and stays in
// plain FTP otherwise. A server that does not accept the connection within
// 30 seconds, or lets a transfer or an answer stall for 30 seconds, ends
// the queue with an error.
class ftp_client : public QObject
{
    Q_OBJECT

public:
    explicit ftp_client(QObject *parent = nullptr);
    // Stops a transfer still running and waits for the worker to end.
    ~ftp_client() override;

    void connectToHost(const QString &host, quint16 port = 21);
    void login(const QString &user, const QString &password);
    void cd(const QString &directory);
    // Sends what `device` (open for reading) holds, in binary, as `file`:
    // a name in the current directory or an absolute path. The device must
    // stay untouched until done().
    void put(QIODevice *device, const QString &file);
    void close();

    // What went wrong, for the user; empty while nothing failed.
    QString errorString() const { return m_error_text; }

    // Applies to the commands that start afterwards.
    void set_limits(const ftp_limits &limits) { m_limits = limits; }

signals:
    void dataTransferProgress(qint64 done, qint64 total);
    void done(bool error);

private:
    void enqueue(ftp_command command);
    void start_session();
    void finish_session(const ftp_outcome &outcome);
    QString error_text(const ftp_outcome &outcome) const;

    std::deque<ftp_command> m_queue;
    ftp_session_state m_state;
    ftp_limits m_limits;
    CURL *m_curl = nullptr; // the connection, used by one worker at a time
    QThread *m_worker = nullptr;
    std::atomic_bool m_abort {false};
    bool m_running = false;
    bool m_start_scheduled = false;
    QString m_error_text;
};

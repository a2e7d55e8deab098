#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// SQLite's full integrity check of the database file, run on a thread of
// its own while the window goes on: it finds what the start's quicker check
// cannot, an index that lacks rows of its table. The pages are first copied,
// a few at a time, into a private temporary database, so that the check
// holds no lock on the catalogue while it reads every page: the program's
// own changes meanwhile wait for no reader, and the copy starts again after
// them. The check runs on connections of its own and calls nothing of the
// program's while SQLite works.
class full_check_beside : public QObject
{
    Q_OBJECT

public:
    explicit full_check_beside(QObject *parent = nullptr);
    // Stops a check still running and waits for its thread.
    ~full_check_beside() override;
    full_check_beside(const full_check_beside &) = delete;
    full_check_beside &operator=(const full_check_beside &) = delete;

    // Starts the check of the file at `path`; once per object.
    void start(const QString &path);
    bool running() const;
    // Stops a check still running, said nothing, and waits for its thread.
    void stop();

signals:
    // The check found broken pages, or rows an index lacks: SQLite's words.
    // A check that could not run (the file went, another program held it
    // too long) says nothing.
    void damaged(const QString &reason);
    void finished();

private:
    void run(const QString &path);

    std::atomic<bool> m_stop {false};
    std::unique_ptr<QThread> m_thread;
};

#pragma once

#include <QProcess>
#include <QString>

// Other programs at work on the database file, each a separate process with
// Debian's sqlite3 module of Python.

// Commits change after change into the titles table until it goes: each
// transaction deletes some titles all over the table and adds as many new
// ones, so the number of titles is the same after every commit.
//
//   busy_writer writer(database_path);
//   QVERIFY2(writer.writing(), qPrintable(writer.error()));
class busy_writer
{
public:
    explicit busy_writer(const QString &database_path);
    ~busy_writer();

    bool writing() const { return m_writing; }
    QString error() const { return m_error; }
    // Stops the process; the number of transactions it committed.
    int stop();

private:
    QProcess m_process;
    bool m_writing = false;
    QString m_error;
};

// A writer killed with SIGKILL in the middle of a transaction that rewrote
// every title: its changes reached the file and a hot journal is left beside
// it. Empty when that happened, else what went wrong.
QString kill_writer_midway(const QString &database_path);

#pragma once

#include "python_child.h"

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

    bool writing() const { return m_child.ready(); }
    QString error() const { return m_child.error(); }
    // Stops the process; the number of transactions it committed.
    int stop();

private:
    python_child m_child;
};

// A writer killed with SIGKILL in the middle of a transaction that rewrote
// every title: its changes reached the file and a hot journal is left beside
// it. Empty when that happened, else what went wrong.
QString kill_writer_midway(const QString &database_path);

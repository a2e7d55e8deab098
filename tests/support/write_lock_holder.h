#pragma once

#include "python_child.h"

#include <QString>

// Another program writing to the database: a separate process that holds
// SQLite's exclusive lock on the file from the moment it is built until it
// goes, so that every read of the file by the program under test waits and
// then fails as busy.
//
//   write_lock_holder writer(database_path);
//   QVERIFY2(writer.locked(), qPrintable(writer.error()));
//
// Given a time, the process lets the lock go by itself once that time has
// passed since it took it, whatever the program under test is doing then.
class write_lock_holder
{
public:
    explicit write_lock_holder(const QString &database_path, int release_after_ms = 0);

    bool locked() const { return m_child.ready(); }
    QString error() const { return m_child.error(); }
    // Ends the transaction and the process; the file is free afterwards.
    void release() { m_child.finish(); }

private:
    python_child m_child;
};

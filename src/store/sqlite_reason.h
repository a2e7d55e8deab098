#pragma once

#include <QCoreApplication>
#include <QString>

class QSqlError;

// Why SQLite failed, for a message in the interface language. SQLite's own
// words are English whatever the language, and the driver's, which the
// toolkit translates, would be glued to them: the reason is said in the
// program's words, and SQLite's text follows on a line of its own.
class sqlite_reason
{
    Q_DECLARE_TR_FUNCTIONS(sqlite_reason)

public:
    static QString text(const QSqlError &error);
};

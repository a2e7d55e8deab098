#pragma once

#include <QSqlError>

// SQLite's primary result codes that decide what a failure means, as the
// driver reports them.
namespace sqlite_code {

enum : int {
    error = 1,
    busy = 5,
    locked = 6,
    corrupt = 11,
    full = 13,
    toobig = 18,
    constraint = 19,
    mismatch = 20,
    range = 25,
    notadb = 26,
};

// Extended codes keep the primary one in their low byte.
inline int primary(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

// Another connection holds the file: nothing is wrong with it.
inline bool is_busy(const QSqlError &error)
{
    const int code = primary(error);
    return code == busy || code == locked;
}

} // namespace sqlite_code

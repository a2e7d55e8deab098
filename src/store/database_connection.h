#pragma once

#include "store/file_identity.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>

struct sqlite3;

// The program's one connection to its catalogue, and the SQLite handle
// under it. It is made and dropped by the store's requests (sql_functions);
// every other part of the store that works on the catalogue's own
// connection (the list's reads, the conversion, the start's look at the
// file) asks it, never the toolkit's registry.
class database_connection
{
public:
    // `options` as the driver takes them (QSQLITE_OPEN_READONLY ...).
    database_connection(const QString &path, const QString &options);
    ~database_connection();
    database_connection(const database_connection &) = delete;
    database_connection &operator=(const database_connection &) = delete;

    // The connection of the program's store while it lives, else null.
    static database_connection *current();

    QSqlDatabase database() const;
    // SQLite's own handle, for what the driver cannot do fast enough; null
    // while the connection is closed.
    sqlite3 *handle() const;
    QString path() const;
    bool is_open() const;
    bool open();
    void close();
    QSqlError last_error() const;

    // The one look at the file that a request takes before it runs: the
    // same file as the open connection's, or another one in its place.
    file_identity look_at_file() const { return file_identity::of(path()); }

    // A read on this connection failed outside the requests (the list's
    // own reads): the store hears of it, and says it when the file is
    // damaged.
    using failure_report = std::function<void(const QSqlError &error)>;
    void set_failure_report(failure_report report) { m_report = std::move(report); }
    void read_failed(const QSqlError &error) const
    {
        if (m_report)
            m_report(error);
    }

private:
    QString m_name;
    failure_report m_report;
};

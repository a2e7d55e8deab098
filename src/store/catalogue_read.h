#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <memory>

struct statistics;

// The whole catalogue as it was at one moment, for a reader that lets the
// window run while it reads (an export, the page of an upload). It reads on
// a connection of its own, read-only, inside one read transaction: the
// window's requests meanwhile (a tooltip, a screen reader's question) use
// the shared query and connection and never touch these rows, and the
// counts and the titles come from the same state of the file.
class catalogue_read
{
public:
    explicit catalogue_read(const QString &database_path);
    ~catalogue_read();
    catalogue_read(const catalogue_read &) = delete;
    catalogue_read &operator=(const catalogue_read &) = delete;

    // The five counts of the statistics line; false when they could not be read.
    bool read_counts(statistics &counts);
    // The full list in its order (the columns of select_all_titles); then
    // next_title() until it returns false, and failed() tells the end from
    // an error.
    bool select_titles();
    bool next_title() { return m_rows && m_rows->next(); }
    QVariant value(int column) const { return m_rows->value(column); }
    bool failed() const { return m_rows && m_rows->lastError().isValid(); }

    // Why the last step failed.
    QString error_text() const;

private:
    bool begin();
    bool count(const QString &statement, QString &target);

    QString m_connection_name;
    std::unique_ptr<QSqlQuery> m_rows;
    QSqlError m_error;
    bool m_in_transaction = false;
};

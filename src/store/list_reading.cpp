#include "list_reading.h"

#include "store/database_connection.h"
#include "store/sql_functions.h"
#include "store/title_search_index.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The Ids go in as one bound text, a JSON array of numbers, whatever their
// count: one prepared form serves every page.
QString id_array(const std::vector<qlonglong> &ids)
{
    QString text = QStringLiteral("[");
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(ids[i]);
    }
    return text + QLatin1Char(']');
}

QSqlError &failure()
{
    static QSqlError error;
    return error;
}

// A failed read keeps its reason for the caller, which may have to say it.
bool failed(const QSqlQuery &query)
{
    failure() = query.lastError();
    if (const database_connection *connection = database_connection::current())
        connection->read_failed(failure());
    return false;
}

QSqlDatabase open_connection()
{
    if (sql_functions::held_against_events(QStringLiteral("reading the list")))
        return QSqlDatabase();
    const database_connection *connection = database_connection::current();
    return connection ? connection->database() : QSqlDatabase();
}

bool run(const QString &statement, const std::vector<qlonglong> &ids, const std::function<void(QSqlQuery &)> &each)
{
    if (ids.empty())
        return true;
    const QSqlDatabase database = open_connection();
    if (!database.isOpen())
        return false;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return failed(query);
    query.bindValue(0, id_array(ids));
    if (!query.exec())
        return failed(query);
    while (query.next())
        each(query);
    return !query.lastError().isValid() || failed(query);
}

} // namespace

namespace list_reading {

QSqlError last_error()
{
    return failure();
}

bool read_rows(const std::vector<qlonglong> &ids, const std::function<void(const QSqlQuery &row)> &each)
{
    return run(
        QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,Id,sort_title "
                       "FROM films WHERE Id IN (SELECT value FROM json_each(?));"),
        ids, [&each](QSqlQuery &query) { each(query); });
}

bool read_sort_keys(const std::vector<qlonglong> &ids,
                    const std::function<void(qlonglong id, const QVariant &key)> &each)
{
    return run(QStringLiteral("SELECT Id,sort_title FROM films WHERE Id IN (SELECT value FROM json_each(?));"), ids,
               [&each](QSqlQuery &query) { each(query.value(0).toLongLong(), query.value(1)); });
}

bool read_order_part(order_position &after, int rows,
                     const std::function<void(qlonglong id, unsigned char groups)> &each, int &read)
{
    read = 0;
    const QSqlDatabase database = open_connection();
    if (!database.isOpen())
        return false;
    const QString columns
        = QStringLiteral("SELECT Id,") + title_group::expression() + QStringLiteral(",sort_title FROM films ");
    const QString order = QStringLiteral(" ORDER BY sort_title COLLATE NOCASE, Id LIMIT ?;");
    // Each form starts in the index where the last part stopped: the NULL
    // keys, in Id order, come before every other key. A key equal to the
    // last one is read again only for its few titles of larger Ids.
    const bool after_null = after.started && after.key.isNull();
    QSqlQuery query(database);
    query.setForwardOnly(true);
    const auto step = [&](const QString &where, const QVariantList &values, int limit) {
        if (!query.prepare(columns + where + order))
            return failed(query);
        for (const QVariant &value : values)
            query.addBindValue(value);
        query.addBindValue(limit);
        if (!query.exec())
            return failed(query);
        int stepped = 0;
        while (query.next()) {
            after.started = true;
            after.id = query.value(0).toLongLong();
            // Only a part read to its limit goes on after its last key: a
            // text made for every title would cost as much as the rest.
            if (++stepped == limit)
                after.key = query.value(2);
            each(after.id, static_cast<unsigned char>(query.value(1).toInt()));
            ++read;
        }
        return !query.lastError().isValid() || failed(query);
    };
    if (!after.started)
        return step(QString(), {}, rows);
    if (after_null) {
        if (!step(QStringLiteral("WHERE sort_title IS NULL AND Id > ?"), {after.id}, rows))
            return false;
        if (read == rows)
            return true;
        return step(QStringLiteral("WHERE sort_title IS NOT NULL"), {}, rows - read);
    }
    return step(QStringLiteral("WHERE sort_title COLLATE NOCASE >= ? AND (sort_title COLLATE NOCASE > ? OR Id > ?)"),
                {after.key, after.key, after.id}, rows);
}

qlonglong highest_id()
{
    const QSqlDatabase database = open_connection();
    if (!database.isOpen())
        return 0;
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("SELECT max(Id) FROM films;")) || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

bool search_index_serves(const QString &text)
{
    return !title_search_index::match_text(text).isEmpty() && title_search_index::in_place(open_connection());
}

bool search_part(search_position &after, const QString &text, int titles, std::vector<qlonglong> &found)
{
    const QSqlDatabase database = open_connection();
    if (!database.isOpen())
        return false;
    // A title without a text holds nothing; the others are read from the
    // index of titles in their order, a slice of it at a time: first the
    // last title of the slice, then what the slice holds.
    QString where = QStringLiteral("WHERE title IS NOT NULL");
    QVariantList values;
    if (after.started) {
        where += QStringLiteral(" AND title COLLATE NOCASE >= ? AND (title COLLATE NOCASE > ? OR Id > ?)");
        values = {after.title, after.title, after.id};
    }
    const QString order = QStringLiteral(" ORDER BY title COLLATE NOCASE, Id");
    QSqlQuery query(database);
    query.setForwardOnly(true);
    const auto exec = [&query](const QString &statement, const QVariantList &bound) {
        if (!query.prepare(statement))
            return failed(query);
        for (const QVariant &value : bound)
            query.addBindValue(value);
        return query.exec() || failed(query);
    };
    if (!exec(QStringLiteral("SELECT title,Id FROM films ") + where + order + QStringLiteral(" LIMIT 1 OFFSET ?;"),
              values + QVariantList {std::max(0, titles - 1)}))
        return false;
    const bool last_slice = !query.next();
    if (query.lastError().isValid())
        return failed(query);
    search_position end;
    if (!last_slice) {
        end = {true, query.value(0), query.value(1).toLongLong(), false};
        where += QStringLiteral(" AND title COLLATE NOCASE <= ? AND (title COLLATE NOCASE < ? OR Id <= ?)");
        values << end.title << end.title << end.id;
    }
    if (!exec(QStringLiteral("SELECT Id FROM films ") + where + QStringLiteral(" AND title LIKE '%' || ? || '%'")
                  + order + QLatin1Char(';'),
              values + QVariantList {text}))
        return false;
    while (query.next())
        found.push_back(query.value(0).toLongLong());
    if (query.lastError().isValid())
        return failed(query);
    after = end;
    after.ended = last_slice;
    return true;
}

} // namespace list_reading

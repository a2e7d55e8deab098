#include "list_reading.h"

#include <QSqlDatabase>
#include <QSqlQuery>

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

bool run(const QString &statement, const std::vector<qlonglong> &ids, const std::function<void(QSqlQuery &)> &each)
{
    if (ids.empty())
        return true;
    const QSqlDatabase database = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!database.isOpen())
        return false;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return false;
    query.bindValue(0, id_array(ids));
    if (!query.exec())
        return false;
    while (query.next())
        each(query);
    return true;
}

} // namespace

namespace list_reading {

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

} // namespace list_reading

#include "readable_recovery.h"

#include "store/loan_log.h"
#include "store/sql_functions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <map>
#include <set>

namespace {

// Rows read from the damaged file at a time: a broken page costs the rows of
// its part, which are then read one by one.
constexpr qlonglong rows_per_part = 512;

// How long a write waits for a reader of the program to end.
constexpr int busy_wait_ms = 5000;

const char *const title_columns = "Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,sort_title";
constexpr int title_column_count = 9;
constexpr int title_of_row = 2;

using row = QList<QVariant>;

// The restored catalogue, with the damaged file beside it as `damaged`, read
// only: a journal the damaged run left is never rolled into it.
class recovery_connection
{
public:
    recovery_connection(const QString &restored, const QString &damaged)
    {
        const QByteArray name = QFile::encodeName(restored);
        if (sqlite3_open_v2(name.constData(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
            return;
        // The program's own connection may be reading at the same moment.
        sqlite3_busy_timeout(m_handle, busy_wait_ms);
        const QByteArray uri
            = QUrl::fromLocalFile(QFileInfo(damaged).absoluteFilePath()).toEncoded() + QByteArrayLiteral("?mode=ro");
        m_open = run("ATTACH ?1 AS damaged;", {QString::fromUtf8(uri)});
    }
    ~recovery_connection() { sqlite3_close_v2(m_handle); }
    recovery_connection(const recovery_connection &) = delete;
    recovery_connection &operator=(const recovery_connection &) = delete;

    bool is_open() const { return m_open; }

    // The rows of a statement, or false when reading them failed: then
    // none are given, since a part read up to a broken page is no whole part.
    bool rows(const QString &statement, const row &values, QList<row> &result) const
    {
        sqlite3_stmt *query = nullptr;
        const QByteArray text = statement.toUtf8();
        if (sqlite3_prepare_v2(m_handle, text.constData(), -1, &query, nullptr) != SQLITE_OK)
            return false;
        for (int i = 0; i < values.size(); ++i)
            bind(query, i + 1, values.at(i));
        QList<row> read;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(query)) == SQLITE_ROW) {
            row line;
            for (int column = 0; column < sqlite3_column_count(query); ++column)
                line << value(query, column);
            read << line;
        }
        sqlite3_finalize(query);
        if (step != SQLITE_DONE)
            return false;
        result << read;
        return true;
    }

    bool run(const QString &statement, const row &values = {}) const
    {
        QList<row> ignored;
        return rows(statement, values, ignored);
    }

    // The first column of the only row, or an invalid value.
    QVariant single(const QString &statement, const row &values = {}) const
    {
        QList<row> result;
        if (!rows(statement, values, result) || result.isEmpty() || result.first().isEmpty())
            return QVariant();
        return result.first().first();
    }

private:
    static void bind(sqlite3_stmt *query, int position, const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(query, position);
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            sqlite3_bind_int64(query, position, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(query, position, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob(query, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(query, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }

    // Each value as SQLite stored it, so that rows compare as stored.
    static QVariant value(sqlite3_stmt *query, int column)
    {
        switch (sqlite3_column_type(query, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(query, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(query, column));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(query, column)),
                                       sqlite3_column_bytes(query, column)));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, column)),
                                              sqlite3_column_bytes(query, column)));
        default:
            return QVariant();
        }
    }

    sqlite3 *m_handle = nullptr;
    bool m_open = false;
};

// The rows of `statement` (whose ?1 and ?2 bound a range of rowids) from 1
// to `last`, a part at a time; a part that meets a broken page is read again
// row by row, and the rows that still fail are counted in `unreadable`.
QList<row> read_by_parts(const recovery_connection &db, const QString &statement, qlonglong last, int &unreadable)
{
    QList<row> result;
    for (qlonglong first = 1; first <= last; first += rows_per_part) {
        const qlonglong end = std::min(last, first + rows_per_part - 1);
        if (db.rows(statement, {first, end}, result))
            continue;
        for (qlonglong id = first; id <= end; ++id) {
            if (!db.rows(statement, {id, id}, result))
                ++unreadable;
        }
    }
    return result;
}

bool has_table(const recovery_connection &db, const char *schema, const QString &table)
{
    return db.single(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' AND name=?1;")
                         .arg(QLatin1String(schema)),
                     {table})
               .toLongLong()
        > 0;
}

QStringList columns_of(const recovery_connection &db, const char *schema, const QString &table)
{
    QList<row> rows;
    db.rows(QStringLiteral("SELECT name FROM %1.pragma_table_info(?1);").arg(QLatin1String(schema)), {table}, rows);
    QStringList names;
    for (const row &line : rows)
        names << line.value(0).toString();
    return names;
}

// A table of the damaged file the restored catalogue lacks (a backup made
// before its first use) is made as the damaged file has it, with its indexes.
bool ensure_table(const recovery_connection &db, const QString &table)
{
    if (has_table(db, "main", table))
        return true;
    QList<row> statements;
    if (!db.rows(QStringLiteral("SELECT sql FROM damaged.sqlite_master WHERE tbl_name=?1 AND sql IS NOT NULL "
                                "ORDER BY type='index';"),
                 {table}, statements))
        return false;
    for (const row &statement : statements) {
        if (!db.run(statement.value(0).toString()))
            return false;
    }
    return true;
}

// The last Id the damaged file gave or holds: either may lie on a broken
// page. Invalid when neither can be read: the file (emptied, cut short,
// overwritten) tells nothing of its titles.
QVariant last_title_id(const recovery_connection &db, recovered_parts &found)
{
    const QVariant given = db.single(QStringLiteral("SELECT seq FROM damaged.sqlite_sequence WHERE name='films';"));
    const QVariant held = db.single(QStringLiteral("SELECT coalesce(max(Id),0) FROM damaged.films;"));
    if (!held.isValid())
        found.unreadable_parts = given.isValid();
    if (!given.isValid() && !held.isValid())
        return QVariant();
    return std::max(given.toLongLong(), held.toLongLong());
}

// Titles the backup lacks, or holds otherwise than the damaged file: the
// damaged run added or changed them.
bool bring_back_titles(const recovery_connection &db, qlonglong last, recovered_parts &found)
{
    const QString columns = QString::fromLatin1(title_columns);
    QStringList read;
    QString same;
    for (const QString &column : columns.split(QLatin1Char(','))) {
        read << QStringLiteral("d.") + column;
        same += QStringLiteral(" AND m.%1 IS d.%1").arg(column);
    }
    const QString statement
        = QStringLiteral("SELECT %1,EXISTS (SELECT 1 FROM main.films m WHERE m.Id=d.Id) FROM damaged.films AS d "
                         "NOT INDEXED WHERE d.Id BETWEEN ?1 AND ?2 AND NOT EXISTS (SELECT 1 FROM main.films m "
                         "WHERE m.Id=d.Id%2);")
              .arg(read.join(QLatin1Char(',')), same);
    int unreadable = 0;
    const QList<row> rows = read_by_parts(db, statement, last, unreadable);
    if (unreadable > 0)
        found.unreadable_parts = true;
    const QString insert
        = QStringLiteral("INSERT INTO main.films (%1) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9);").arg(columns);
    const QString update = QStringLiteral("UPDATE main.films SET type=?2,title=?3,dvd_lent=?4,bluray_lent=?5,"
                                          "dvd_lent_to=?6,bluray_lent_to=?7,is_combo=?8,sort_title=?9 WHERE Id=?1;");
    for (const row &line : rows) {
        const bool present = line.value(title_column_count).toLongLong() != 0;
        if (!db.run(present ? update : insert, line.mid(0, title_column_count)))
            return false;
        (present ? found.changed : found.added) << line.value(title_of_row).toString();
    }
    return true;
}

// The loans of each title, as the damaged file and the restored catalogue
// hold them. A title's loans come back whole from the damaged file when
// they differ; where some rows of it could not be read, only a title that
// had none in the backup gets the ones that could.
bool bring_back_loans(const recovery_connection &db, recovered_parts &found)
{
    const QString table = loan_log::table;
    if (!has_table(db, "damaged", table))
        return true;
    // A backup that still has the loans table under its earlier name gets
    // it carried over by the program; a second one would stop that.
    if (!has_table(db, "main", table) && has_table(db, "main", QStringLiteral("loans")))
        return true;
    if (!ensure_table(db, table))
        return false;
    QStringList columns {QStringLiteral("film_id"),  QStringLiteral("title"),   QStringLiteral("disc"),
                         QStringLiteral("borrower"), QStringLiteral("lent_on"), QStringLiteral("returned_on")};
    const QString due = QStringLiteral("due_on");
    if (columns_of(db, "damaged", table).contains(due)) {
        if (!columns_of(db, "main", table).contains(due)
            && !db.run(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN due_on VARCHAR(10);").arg(table)))
            return false;
        columns << due;
    }
    const QString list = columns.join(QLatin1Char(','));
    const QVariant last = db.single(QStringLiteral("SELECT coalesce(max(rowid),0) FROM damaged.%1;").arg(table));
    if (!last.isValid()) {
        found.unreadable_parts = true;
        return true;
    }
    int unreadable = 0;
    const QList<row> damaged_rows = read_by_parts(
        db,
        QStringLiteral("SELECT %1 FROM damaged.%2 NOT INDEXED WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid;")
            .arg(list, table),
        last.toLongLong(), unreadable);
    if (unreadable > 0)
        found.unreadable_parts = true;
    QList<row> kept_rows;
    if (!db.rows(QStringLiteral("SELECT %1 FROM main.%2 ORDER BY rowid;").arg(list, table), {}, kept_rows))
        return false;
    std::map<qlonglong, QList<row>> damaged_loans;
    std::map<qlonglong, QList<row>> kept_loans;
    for (const row &line : damaged_rows)
        damaged_loans[line.value(0).toLongLong()] << line;
    for (const row &line : kept_rows)
        kept_loans[line.value(0).toLongLong()] << line;

    QString places = QStringLiteral("?1");
    for (int i = 2; i <= columns.size(); ++i)
        places += QStringLiteral(",?%1").arg(i);
    const QString insert = QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3);").arg(table, list, places);
    const QString remove = QStringLiteral("DELETE FROM main.%1 WHERE film_id=?1;").arg(table);
    for (const auto &[film, loans] : damaged_loans) {
        const auto kept = kept_loans.find(film);
        const bool had_none = kept == kept_loans.end();
        if (!had_none && (kept->second == loans || unreadable > 0))
            continue;
        // A loan of a title that did not come back stays in the damaged file;
        // so do those of a title the damaged run deleted, which the backup
        // brought back with its loans as they were.
        const QVariant title = db.single(QStringLiteral("SELECT title FROM main.films WHERE Id=?1;"), {film});
        if (!title.isValid()
            || !db.single(QStringLiteral("SELECT Id FROM damaged.films NOT INDEXED WHERE Id=?1;"), {film}).isValid())
            continue;
        if (!db.run(remove, {film}))
            return false;
        for (const row &loan : loans) {
            if (!db.run(insert, loan))
                return false;
        }
        found.loans_of << title.toString();
    }
    return true;
}

// The remembered names the damaged run added.
bool bring_back_borrowers(const recovery_connection &db, recovered_parts &found)
{
    const QString table = QStringLiteral("borrowers");
    if (!has_table(db, "damaged", table))
        return true;
    if (!ensure_table(db, table))
        return false;
    const QVariant last = db.single(QStringLiteral("SELECT coalesce(max(rowid),0) FROM damaged.borrowers;"));
    if (!last.isValid()) {
        found.unreadable_parts = true;
        return true;
    }
    int unreadable = 0;
    const QList<row> names = read_by_parts(
        db, QStringLiteral("SELECT names FROM damaged.borrowers NOT INDEXED WHERE rowid BETWEEN ?1 AND ?2;"),
        last.toLongLong(), unreadable);
    if (unreadable > 0)
        found.unreadable_parts = true;
    QList<row> kept;
    if (!db.rows(QStringLiteral("SELECT names FROM main.borrowers;"), {}, kept))
        return false;
    std::set<QString> known;
    for (const row &name : kept)
        known.insert(name.value(0).toString());
    for (const row &name : names) {
        const QString text = name.value(0).toString();
        if (name.value(0).isNull() || !known.insert(text).second)
            continue;
        if (!db.run(QStringLiteral("INSERT INTO main.borrowers (names) VALUES (?1);"), name))
            return false;
        found.borrowers << text;
    }
    return true;
}

// A list of titles short enough for a message box.
QString title_list(const QStringList &titles)
{
    constexpr int shown = 20;
    QString text = titles.mid(0, shown).join(QStringLiteral(", "));
    if (titles.size() > shown)
        text += QLatin1Char(' ') + sql_functions::tr("and %n more", nullptr, int(titles.size() - shown));
    return text;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

recovered_parts bring_back_readable(const QString &damaged, const QString &restored)
{
    recovered_parts found;
    const recovery_connection db(restored, damaged);
    if (!db.is_open())
        return found;
    const QVariant last = last_title_id(db, found);
    if (!last.isValid())
        return found;
    if (!db.run(QStringLiteral("BEGIN IMMEDIATE;")))
        return found;
    if (bring_back_titles(db, last.toLongLong(), found) && bring_back_loans(db, found)
        && bring_back_borrowers(db, found) && db.run(QStringLiteral("COMMIT;")))
        return found;
    db.run(QStringLiteral("ROLLBACK;"));
    // Nothing came back: all of it is only in the damaged file.
    recovered_parts none;
    none.unreadable_parts = true;
    return none;
}

QString recovered_text(const recovered_parts &found, const QString &aside)
{
    if (found.nothing_to_say())
        return QString();
    QStringList parts;
    if (!found.added.isEmpty())
        parts << sql_functions::tr("The backup copy lacked %n title(s) of the damaged file, read from it and "
                                   "put back in the catalogue:\n%1",
                                   nullptr, int(found.added.size()))
                     .arg(title_list(found.added));
    if (!found.changed.isEmpty())
        parts << sql_functions::tr("%n title(s) changed since the backup copy was made, read from the damaged "
                                   "file and put back as they were changed:\n%1",
                                   nullptr, int(found.changed.size()))
                     .arg(title_list(found.changed));
    if (!found.loans_of.isEmpty())
        parts << sql_functions::tr("The loans of %n title(s), with their dates, read from the damaged file and "
                                   "put back:\n%1",
                                   nullptr, int(found.loans_of.size()))
                     .arg(title_list(found.loans_of));
    if (!found.borrowers.isEmpty())
        parts << sql_functions::tr("%n remembered borrower name(s), read from the damaged file and put back:\n%1",
                                   nullptr, int(found.borrowers.size()))
                     .arg(title_list(found.borrowers));
    if (found.unreadable_parts)
        parts << sql_functions::tr("Parts of the damaged file could not be read: titles added or changed since "
                                   "the backup copy was made may be missing. They can only be in %1.")
                     .arg(native(aside));
    return parts.join(QLatin1Char('\n'));
}

/*
 * Turns an SQL error into a message: a translated sentence chosen by the primary result code, then
 * SQLite's own text in brackets on a second line.
 */
#include "sqlite_reason.h"

#include "store/sqlite_codes.h"

QString sqlite_reason::text(const QSqlError &error)
{
    QString words;
    switch (sqlite_code::primary(error)) {
    case sqlite_code::busy:
    case sqlite_code::locked:
        words = tr("Another program is writing to the database.");
        break;
    case sqlite_code::corrupt:
        words = tr("The database file is damaged.");
        break;
    case sqlite_code::notadb:
        words = tr("The file is not a database.");
        break;
    case sqlite_code::full:
        words = tr("The disk is full.");
        break;
    default:
        break;
    }
    const QString own = error.databaseText().trimmed();
    const QString sqlite = own.isEmpty() ? QString() : QStringLiteral("(SQLite: %1)").arg(own);
    // For a code without a sentence here SQLite's text stands alone, and error.text() is used when
    // that is empty too.
    if (words.isEmpty())
        return sqlite.isEmpty() ? error.text() : sqlite;
    return sqlite.isEmpty() ? words : words + QLatin1Char('\n') + sqlite;
}

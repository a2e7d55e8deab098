/*
 * Builds SQLite files from lists of statements, reads them back, and records what a start-up
 * progress window paints. Both build() and rows() hand a lambda to with_connection(), which owns
 * the connection from opening to removal; films_literals() and tables() are fixed queries on top
 * of rows(). Failed statements are reported through qWarning() and show in the result as false or
 * as an empty list. The event filter at the end shares nothing with the database half: it lives on
 * the application object and fills public members for a test to read.
 */
#include "old_database.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

namespace {

// One name serves both build() and rows(), so calls must not nest: adding a connection under a
// name in use replaces the one already there.
const QString connection_name = QStringLiteral("old_database_fixture");

// Runs `work` on a connection of its own, then closes and removes it.
template<typename Work> void with_connection(const QString &path, Work work)
{
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name);
        database.setDatabaseName(path);
        if (database.open())
            work(database);
        else
            qWarning() << "cannot open" << path << database.lastError().text();
        database.close();
    }
    // The inner scope has ended by now, so the QSqlDatabase handle is gone; removing a connection
    // while a handle still refers to it makes Qt warn that it is in use.
    QSqlDatabase::removeDatabase(connection_name);
}

} // namespace

namespace old_database {

const QString films_1_7 = QStringLiteral(
    "CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), title VARCHAR(100), "
    "dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), bluray_lent_to VARCHAR(20), is_combo INTEGER);");
const QString films_without_combo
    = QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), title VARCHAR(100), "
                     "dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), bluray_lent_to VARCHAR(20));");
const QString names_1_5 = QStringLiteral("CREATE TABLE emprunteurs ( noms VARCHAR(20) );");
const QString films_current
    = QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), title VARCHAR(100), "
                     "dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), bluray_lent_to VARCHAR(20), "
                     "is_combo INTEGER, sort_title VARCHAR(100));");
// These go after films_current in a statement list, as films_in_list_order needs its sort_title
// column. The triggers see just the rows written once they exist. The update trigger deletes by
// old.Id and inserts by new.Id, so changing an Id from 3 to 7 leaves no search row under 3.
const QStringList indexes_current = {
    QStringLiteral("CREATE INDEX films_by_title ON films(title);"),
    QStringLiteral("CREATE INDEX films_in_list_order ON films(sort_title COLLATE NOCASE,Id,type,dvd_lent,bluray_lent);"),
    QStringLiteral("CREATE INDEX films_by_title_nocase ON films(title COLLATE NOCASE);"),
    QStringLiteral("CREATE VIRTUAL TABLE films_title_search USING fts5(title, tokenize='trigram');"),
    QStringLiteral("CREATE TRIGGER films_title_search_insert AFTER INSERT ON films BEGIN INSERT OR REPLACE "
                   "INTO films_title_search(rowid,title) VALUES (new.Id,new.title); END;"),
    QStringLiteral("CREATE TRIGGER films_title_search_delete AFTER DELETE ON films BEGIN DELETE FROM "
                   "films_title_search WHERE rowid=old.Id; END;"),
    QStringLiteral("CREATE TRIGGER films_title_search_update AFTER UPDATE OF Id,title ON films BEGIN "
                   "DELETE FROM films_title_search WHERE rowid=old.Id; INSERT OR REPLACE INTO "
                   "films_title_search(rowid,title) VALUES (new.Id,new.title); END;"),
};

bool build(const QString &path, const QStringList &statements, const QString &insert, const QList<QVariantList> &rows)
{
    // Once false, the remaining statements and rows are skipped. The commit below still runs, so
    // what succeeded before the failure stays in the file.
    bool ok = true;
    with_connection(path, [&](QSqlDatabase &database) {
        database.transaction(); // large fixtures in one go
        QSqlQuery query(database);
        for (const QString &statement : statements) {
            if (ok && !query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                ok = false;
            }
        }
        for (const QVariantList &row : rows) {
            if (!ok)
                break;
            // Values are bound by position: a row needs one value for each placeholder, in the
            // same order. With no rows, `insert` is not looked at, which is why it may be left
            // out.
            query.prepare(insert);
            for (const QVariant &value : row)
                query.addBindValue(value);
            if (!query.exec()) {
                qWarning() << insert << row << query.lastError().text();
                ok = false;
            }
        }
        // Resets the last statement so that it is no longer active when the commit and the close
        // follow.
        query.finish();
        if (!database.commit()) {
            qWarning() << "cannot commit" << path << database.lastError().text();
            ok = false;
        }
    });
    return ok;
}

// An empty list can mean no rows, a failed statement or a file that did not open; a warning marks
// the last two.
QList<QVariantList> rows(const QString &path, const QString &statement)
{
    QList<QVariantList> result;
    with_connection(path, [&](QSqlDatabase &database) {
        QSqlQuery query(database);
        if (!query.exec(statement))
            qWarning() << statement << query.lastError().text();
        // After a failed exec() the query is not active, so next() returns false at once and no
        // row is added.
        while (query.next()) {
            QVariantList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << query.value(c);
            result << row;
        }
        query.finish();
    });
    return result;
}

QStringList films_literals(const QString &path)
{
    QStringList literals;
    // quote() turns a null into the text NULL; a bare null would make the whole || chain null. It
    // also keeps 0, '0' and '' apart. The table must have is_combo and sort_title, otherwise the
    // statement fails and the list is empty.
    const auto all
        = rows(path,
               QStringLiteral("SELECT quote(Id)||','||quote(type)||','||quote(title)||','||quote(dvd_lent)||','||"
                              "quote(bluray_lent)||','||quote(dvd_lent_to)||','||quote(bluray_lent_to)||','||"
                              "quote(is_combo)||','||quote(sort_title) FROM films ORDER BY Id;"));
    for (const QVariantList &row : all)
        literals << row.value(0).toString();
    return literals;
}

QStringList tables(const QString &path)
{
    QStringList names;
    // SQLite creates sqlite_sequence by itself for AUTOINCREMENT columns, so it is left out.
    // Sorting gives a fixed order to compare with: a file with films and emprunteurs yields
    // "emprunteurs", "films".
    const auto all = rows(path,
                          // The filter's letter index keeps its rows in tables of its own.
                          QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND name <> 'sqlite_sequence' AND name NOT LIKE 'films_title_search%' "
                                         "ORDER BY name;"));
    for (const QVariantList &row : all)
        names << row.value(0).toString();
    return names;
}

} // namespace old_database

namespace {
bool in_progress_window(const QWidget *widget)
{
    // Asks the top-level window, so a label or bar inside it matches as well as the window itself.
    return widget->window()->windowTitle() == QLatin1String("Database update");
}
} // namespace

progress_watch::progress_watch()
{
    // A filter on the application object sees the events of its widgets before they do, so no
    // pointer to the window is needed. The application must exist before this object is made.
    qApp->installEventFilter(this);
}

progress_watch::~progress_watch()
{
    qApp->removeEventFilter(this);
}

bool progress_watch::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !in_progress_window(widget))
        return false;
    // Child widgets get Show events too; isWindow() keeps them out of the count. Hiding the window
    // and showing it again counts twice.
    if (event->type() == QEvent::Show && widget->isWindow())
        ++shown;
    if (event->type() == QEvent::Paint) {
        // Adds an entry at each paint, so a repaint with unchanged text or value repeats the last
        // one.
        if (auto *label = qobject_cast<QLabel *>(widget))
            painted_labels << label->text();
        if (auto *bar = qobject_cast<QProgressBar *>(widget)) {
            painted_values << bar->value();
            if (bar->maximum() > 0) // a busy bar has no range
                maximum = bar->maximum();
        }
    }
    // False lets the event go on to its widget; true would swallow it and the window would not
    // paint.
    return false;
}

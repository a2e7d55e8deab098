// Damage in the catalogue's pages, met by the real program: a full check
// keeps a damaged file from replacing the good backup at Quit, and a list
// that meets broken pages says so instead of showing some of the titles.

#include "app/core/database_backup.h"
#include "app/start_stop.h"
#include "catalogue_fixture.h"
#include "common/constants.h"
#include "database_reading.h"
#include "export/catalogue_export.h"
#include "file_bytes.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "page_damage.h"
#include "store/borrower_functions.h"
#include "store/database_copy.h"
#include "store/snapshots.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/damage_watch.h"
#include "ui/display_menu.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QTranslator>

namespace {

// A catalogue of titles "Title 0000" on, stored in one statement after the
// program made the file.
void fill_numbered(const QString &path, int count)
{
    fill_catalogue(path, {});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("numbered"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery insert(db);
        QVERIFY(insert.prepare("INSERT INTO films (type,title,dvd_lent,bluray_lent,is_combo,sort_title) "
                               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                               "SELECT 'DVD', printf('Title %04d', i), '', '', 0, printf('TITLE %04d', i) FROM n;"));
        insert.addBindValue(count);
        QVERIFY(insert.exec());
        insert.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("numbered"));
}

QStringList listed_titles(const MainWindow &window)
{
    QStringList titles = listed_column(window, title_model::title_column);
    titles.removeAll(QString());
    return titles;
}

QStringList snapshot_paths(const test_folder &folder)
{
    QStringList paths;
    for (const snapshots::snapshot &file : snapshots::list(folder.database_path()))
        paths << file.path;
    return paths;
}

void set_modified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// The catalogue as a run of the program leaves it (with the indexes of its
// lists), and its backup.
void prepare_catalogue(const test_folder &folder, int titles)
{
    fill_numbered(folder.database_path(), titles);
    folder.write_settings({{"Conf/Lang", "en"}, {"Infos/Version", kino::app_version}});
    {
        MainWindow window(kino::lang_en, kino::app_version);
    }
    QVERIFY(backup_database_file(folder.database_path()));
}

// Titles "Title 0000" to "Title 0009" lent to Paul, written in the file.
void lend_first_titles(const QString &path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lending"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery update(db);
        QVERIFY(update.exec("UPDATE films SET dvd_lent = 1, dvd_lent_to = 'Paul' WHERE title < 'Title 0010';"));
        update.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lending"));
}

// The rows of the titles table that meet `condition`, read from the table
// itself.
int rows_of_table(const QString &path, const QString &condition = QStringLiteral("1"))
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("counting"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery count(db);
            if (count.exec(QStringLiteral("SELECT count(*) FROM films NOT INDEXED WHERE %1;").arg(condition))
                && count.next())
                rows = count.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("counting"));
    return rows;
}

// The damage a read meets: `broken` pages of an index or table (the middle
// leaf, or every leaf), or a key changed in place in the indexes of titles,
// which only SQLite's full check finds.
enum class damage { middle_leaf, every_leaf, changed_key };

void damage_file(const QString &path, damage how, const QString &broken)
{
    if (how == damage::changed_key) {
        QVERIFY(change_index_key(path, "Title 0005", "Title 000X") > 0);
        return;
    }
    const QList<int> leaves = leaf_pages_of(path, broken);
    QVERIFY(!leaves.isEmpty());
    if (how == damage::middle_leaf) {
        QVERIFY(break_page(path, leaves[leaves.size() / 2]));
        return;
    }
    for (int page : leaves)
        QVERIFY(break_page(path, page));
}

// The first row of a statement on a connection of the test's own, its
// columns joined by '|'; empty when there is none.
QString first_row(const QString &path, const QString &statement)
{
    QString text;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first_row"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next()) {
                QStringList columns;
                for (int column = 0; column < query.record().count(); ++column)
                    columns << query.value(column).toString();
                text = columns.join('|');
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first_row"));
    return text;
}

} // namespace

Q_DECLARE_METATYPE(damage)

class tst_damaged_catalogue : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { display_menu::set_order_parts(display_menu::first_order_titles, display_menu::order_part_titles); }
    void damaged_index_never_becomes_backup();
    void broken_list_page_shows_no_part_data();
    void broken_list_page_shows_no_part();
    void titles_since_backup_brought_back_data();
    void titles_since_backup_brought_back();
    void every_read_says_damage_data();
    void every_read_says_damage();
    void changes_since_backup_brought_back_data();
    void changes_since_backup_brought_back();
    void damaged_index_found_beside_window_data();
    void damaged_index_found_beside_window();
};

// An index page changed in place: quick_check finds nothing, SQLite's full
// check finds the row missing from the index. At Quit the damaged file
// never replaces the good backup, and the user is told.
void tst_damaged_catalogue::damaged_index_never_becomes_backup()
{
    test_folder folder;
    fill_numbered(folder.database_path(), 300);
    folder.write_settings({{"Conf/Lang", "en"}, {"Infos/Version", kino::app_version}});
    {
        MainWindow window(kino::lang_en, kino::app_version); // the indexes of the lists
        window.database()->run_query(request::insert_title, QStringLiteral("Zzzzzzzz"), kino::type_bluray);
    }
    QVERIFY(backup_database_file(folder.database_path()));
    const QByteArray good_backup = file_bytes(folder.file("/bdd.db.backup"));
    QVERIFY(change_index_key(folder.database_path(), "Zzzzzzzz", "Zzzzzzzy") > 0);
    QVERIFY(integrity_of(folder.database_path()).contains("missing from index"));
    QVERIFY(inspect_catalogue(folder.database_path()).is_catalogue()); // quick_check finds nothing

    QTranslator translator;
    start_stop starter;
    starter.start(translator);
    {
        MainWindow window(starter.language(), kino::app_version);
        window.database()->run_query(request::insert_title, QStringLiteral("Eraserhead"), kino::type_dvd);
        modal_answers answers;
        answers.accept();
        starter.stop(window);
        QCOMPARE(answers.answered(), 1);
        const QString said = answers.texts().first();
        QVERIFY2(said.startsWith(QStringLiteral("The database file %1 is damaged:\n").arg(folder.database_path())),
                 qPrintable(said));
        QVERIFY(said.contains("missing from index"));
        QVERIFY(said.contains(
            QStringLiteral("The backup copy %1 was not replaced by it").arg(folder.file("/bdd.db.backup"))));
    }
    QCOMPARE(file_bytes(folder.file("/bdd.db.backup")), good_backup);
    QCOMPARE(integrity_of(folder.file("/bdd.db.backup")), QStringLiteral("ok"));
    QCOMPARE(snapshot_paths(folder), QStringList());
    QVERIFY(titles_in(folder.database_path()).contains("Eraserhead"));
}

void tst_damaged_catalogue::broken_list_page_shows_no_part_data()
{
    QTest::addColumn<int>("first_part");
    QTest::addColumn<int>("part");
    QTest::newRow("read in parts") << 100 << 100;
    QTest::newRow("read in one part") << 100000 << 100000;
}

// A leaf page of the list's index broken by the disk, which left the file's
// size and time alone: the start does not read every page of a file
// unchanged since its checked backup, so the list meets the damage. It
// says so and shows none of the titles; the next start finds the damage,
// keeps the file aside and brings the backup back.
void tst_damaged_catalogue::broken_list_page_shows_no_part()
{
    QFETCH(int, first_part);
    QFETCH(int, part);

    test_folder folder;
    prepare_catalogue(folder, 2000);
    const QString database = folder.database_path();
    const QList<int> leaves = leaf_pages_of(database, "films_in_list_order");
    QVERIFY(leaves.size() > 4);
    QVERIFY(break_page(database, leaves[leaves.size() / 2]));
    set_modified(database, QFileInfo(folder.file("/bdd.db.backup")).lastModified().addSecs(-60));
    QVERIFY(unchanged_since_backup(database));
    display_menu::set_order_parts(first_part, part);
    {
        modal_answers answers;
        answers.accept();
        MainWindow window(kino::lang_en, kino::app_version);
        QTRY_COMPARE(answers.answered(), 1);
        const QString said = answers.texts().first();
        QVERIFY2(said.startsWith(QStringLiteral("The database file %1 is damaged:\n").arg(database)), qPrintable(said));
        QVERIFY(said.contains("Quit Kinoshelf and start it again"));
        QTRY_VERIFY(!window.list_model()->reading());
        QCOMPARE(listed_titles(window), QStringList());
        // Shown again: read again, none shown again, said once.
        QVERIFY(QMetaObject::invokeMethod(&window, "display_all"));
        QTRY_VERIFY(!window.list_model()->reading());
        QCOMPARE(listed_titles(window), QStringList());
        QCOMPARE(answers.answered(), 1);
    }
    QVERIFY(!unchanged_since_backup(database));

    display_menu::set_order_parts(display_menu::first_order_titles, display_menu::order_part_titles);
    {
        modal_answers answers;
        answers.accept().accept();
        MainWindow window(kino::lang_en, kino::app_version);
        QCOMPARE(answers.answered(), 2);
        QVERIFY2(
            answers.texts().first().startsWith(QStringLiteral("The database file %1 cannot be read:\n").arg(database)),
            qPrintable(answers.texts().first()));
        QTRY_VERIFY(!window.list_model()->reading());
        QCOMPARE(listed_titles(window).size(), 2000);
    }
    QCOMPARE(integrity_of(database), QStringLiteral("ok"));
    QCOMPARE(titles_in(database).size(), 2000);
    const QStringList aside = QDir(folder.path()).entryList({"bdd.db.damaged-*"}, QDir::Files);
    QVERIFY2(!aside.isEmpty(), qPrintable(QDir(folder.path()).entryList().join(',')));
}

void tst_damaged_catalogue::titles_since_backup_brought_back_data()
{
    QTest::addColumn<QString>("broken");
    QTest::newRow("a page of the list's index") << "films_in_list_order";
    QTest::newRow("the page of the newest titles") << "films";
}

// Titles added after the last backup, then a page of the file broken: the
// start sets the file aside and brings the backup back, which lacks them.
// Those the damaged file still holds readable come back, with their loans;
// what could not be read is said.
void tst_damaged_catalogue::titles_since_backup_brought_back()
{
    QFETCH(QString, broken);

    test_folder folder;
    prepare_catalogue(folder, 2000);
    const QString database = folder.database_path();
    QStringList added;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("adding"));
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QVERIFY(db.transaction());
        QSqlQuery insert(db);
        QVERIFY(insert.prepare("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,is_combo,sort_title) "
                               "VALUES ('DVD',?,1,'','Paul',0,?);"));
        for (int i = 0; i < 200; ++i) {
            added << QStringLiteral("New %1").arg(i, 3, 10, QLatin1Char('0'));
            insert.addBindValue(added.last());
            insert.addBindValue(added.last().toUpper());
            QVERIFY(insert.exec());
        }
        insert.finish();
        QVERIFY(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("adding"));
    const QList<int> leaves = leaf_pages_of(database, broken);
    QVERIFY(leaves.size() > 2);
    QVERIFY(break_page(database, broken == "films" ? leaves.last() : leaves[leaves.size() / 2]));
    const QByteArray damaged = file_bytes(database);

    QStringList texts;
    {
        modal_answers answers;
        answers.accept().accept().accept();
        MainWindow window(kino::lang_en, kino::app_version);
        QCOMPARE(answers.answered(), 3);
        texts = answers.texts();
    }
    QVERIFY2(texts[0].startsWith(QStringLiteral("The database file %1 cannot be read:\n").arg(database)),
             qPrintable(texts[0]));
    const QStringList aside = QDir(folder.path()).entryList({"bdd.db.damaged-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(file_bytes(folder.file("/" + aside.first())), damaged);
    QCOMPARE(integrity_of(database), QStringLiteral("ok"));

    const QStringList stored = titles_in(database);
    QStringList back;
    for (const QString &title : added) {
        if (stored.contains(title))
            back << title;
    }
    QCOMPARE(stored.size(), 2000 + back.size());
    const QString said = texts[2];
    if (broken == "films") {
        // The newest titles lay on the broken page: some cannot come back.
        QVERIFY(back.size() < added.size());
        QVERIFY2(said.contains(QStringLiteral("Parts of the damaged file could not be read: titles added or changed "
                                              "since the backup copy was made may be missing. They can only be in %1.")
                                   .arg(folder.file("/" + aside.first()))),
                 qPrintable(said));
    } else {
        QCOMPARE(back, added);
        QVERIFY(!said.contains("could not be read"));
    }
    if (!back.isEmpty()) {
        QVERIFY2(said.startsWith(QStringLiteral("The backup copy lacked %1 title(s) of the damaged file, read from it "
                                                "and put back in the catalogue:\n%2")
                                     .arg(back.size())
                                     .arg(back.mid(0, 20).join(", "))),
                 qPrintable(said));
        // With their loans.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("loans"));
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("SELECT COUNT(*) FROM films WHERE title LIKE 'New %' AND dvd_lent = 1 AND "
                           "dvd_lent_to = 'Paul';"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), back.size());
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("loans"));
}

void tst_damaged_catalogue::every_read_says_damage_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<damage>("how");
    QTest::addColumn<QString>("broken");
    QTest::newRow("cell text") << "cells" << damage::middle_leaf << "films";
    QTest::newRow("search") << "search" << damage::every_leaf << "films_by_title_nocase";
    QTest::newRow("statistics") << "statistics" << damage::every_leaf << "films_by_title_nocase";
    QTest::newRow("tooltip") << "tooltip" << damage::every_leaf << "films_by_title";
    QTest::newRow("Update lookup, broken pages") << "update" << damage::every_leaf << "films_by_title";
    QTest::newRow("Update lookup, row missing from index") << "update" << damage::changed_key << QString();
    QTest::newRow("Lend lookup, broken pages") << "lend" << damage::every_leaf << "films_by_title";
    QTest::newRow("Lend lookup, row missing from index") << "lend" << damage::changed_key << QString();
    QTest::newRow("CSV export") << "csv" << damage::middle_leaf << "films";
    QTest::newRow("HTML export") << "html" << damage::middle_leaf << "films";
}

// Pages broken by the disk under a file unchanged since its checked backup
// (the start does not read every page of it), or a key changed in place
// (which only the full check finds): whatever read meets the damage says
// the catalogue is damaged, with what can be done, once; it never shows a
// part of what it read as the whole, a lookup never calls the title gone,
// and an export writes no file. Nothing of the file changes.
void tst_damaged_catalogue::every_read_says_damage()
{
    QFETCH(QString, read);
    QFETCH(damage, how);
    QFETCH(QString, broken);

    test_folder folder;
    fill_numbered(folder.database_path(), 2000);
    lend_first_titles(folder.database_path());
    folder.write_settings({{"Conf/Lang", "en"}, {"Infos/Version", kino::app_version}});
    {
        MainWindow window(kino::lang_en, kino::app_version); // the indexes of the lists
    }
    QVERIFY(backup_database_file(folder.database_path()));
    const QString database = folder.database_path();
    damage_file(database, how, broken);
    if (QTest::currentTestFailed())
        return;
    set_modified(database, QFileInfo(folder.file("/bdd.db.backup")).lastModified().addSecs(-60));
    QVERIFY(unchanged_since_backup(database));
    const QByteArray damaged = file_bytes(database);
    const QString said_start = QStringLiteral("The database file %1 is damaged:\n").arg(database);

    {
        modal_answers answers;
        if (read == "lend")
            answers.type_and_accept(QStringLiteral("Anne"));
        answers.accept();
        MainWindow window(kino::lang_en, kino::app_version);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.list_model()->reading());
        // The list itself reads its own index whole.
        QCOMPARE(window.list_model()->rowCount(), 2000);
        QCOMPARE(answers.answered(), 0);

        if (read == "cells") {
            listed_titles(window);
        } else if (read == "search") {
            auto *filter = window.findChild<QLineEdit *>(QStringLiteral("filter_line"));
            QVERIFY(filter);
            // One letter: too short for the index of letters, so the search
            // reads the titles in their order, through the broken index.
            QTest::keyClicks(filter, QStringLiteral("1"));
            QTRY_COMPARE(answers.answered(), 1);
            QCOMPARE(listed_titles(window), QStringList());
        } else if (read == "statistics") {
            window.database()->run_query(request::count_all_titles);
            window.database()->run_query(request::count_by_category);
            QCOMPARE(window.database()->get_statistics()->total, QString());
        } else if (read == "tooltip") {
            QTableView *table = window.title_table();
            const QModelIndex cell = table->model()->index(0, title_model::borrower_column);
            QCOMPARE(cell.data().toString(), QStringLiteral("Paul"));
            const QRect place = table->visualRect(cell);
            QHelpEvent hover(QEvent::ToolTip, place.center(), table->viewport()->mapToGlobal(place.center()));
            QApplication::sendEvent(table->viewport(), &hover);
            QVERIFY2(!QToolTip::text().contains(QStringLiteral("Paul")), qPrintable(QToolTip::text()));
            QToolTip::hideText();
        } else if (read == "update" || read == "lend") {
            select_titles(window, {QStringLiteral("Title 0005")});
            choose_in_context_menu(window, read == "update" ? QStringLiteral("Modify") : QStringLiteral("Lent to"));
        } else {
            const QString target = folder.file(read == "csv" ? "/out.csv" : "/out.html");
            catalogue_export exporter(*window.database());
            const export_outcome outcome = read == "csv" ? exporter.write_csv(target) : exporter.write_html(target);
            QVERIFY(outcome.outcome == export_outcome::result::database_unread);
            QVERIFY2(outcome.reason.startsWith(QStringLiteral("The database file is damaged.")),
                     qPrintable(outcome.reason));
            QVERIFY(!QFileInfo::exists(target));
            QCOMPARE(answers.answered(), 0); // the export says it itself
        }
        if (read != "csv" && read != "html") {
            QTRY_COMPARE(answers.answered(), read == "lend" ? 2 : 1);
            const QString said = answers.texts().last();
            QVERIFY2(said.startsWith(said_start), qPrintable(said));
            QVERIFY(said.contains("Quit Kinoshelf and start it again"));
            // Met again: not said again.
            if (read == "cells")
                listed_titles(window);
            QTest::qWait(0);
            QCOMPARE(answers.answered(), read == "lend" ? 2 : 1);
        }
    }
    // Nothing was written into the damaged file (a loan asks for the table
    // of remembered names first); every title is still in its table.
    if (read == "lend")
        QCOMPARE(rows_of_table(database, QStringLiteral("dvd_lent_to = 'Anne' OR bluray_lent_to = 'Anne'")), 0);
    else
        QCOMPARE(file_bytes(database), damaged);
    QVERIFY(integrity_of(database) != QStringLiteral("ok"));
    if (broken != "films")
        QCOMPARE(rows_of_table(database), 2000);
}

void tst_damaged_catalogue::changes_since_backup_brought_back_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("said");
    QTest::newRow("a title added and lent with a due date")
        << "add"
        << "SELECT f.dvd_lent,f.dvd_lent_to,l.borrower,l.lent_on <> '',l.returned_on,l.due_on FROM films f "
           "JOIN kinoshelf_loans l ON l.film_id=f.Id WHERE f.title='Eraserhead';"
        << "1|Marguerite|Marguerite|1||2027-01-15"
        << "The backup copy lacked 1 title(s) of the damaged file, read from it and put back in the catalogue:\n"
           "Eraserhead\nThe loans of 1 title(s), with their dates, read from the damaged file and put "
           "back:\nEraserhead";
    QTest::newRow("a title renamed")
        << "rename"
        << "SELECT title,sort_title FROM films WHERE Id=8;"
        << "Stalker|STALKER"
        << "1 title(s) changed since the backup copy was made, read from the damaged file and put back as they were "
           "changed:\nStalker";
    QTest::newRow("a title lent")
        << "lend"
        << "SELECT f.dvd_lent,f.dvd_lent_to,l.borrower,l.lent_on <> '' FROM films f "
           "JOIN kinoshelf_loans l ON l.film_id=f.Id WHERE f.title='Title 0005';"
        << "1|Paul|Paul|1"
        << "1 title(s) changed since the backup copy was made, read from the damaged file and put back as they were "
           "changed:\nTitle 0005\nThe loans of 1 title(s), with their dates, read from the damaged file and put "
           "back:\nTitle 0005";
    QTest::newRow("a lent title returned")
        << "return"
        << "SELECT f.dvd_lent,l.returned_on <> '' FROM films f JOIN kinoshelf_loans l ON l.film_id=f.Id "
           "WHERE f.title='Title 0009';"
        << "0|1"
        << "1 title(s) changed since the backup copy was made, read from the damaged file and put back as they were "
           "changed:\nTitle 0009\nThe loans of 1 title(s), with their dates, read from the damaged file and put "
           "back:\nTitle 0009";
    QTest::newRow("a due date set")
        << "due"
        << "SELECT l.due_on,l.returned_on FROM films f JOIN kinoshelf_loans l ON l.film_id=f.Id "
           "WHERE f.title='Title 0009';"
        << "2027-01-15|"
        << "The loans of 1 title(s), with their dates, read from the damaged file and put back:\nTitle 0009";
    // Nothing to say: the backup has the title, with its loan still open.
    QTest::newRow("a lent title deleted")
        << "delete"
        << "SELECT f.dvd_lent,l.returned_on FROM films f JOIN kinoshelf_loans l ON l.film_id=f.Id "
           "WHERE f.title='Title 0009';"
        << "1|" << QString();
    QTest::newRow("a borrower's name remembered")
        << "name"
        << "SELECT count(*) FROM borrowers WHERE names='Zo\u00e9';"
        << "1"
        << "1 remembered borrower name(s), read from the damaged file and put back:\nZo\u00e9";
}

// A change made after the last backup, then a page of an index broken: the
// start sets the file aside and brings the backup back, then what the
// damaged file holds otherwise comes back from it and is named: a changed
// title as changed, loans with their dates, remembered names.
void tst_damaged_catalogue::changes_since_backup_brought_back()
{
    QFETCH(QString, change);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    QFETCH(QString, said);

    test_folder folder;
    const QString database = folder.database_path();
    fill_numbered(database, 2000);
    folder.write_settings({{"Conf/Lang", "en"}, {"Infos/Version", kino::app_version}});
    {
        MainWindow window(kino::lang_en, kino::app_version);
        window.database()->run_query(request::lend_title, QStringLiteral("Title 0009"), kino::type_dvd,
                                     QStringLiteral("Paul"));
        borrower_functions names(window.database());
        names.ensure_borrowers_table();
        names.add_borrower_name(QStringLiteral("Paul"));
    }
    QVERIFY(backup_database_file(database));
    const QString before = first_row(database, check);
    {
        MainWindow window(kino::lang_en, kino::app_version);
        sql_functions *db = window.database();
        if (change == "add") {
            db->run_query(request::insert_title, QStringLiteral("Eraserhead"), kino::type_dvd);
            db->run_query(request::lend_title, QStringLiteral("Eraserhead"), kino::type_dvd,
                          QStringLiteral("Marguerite"));
            const QString id = first_row(database, "SELECT Id FROM films WHERE title='Eraserhead';");
            db->run_query(request::set_loan_due, QStringLiteral("2027-01-15"), kino::type_dvd,
                          QStringLiteral("Marguerite"), id);
        } else if (change == "rename") {
            db->run_query(request::update_title, QStringLiteral("Stalker"), kino::type_dvd, QString(), "8");
        } else if (change == "lend") {
            db->run_query(request::lend_title, QStringLiteral("Title 0005"), kino::type_dvd, QStringLiteral("Paul"));
        } else if (change == "return") {
            db->run_query(request::return_title, QStringLiteral("Title 0009"), kino::type_dvd);
        } else if (change == "due") {
            db->run_query(request::set_loan_due, QStringLiteral("2027-01-15"), kino::type_dvd, QStringLiteral("Paul"),
                          "10");
        } else if (change == "delete") {
            db->run_query(request::delete_title, QStringLiteral("Title 0009"));
        } else {
            borrower_functions(db).add_borrower_name(QStringLiteral("Zo\u00e9"));
        }
    }
    // The damaged run's change is only in the file about to be damaged.
    QVERIFY(first_row(database, check) != before);
    QCOMPARE(first_row(database, check), change == "delete" ? QString() : expected);
    QCOMPARE(first_row(folder.file("/bdd.db.backup"), check), before);
    const QList<int> leaves = leaf_pages_of(database, "films_in_list_order");
    QVERIFY(leaves.size() > 2);
    QVERIFY(break_page(database, leaves[leaves.size() / 2]));

    QStringList texts;
    {
        modal_answers answers;
        answers.accept().accept().accept();
        MainWindow window(kino::lang_en, kino::app_version);
        QCOMPARE(answers.answered(), said.isEmpty() ? 2 : 3);
        texts = answers.texts();
    }
    QVERIFY2(texts[0].startsWith(QStringLiteral("The database file %1 cannot be read:\n").arg(database)),
             qPrintable(texts[0]));
    if (!said.isEmpty())
        QVERIFY2(texts[2] == said, qPrintable(texts[2]));
    QCOMPARE(first_row(database, check), expected);
    QCOMPARE(integrity_of(database), QStringLiteral("ok"));
    QCOMPARE(titles_in(database).size(), change == "add" ? 2001 : 2000);
    // Nothing else moved: the name and loan the backup had are there once.
    QCOMPARE(first_row(database, "SELECT count(*) FROM borrowers WHERE names='Paul';"), QStringLiteral("1"));
    QCOMPARE(first_row(database, "SELECT count(*) FROM kinoshelf_loans WHERE film_id=10;"), QStringLiteral("1"));
}

void tst_damaged_catalogue::damaged_index_found_beside_window_data()
{
    QTest::addColumn<bool>("bring_back");
    QTest::newRow("the backup brought back at once") << true;
    QTest::newRow("the damaged file kept in use") << false;
}

// An index page changed in place after the last backup, which also lacks a
// title lent since: the start's quick check finds nothing, the full check
// run beside the shown window finds the row missing from the index and says
// so while the window goes on. Brought back at once, the backup comes back
// with the lent title and its loan's date, the damaged file kept aside;
// kept in use, the damaged file stays as it is and never becomes the backup.
void tst_damaged_catalogue::damaged_index_found_beside_window()
{
    QFETCH(bool, bring_back);

    test_folder folder;
    const QString database = folder.database_path();
    const QString backup = folder.file("/bdd.db.backup");
    fill_numbered(database, 300);
    folder.write_settings({{"Conf/Lang", "en"}, {"Infos/Version", kino::app_version}});
    {
        MainWindow window(kino::lang_en, kino::app_version);
        window.database()->run_query(request::insert_title, QStringLiteral("Zzzzzzzz"), kino::type_bluray);
    }
    QVERIFY(backup_database_file(database));
    const QByteArray good_backup = file_bytes(backup);
    {
        MainWindow window(kino::lang_en, kino::app_version);
        window.database()->run_query(request::insert_title, QStringLiteral("Eraserhead"), kino::type_dvd);
        window.database()->run_query(request::lend_title, QStringLiteral("Eraserhead"), kino::type_dvd,
                                     QStringLiteral("Paul"));
    }
    QVERIFY(change_index_key(database, "Zzzzzzzz", "Zzzzzzzy") > 0);
    QVERIFY(integrity_of(database).contains("missing from index"));
    QVERIFY(inspect_catalogue(database).is_catalogue()); // quick_check finds nothing
    const QByteArray damaged = file_bytes(database);
    const QString loan = "SELECT l.borrower,l.lent_on <> '' FROM films f JOIN kinoshelf_loans l ON l.film_id=f.Id "
                         "WHERE f.title='Eraserhead';";

    QTranslator translator;
    start_stop starter;
    starter.start(translator);
    {
        modal_answers answers;
        answers.press(bring_back ? QMessageBox::Yes : QMessageBox::No);
        if (bring_back)
            answers.accept();
        MainWindow window(starter.language(), kino::app_version);
        QCOMPARE(answers.answered(), 0); // nothing said before the window shows
        window.show();
        QTRY_COMPARE(answers.answered(), bring_back ? 2 : 1);
        const QString said = answers.texts().first();
        QVERIFY2(said.startsWith(QStringLiteral("The database file %1 is damaged:\n").arg(database)), qPrintable(said));
        QVERIFY(said.contains("missing from index"));
        QVERIFY(said.contains(QStringLiteral("The backup copy %1 is sound, and the damaged file does not replace it "
                                             "at Quit.")
                                  .arg(backup)));
        auto *watch = window.findChild<damage_watch *>();
        QVERIFY(watch);
        QTRY_VERIFY(!watch->running());
        const QStringList aside = QDir(folder.path()).entryList({"bdd.db.damaged-*"}, QDir::Files);
        if (bring_back) {
            QCOMPARE(aside.size(), 1);
            QCOMPARE(file_bytes(folder.file("/" + aside.first())), damaged);
            QVERIFY2(answers.texts().at(1).startsWith(
                         QStringLiteral("The backup copy is back in the place of the damaged file, which is kept as "
                                        "%1.\nThe backup copy lacked 1 title(s) of the damaged file")
                             .arg(folder.file("/" + aside.first()))),
                     qPrintable(answers.texts().at(1)));
            QCOMPARE(integrity_of(database), QStringLiteral("ok"));
            QTRY_VERIFY(!window.list_model()->reading());
            QTRY_VERIFY(listed_titles(window).contains("Eraserhead"));
            QCOMPARE(listed_titles(window).size(), 302);
        } else {
            QCOMPARE(aside, QStringList());
            QCOMPARE(file_bytes(database), damaged);
        }
        QCOMPARE(file_bytes(backup), good_backup);
        // Still in use, the damaged file is said again at Quit, where it does not replace the backup.
        if (!bring_back)
            answers.accept();
        starter.stop(window);
        QVERIFY(answers.finished());
        QCOMPARE(answers.answered(), 2);
        if (!bring_back)
            QVERIFY(
                answers.last_text().contains(QStringLiteral("The backup copy %1 was not replaced by it").arg(backup)));
    }
    if (bring_back) {
        QCOMPARE(integrity_of(backup), QStringLiteral("ok"));
        QVERIFY(titles_in(backup).contains("Eraserhead"));
        QVERIFY(titles_in(backup).contains("Zzzzzzzz"));
        QCOMPARE(first_row(backup, loan), QStringLiteral("Paul|1"));
    } else {
        QCOMPARE(file_bytes(backup), good_backup);
        QCOMPARE(first_row(database, loan), QStringLiteral("Paul|1"));
    }
    QCOMPARE(integrity_of(backup), QStringLiteral("ok"));
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    tst_damaged_catalogue test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_damaged_catalogue.moc"

// The catalogue kept from the user's slips through the real main window: the
// questions that remove titles answer No to Enter and Escape, a snapshot
// comes before a reinitialisation and the deletions, a snapshot or another
// catalogue opened with the program or dropped on its list brings titles
// back, and the backup follows every run that changed the file, even one
// that was killed.

#include "app/core/database_backup.h"
#include "app/start_stop.h"
#include "catalogue_fixture.h"
#include "common/app_paths.h"
#include "common/constants.h"
#include "database_reading.h"
#include "file_bytes.h"
#include "file_permissions_apply.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "old_database.h"
#include "store/snapshots.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>

namespace {

// First argument that turns this executable into the child of killed_run_backed_up_at_next_quit();
// the second is the folder the child works in. main() looks for it before Qt Test reads the
// arguments.
const char child_option[] = "--change-and-wait";

// Alien and Casino are lent, so removing either asks a question; Brazil and Dune are free and go
// without one. Casino is a combo with its Blu-ray alone lent.
QVector<fixture_title> shelf()
{
    return {
        {QStringLiteral("Alien"), kino::type_dvd, {{kino::type_dvd, QStringLiteral("Paul")}}},
        {QStringLiteral("Brazil"), kino::type_bluray, {}},
        {QStringLiteral("Casino"), kino::type_combo, {{kino::type_bluray, QStringLiteral("Anne")}}},
        {QStringLiteral("Dune"), kino::type_dvd, {}},
    };
}

// The titles of shelf() in the same order, which is also alphabetical, so one list serves for the
// file and for the window. Change both together.
const QStringList shelf_titles {"Alien", "Brazil", "Casino", "Dune"};

// Every row of every table of the file (titles, loans, names, sequence),
// as text, read on a connection of the test's own.
QStringList whole_content(const QString &path)
{
    QStringList rows;
    {
        // The inner block ends the life of the connection object and its queries before
        // removeDatabase(), which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("content"));
        db.setDatabaseName(path);
        // Read-only, so that looking at a file cannot create it or alter the bytes that some tests
        // compare afterwards.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery tables(db);
            // sqlite_master also lists SQLite's own sqlite_sequence table where there is one, so
            // the counter behind the Ids is compared too.
            tables.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;");
            QStringList names;
            while (tables.next())
                names << tables.value(0).toString();
            for (const QString &name : names) {
                QSqlQuery query(db);
                // Ordering by rowid makes two files with the same rows give the same list.
                query.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid;").arg(name));
                while (query.next()) {
                    QStringList values;
                    // A NULL and an empty text both become an empty cell here, so this comparison
                    // does not tell them apart.
                    for (int c = 0; c < query.record().count(); ++c)
                        values << query.value(c).toString();
                    // The table name goes in front, so equal rows of two tables stay distinct: a
                    // row (1, DVD) of a table t becomes t:1|DVD.
                    rows << name + QLatin1Char(':') + values.join(QLatin1Char('|'));
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("content"));
    return rows;
}

QStringList snapshot_paths(const test_folder &folder)
{
    QStringList paths;
    // Keeps the order of snapshots::list(), newest first; the tests rely on it when they take
    // first() as the latest snapshot.
    for (const snapshots::snapshot &file : snapshots::list(folder.database_path()))
        paths << file.path;
    return paths;
}

// Builds the question expected when a snapshot is about to replace the catalogue: the titles held
// now, the moment of the snapshot, then the titles in it.
QString snapshot_question(qint64 current, const QString &snapshot, qint64 titles)
{
    // The moment comes from the file name, not from the file's own date:
    // bdd-2026-12-01T09-00-00.db gives 1 December 2026, 09:00:00. The database name passed must be
    // the one the snapshot's name starts with.
    const QDateTime taken = snapshots::taken_at(QStringLiteral("/bdd.db"), QFileInfo(snapshot).fileName());
    // A fixed locale keeps the month name in English whatever the system's language, to match
    // windows opened in English.
    return QStringLiteral("Replace the catalogue (%1 titles) with the snapshot of %2 (%3 titles)?")
        .arg(current)
        .arg(QLocale(QLocale::English, QLocale::UnitedKingdom).toString(taken, "d MMMM yyyy, HH:mm:ss"))
        .arg(titles);
}

// Makes a step that runs later, when a box is up, hence the copy of the key in the lambda. It
// presses a key instead of a named button, so the box's own default and escape buttons decide the
// answer.
modal_answers::step key(Qt::Key pressed)
{
    return [pressed](QDialog *box) { QTest::keyClick(box, pressed); };
}

QStringList listed_titles(const MainWindow &window)
{
    // Drops empty cells (a null QString equals an empty one), so that an emptied catalogue
    // compares equal to an empty list.
    QStringList titles = listed_column(window, title_model::title_column);
    titles.removeAll(QString());
    return titles;
}

// The child: a run that changes the catalogue, says so, and waits to be
// killed before its end-of-run work.
int change_and_wait(int argc, char *argv[])
{
    // Makes its own QApplication, so main() must call this before it creates one.
    QApplication application(argc, argv);
    // Must come before start() and the window, which are given no path: this is how the child
    // works on its parent's folder.
    app_paths::set_application_dir(QString::fromLocal8Bit(argv[2]));
    QTranslator translator;
    start_stop starter;
    starter.start(translator);
    MainWindow window(starter.language(), kino::app_version);
    window.database()->run_query(request::insert_title, QStringLiteral("Eraserhead"), kino::type_dvd);
    std::printf("changed\n");
    // Standard output is a pipe here and is buffered; without the flush the parent would wait for
    // a line still held in this process.
    std::fflush(stdout);
    // Keeps the process alive until the parent kills it. starter.stop() is not called, so no
    // end-of-run work is done.
    return application.exec();
}

} // namespace

// The tests share one shape. A test_folder is made and filled first, because the windows are given
// no path and find their database there. Answers to modal boxes are queued before the action that
// raises them, since the action returns only once its boxes are closed. Windows mostly live in an
// inner block, so that their connection is gone when the files are examined. The files are then
// read by separate helpers, so a check covers what was stored and not just what is shown.
class tst_catalogue_snapshots : public QObject
{
    Q_OBJECT

private slots:
    void enter_and_escape_answer_no_data();
    void enter_and_escape_answer_no();
    void reinitialised_catalogue_comes_back();
    void deletions_take_snapshots();
    void no_snapshot_asks_first_data();
    void no_snapshot_asks_first();
    void other_files_change_nothing_data();
    void other_files_change_nothing();
    void dropped_catalogue_replaces_after_yes_data();
    void dropped_catalogue_replaces_after_yes();
    void damaged_database_offers_snapshot();
    void empty_path_is_backed_up();
    void stale_temporary_removed_at_start();
    void killed_run_backed_up_at_next_quit();
    void wal_file_leaves_catalogue_its_journal_mode();
    void older_snapshot_comes_back_converted_data();
    void older_snapshot_comes_back_converted();
    void restored_snapshot_and_new_one_stay_data();
    void restored_snapshot_and_new_one_stay();
    void unusable_snapshots_folder_keeps_backup_data();
    void unusable_snapshots_folder_keeps_backup();
};

void tst_catalogue_snapshots::enter_and_escape_answer_no_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("questions");

    // The second Enter would answer a second question if the first had meant Yes; the expected
    // count of one shows that it was not needed.
    QTest::newRow("reinitialise, Enter, Enter") << "reinitialise" << QList<int> {Qt::Key_Return, Qt::Key_Return} << 1;
    QTest::newRow("reinitialise, Escape") << "reinitialise" << QList<int> {Qt::Key_Escape} << 1;
    // The title removed is Alien, which is lent; a free title would raise no question to answer.
    QTest::newRow("remove a lent title, Enter") << "remove" << QList<int> {Qt::Key_Return} << 1;
    QTest::newRow("remove a lent title, Escape") << "remove" << QList<int> {Qt::Key_Escape} << 1;
}

void tst_catalogue_snapshots::enter_and_escape_answer_no()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, keys);
    QFETCH(int, questions);

    test_folder folder;
    fill_catalogue(folder.database_path(), shelf());
    const QStringList before = whole_content(folder.database_path());
    {
        MainWindow window(kino::lang_en, kino::app_version);
        modal_answers answers;
        for (int pressed : keys)
            answers.then(key(static_cast<Qt::Key>(pressed)));
        // A box nobody answers would block the test. This step closes it instead, and the count
        // below then fails.
        answers.press(QMessageBox::No); // any further box
        if (action == "reinitialise") {
            trigger_action(window, "action_reinitialise");
        } else {
            select_titles(window, {"Alien"});
            choose_in_context_menu(window, "Remove");
        }
        QCOMPARE(answers.answered(), questions);
        QVERIFY(!window.is_database_modified());
        QCOMPARE(listed_titles(window), shelf_titles);
    }
    // Compares loans and all other tables as well as the titles, so a change that the list does
    // not show is caught too.
    QCOMPARE(whole_content(folder.database_path()), before);
    // A refused action must not leave a snapshot behind either.
    QCOMPARE(snapshot_paths(folder), QStringList());
}

// Yes to both questions empties the catalogue; its snapshot, opened with
// the program in the next run, brings every title and loan back.
void tst_catalogue_snapshots::reinitialised_catalogue_comes_back()
{
    test_folder folder;
    // The names Anne and Paul are stored as well, so that the comparison after the return covers
    // the borrowers' table.
    fill_catalogue(folder.database_path(), shelf(), {"Anne", "Paul"});
    const QStringList before = whole_content(folder.database_path());
    QTranslator translator;
    start_stop starter;
    starter.start(translator);
    {
        MainWindow window(starter.language(), kino::app_version);
        modal_answers answers;
        answers.press(QMessageBox::Yes).press(QMessageBox::Yes);
        trigger_action(window, "action_reinitialise");
        // Both Yes answers were used: the reinitialisation asks twice before it empties anything.
        QVERIFY(answers.finished());
        QCOMPARE(listed_titles(window), QStringList());
        starter.stop(window);
    }
    QCOMPARE(stored_titles(folder.database_path()), QStringList());
    // The end of the run has already copied the emptied catalogue over the backup, so the snapshot
    // is what still holds the titles.
    QCOMPARE(titles_in(folder.file("/bdd.db.backup")), QStringList());
    const QStringList taken = snapshot_paths(folder);
    QCOMPARE(taken.size(), 1);
    QCOMPARE(integrity_of(taken.first()), QStringLiteral("ok"));
    QCOMPARE(whole_content(taken.first()), before);

    {
        MainWindow window(starter.language(), kino::app_version);
        modal_answers answers;
        // The accept() is a spare step for an unexpected box, such as an error message. Its text
        // would join texts() and break the comparison, which expects exactly one.
        answers.press(QMessageBox::Yes).accept();
        window.open_file(taken.first());
        // The catalogue now holds 0 titles and the snapshot 4, the size of shelf().
        QCOMPARE(answers.texts(), QStringList {snapshot_question(0, taken.first(), 4)});
        QCOMPARE(listed_titles(window), shelf_titles);
        QVERIFY(window.is_database_modified());
    }
    // Equal to the content before the reinitialisation, row for row with the same Ids, loans and
    // names.
    QCOMPARE(whole_content(folder.database_path()), before);
    QCOMPARE(integrity_of(folder.database_path()), QStringLiteral("ok"));
    // The emptied catalogue it replaced is a snapshot in its turn.
    const QStringList after = snapshot_paths(folder);
    QCOMPARE(after.size(), 2);
    QVERIFY(after.contains(taken.first()));
    // The list is newest first, so this is the snapshot taken just before the return, and it holds
    // no titles.
    QCOMPARE(integrity_of(after.first()), QStringLiteral("ok"));
    QCOMPARE(titles_in(after.first()), QStringList());
}

// The first deletion of a run and each deletion of several titles come
// after a snapshot; a second single deletion does not take one.
void tst_catalogue_snapshots::deletions_take_snapshots()
{
    test_folder folder;
    fill_catalogue(folder.database_path(), shelf());
    MainWindow window(kino::lang_en, kino::app_version);
    modal_answers answers;
    // One Yes for each lent title, Alien in the first removal and Casino in the last; Brazil and
    // Dune raise no question.
    answers.press(QMessageBox::Yes).press(QMessageBox::Yes);

    select_titles(window, {"Alien"});
    choose_in_context_menu(window, "Remove");
    QCOMPARE(snapshot_paths(folder).size(), 1);
    // The snapshot still holds Alien, which shows that it was taken before the deletion.
    QCOMPARE(titles_in(snapshot_paths(folder).first()), shelf_titles);

    select_titles(window, {"Brazil"});
    choose_in_context_menu(window, "Remove");
    // Still the one snapshot of the first deletion: this is a later deletion of a single title.
    QCOMPARE(snapshot_paths(folder).size(), 1);

    select_titles(window, {"Casino", "Dune"});
    choose_in_context_menu(window, "Remove");
    QCOMPARE(answers.answered(), 2); // the lent Alien and Casino
    const QStringList taken = snapshot_paths(folder);
    QCOMPARE(taken.size(), 2);
    // Alien and Brazil were gone before this snapshot, Casino and Dune not yet, so it was taken
    // between the two removals.
    QCOMPARE(titles_in(taken.first()), (QStringList {"Casino", "Dune"}));
    QCOMPARE(integrity_of(taken.first()), QStringLiteral("ok"));
    QCOMPARE(titles_in(folder.database_path()), QStringList());
}

void tst_catalogue_snapshots::no_snapshot_asks_first_data()
{
    // An int because the rows mix message box buttons with a keyboard key. The values of Yes, No
    // and Key_Return differ, so the test can tell them apart.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("No keeps the catalogue") << int(QMessageBox::No) << false;
    // Enter presses the box's default button, so this row checks that the default is No.
    QTest::newRow("Enter keeps the catalogue") << int(Qt::Key_Return) << false;
    QTest::newRow("Yes goes on without a snapshot") << int(QMessageBox::Yes) << true;
}

// A file where the snapshots folder should be: no snapshot can be taken,
// and the reinitialisation asks before it goes on without one.
void tst_catalogue_snapshots::no_snapshot_asks_first()
{
    QFETCH(int, button);
    QFETCH(bool, emptied);

    test_folder folder;
    fill_catalogue(folder.database_path(), shelf());
    // A plain file under this name prevents a folder from being created there, for any user and on
    // any system.
    QVERIFY(write_file_bytes(folder.file("/snapshots"), "not a folder"));
    {
        MainWindow window(kino::lang_en, kino::app_version);
        modal_answers answers;
        // These two pass the usual questions of the reinitialisation; the step added next answers
        // the third, which asks about the missing snapshot.
        answers.press(QMessageBox::Yes).press(QMessageBox::Yes);
        if (button == Qt::Key_Return)
            answers.then(key(Qt::Key_Return));
        else
            answers.press(static_cast<QMessageBox::StandardButton>(button));
        answers.press(QMessageBox::No); // any further box
        trigger_action(window, "action_reinitialise");
        QCOMPARE(answers.answered(), 3);
        // The start and the end of the message are checked separately, because the reason between
        // them is not fixed here.
        QVERIFY2(answers.texts()[2].startsWith("No snapshot of the catalogue could be taken before this change:\n"),
                 qPrintable(answers.texts()[2]));
        QVERIFY(answers.texts()[2].endsWith("\nDo you want to go on without it?"));
        QCOMPARE(listed_titles(window), emptied ? QStringList() : shelf_titles);
    }
    QCOMPARE(titles_in(folder.database_path()), emptied ? QStringList() : shelf_titles);
    // The file in the way must be neither replaced nor removed to make room for the folder.
    QCOMPARE(file_bytes(folder.file("/snapshots")), QByteArray("not a folder"));
}

void tst_catalogue_snapshots::other_files_change_nothing_data()
{
    // Start of the reason shown to the user. The row for damage ends with a line break because
    // details of the damage follow it.
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("reason");

    QTest::newRow("text file") << "text"
                               << "It is not a Kinoshelf catalogue.";
    QTest::newRow("folder") << "folder"
                            << "It is a folder.";
    QTest::newRow("missing") << "missing"
                             << "It does not exist.";
    // This file does have a films table, but with other columns, so the table's name alone must
    // not be enough.
    QTest::newRow("another program's database") << "other database"
                                                << "It is a database, but not a Kinoshelf catalogue.";
    QTest::newRow("damaged catalogue") << "damaged"
                                       << "It is damaged:\n";
}

void tst_catalogue_snapshots::other_files_change_nothing()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);

    test_folder folder;
    const QString path = folder.file("/chosen-2026-12-16T10-42-05.db");
    // The row "missing" matches none of these branches, so nothing is created at the path.
    if (content == "text") {
        QVERIFY(write_file_bytes(path, "Title;Type\nAlien;DVD\n"));
    } else if (content == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (content == "other database") {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("CREATE TABLE films (name TEXT);"));
        db.close();
        // Lets go of the last handle on the connection, which removeDatabase() needs in order not
        // to warn.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else if (content == "damaged") {
        // An empty catalogue gives the file the program's own layout, so that it is refused for
        // its damage and not as another program's database.
        fill_catalogue(path, {});
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("many"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // Enough titles for pages of them to lie in the middle of the file.
            QVERIFY(QSqlQuery(db).exec("INSERT INTO films (type,title,dvd_lent,bluray_lent,is_combo,sort_title) "
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                       "WHERE i < 2000) SELECT 'DVD', 'Title ' || i, '', '', 0, 'TITLE ' || i "
                                       "FROM n;"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("many"));
        }
        QByteArray bytes = file_bytes(path);
        // Overwrites 8192 bytes from the middle with a changing pattern. The start of the file,
        // with the header and the table definitions, stays intact, so the file still opens as a
        // catalogue.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 8192; ++i)
            bytes[i] = char(i * 7);
        QVERIFY(write_file_bytes(path, bytes));
    }
    fill_catalogue(folder.database_path(), shelf());
    const QByteArray before = file_bytes(folder.database_path());
    {
        MainWindow window(kino::lang_en, kino::app_version);
        modal_answers answers;
        // accept() closes the one message expected; the No is a spare for a question that should
        // not come.
        answers.accept().press(QMessageBox::No);
        window.open_file(path);
        QCOMPARE(answers.answered(), 1);
        const QString said = answers.texts().first();
        QVERIFY2(said.startsWith(QStringLiteral("The file %1 cannot replace the catalogue.\n%2").arg(path, reason)),
                 qPrintable(said));
        QVERIFY(said.endsWith("\nNothing has been changed."));
        QVERIFY(!window.is_database_modified());
        QCOMPARE(listed_titles(window), shelf_titles);
    }
    // Compares bytes, not rows: a rewrite that kept the same titles would fail here too.
    QCOMPARE(file_bytes(folder.database_path()), before);
    QCOMPARE(snapshot_paths(folder), QStringList());
}

void tst_catalogue_snapshots::dropped_catalogue_replaces_after_yes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

// Another catalogue dropped on the list: the question names it, its date
// and both counts; only Yes replaces the catalogue.
void tst_catalogue_snapshots::dropped_catalogue_replaces_after_yes()
{
    QFETCH(bool, yes);

    test_folder folder;
    // The space and the apostrophe check that the path survives both the SQL that reads the file
    // and the text of the question.
    const QString other = folder.file("/friend's films.db");
    fill_catalogue(other, {{QStringLiteral("Zelig"), kino::type_dvd, {}}});
    // A known modification time, since the question about a file that is no snapshot quotes its
    // date.
    const QDateTime written(QDate(2026, 11, 2), QTime(20, 15, 30));
    {
        QFile file(other);
        // setFileTime() works on an open file, hence the opening without reading or writing
        // anything.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    fill_catalogue(folder.database_path(), shelf());
    const QByteArray before = file_bytes(folder.database_path());
    {
        MainWindow window(kino::lang_en, kino::app_version);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // In an item view, drag and drop events arrive at the viewport, not at the table itself.
        QWidget *list = window.title_table()->viewport();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        const QPoint at = list->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &enter);
        // An accepted enter event is what allows a drop to follow in a real drag, so it is checked
        // on its own.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &drop);
        QVERIFY(drop.isAccepted());

        // Queued after the drop on purpose: the drop event returns first and the question comes
        // later from the event loop. A box opened inside the drop would have blocked sendEvent().
        modal_answers answers;
        answers.press(yes ? QMessageBox::Yes : QMessageBox::No).accept();
        // Runs the event loop until the question has been raised and answered, or the time allowed
        // is over.
        QTRY_COMPARE(answers.answered(), 1);
        QCOMPARE(answers.texts().first(),
                 QStringLiteral("Replace the catalogue (4 titles) with the catalogue %1 of 2 November 2026, "
                                "20:15:30 (1 titles)?")
                     .arg(other));
        // After a Yes the list shows the new catalogue alone: the two are not merged.
        QCOMPARE(listed_titles(window), yes ? QStringList {"Zelig"} : shelf_titles);
    }
    if (yes) {
        QCOMPARE(stored_titles(folder.database_path()), QStringList {"Zelig"});
        QCOMPARE(integrity_of(folder.database_path()), QStringLiteral("ok"));
        QCOMPARE(snapshot_paths(folder).size(), 1);
        QCOMPARE(titles_in(snapshot_paths(folder).first()), shelf_titles);
    } else {
        QCOMPARE(file_bytes(folder.database_path()), before);
        QCOMPARE(snapshot_paths(folder), QStringList());
    }
    // The dropped file is a source to copy from and keeps its own title, whichever answer was
    // given.
    QCOMPARE(stored_titles(other), QStringList {"Zelig"});
}

// A damaged database, no backup: the newest snapshot that reads whole is
// offered, a damaged newer one passed over.
void tst_catalogue_snapshots::damaged_database_offers_snapshot()
{
    test_folder folder;
    fill_catalogue(folder.database_path(), shelf());
    QVERIFY(QDir().mkpath(folder.file("/snapshots")));
    const QString sound = folder.file("/snapshots/bdd-2026-12-01T09-00-00.db");
    QVERIFY(QFile::copy(folder.database_path(), sound));
    // Dated a day after the sound snapshot, so it is considered first, and without SQLite's header
    // it cannot be read.
    QVERIFY(write_file_bytes(folder.file("/snapshots/bdd-2026-12-02T09-00-00.db"), QByteArray(8192, 'x')));
    // The pattern leaves no valid page in the file. The 16 bytes put at its start are the 15
    // characters of SQLite's signature and its closing zero byte, hence the explicit length.
    QByteArray garbage(32 * 1024, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char(i * 13 + 5);
    // SQLite's header, then broken pages: damage, not some other file.
    garbage.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    QVERIFY(write_file_bytes(folder.database_path(), garbage));

    MainWindow *opened = nullptr;
    modal_answers answers;
    // Must be queued before the window is made, because the boxes come up inside its constructor.
    // Two messages and the question use three steps; the fourth catches an unexpected box.
    answers.accept().accept().press(QMessageBox::Yes).accept();
    MainWindow window(kino::lang_en, kino::app_version);
    opened = &window;
    QCOMPARE(answers.answered(), 3);
    QVERIFY2(answers.texts()[0].startsWith("The database file"), qPrintable(answers.texts()[0]));
    // The question names the snapshot of 1 December, so the newer damaged one was passed over. The
    // count is 0 because nothing can be read from the damaged database.
    QCOMPARE(answers.texts()[2], snapshot_question(0, sound, 4));
    QCOMPARE(listed_titles(*opened), shelf_titles);
    QCOMPARE(integrity_of(folder.database_path()), QStringLiteral("ok"));
    QCOMPARE(titles_in(folder.database_path()), shelf_titles);
}

// No database named in the settings: the file beside the program that the
// run opened is the one backed up.
void tst_catalogue_snapshots::empty_path_is_backed_up()
{
    test_folder folder;
    // The key is present but empty, which is a different case from a missing settings file.
    folder.write_settings({{"Base/File", ""}, {"Conf/Lang", "en"}});
    QTranslator translator;
    start_stop starter;
    starter.start(translator);
    {
        MainWindow window(starter.language(), kino::app_version);
        // The empty setting has been resolved to the default file, and the backup at the end must
        // follow this path and not the setting.
        QCOMPARE(window.database_path(), folder.database_path());
        window.database()->run_query(request::insert_title, QStringLiteral("Alien"), kino::type_dvd);
        starter.stop(window);
    }
    // The path found for the run is not written back: the setting stays empty.
    QCOMPARE(folder.setting("Base/File"), QString());
    QCOMPARE(titles_in(folder.file("/bdd.db.backup")), QStringList {"Alien"});
    QCOMPARE(integrity_of(folder.file("/bdd.db.backup")), QStringLiteral("ok"));
}

void tst_catalogue_snapshots::stale_temporary_removed_at_start()
{
    test_folder folder;
    fill_catalogue(folder.database_path(), shelf());
    // The backup's name with a random ending, as left by a copy that was cut off before it took
    // its final name.
    const QString stale = folder.file("/bdd.db.backup.k1LlEd");
    QVERIFY(QFile::copy(folder.database_path(), stale));
    {
        QFile file(stale);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Dated a day back, as the remains of an earlier run would be.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    MainWindow window(kino::lang_en, kino::app_version);
    // Opening the window is enough to remove it, without waiting for the end of the run.
    QVERIFY(!QFile::exists(stale));
    QCOMPARE(listed_titles(window), shelf_titles);
}

// A run killed after a change (SIGKILL: no end-of-run work) leaves the
// backup behind; the next run, which changes nothing, backs it up at Quit,
// keeping the backup it replaces as a snapshot.
void tst_catalogue_snapshots::killed_run_backed_up_at_next_quit()
{
    test_folder folder;
    fill_catalogue(folder.database_path(), shelf());
    // Starts with a backup that matches the catalogue, so that the child's change is the one
    // difference between them.
    QVERIFY(backup_database_file(folder.database_path()));
    const QByteArray old_backup = file_bytes(folder.file("/bdd.db.backup"));
    folder.write_settings({{"Conf/Lang", "en"}, {"Infos/Version", kino::app_version}});

    QProcess child;
    // Runs this same executable again; the two arguments lead main() to change_and_wait() in this
    // test's folder.
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QString::fromLatin1(child_option), folder.path()});
    // The child's warnings pass through to this process's error output, and the pipe read below
    // carries its standard output alone.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    QVERIFY(child.waitForStarted());
    QDeadlineTimer deadline(60000);
    // Waits in slices of one second for a whole line. The loop also ends if the child dies or 60
    // seconds pass, and the comparison after it then fails instead of hanging.
    while (!child.canReadLine() && child.state() == QProcess::Running && !deadline.hasExpired())
        child.waitForReadyRead(1000);
    QCOMPARE(child.readLine(), QByteArray("changed\n"));
    child.kill();
    QVERIFY(child.waitForFinished());
    // Confirms that the child was killed and did not leave by itself, which might have let it do
    // its end-of-run work.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList changed = QStringList(shelf_titles) << "Eraserhead";
    QCOMPARE(stored_titles(folder.database_path()), changed);
    // The change reached the database but not the backup: this is the state that the next run has
    // to put right.
    QCOMPARE(file_bytes(folder.file("/bdd.db.backup")), old_backup);

    QTranslator translator;
    start_stop starter;
    starter.start(translator);
    {
        MainWindow window(starter.language(), kino::app_version);
        // This run has changed nothing, so its own flag cannot be what makes stop() renew the
        // backup.
        QVERIFY(!window.is_database_modified());
        starter.stop(window);
    }
    QCOMPARE(titles_in(folder.file("/bdd.db.backup")), changed);
    QCOMPARE(integrity_of(folder.file("/bdd.db.backup")), QStringLiteral("ok"));
    const QStringList kept = snapshot_paths(folder);
    QCOMPARE(kept.size(), 1);
    // The replaced backup was kept byte for byte, not written anew from its rows.
    QCOMPARE(file_bytes(kept.first()), old_backup);

    // Up to date now: a run that only looks leaves the backup alone.
    const QByteArray backup = file_bytes(folder.file("/bdd.db.backup"));
    // The date is compared as well as the bytes, because a backup rewritten with the same content
    // would show the same bytes.
    const QDateTime written = QFileInfo(folder.file("/bdd.db.backup")).lastModified();
    {
        MainWindow window(starter.language(), kino::app_version);
        starter.stop(window);
    }
    QCOMPARE(file_bytes(folder.file("/bdd.db.backup")), backup);
    QCOMPARE(QFileInfo(folder.file("/bdd.db.backup")).lastModified(), written);
    QCOMPARE(snapshot_paths(folder).size(), 1);
}

// A catalogue kept by another program in WAL mode, brought in: its titles
// come in, its journal mode does not. The catalogue and its backup stay in
// their own mode, and an export leaves no -wal or -shm file beside them.
void tst_catalogue_snapshots::wal_file_leaves_catalogue_its_journal_mode()
{
    test_folder folder;
    const QString other = folder.file("/wal films.db");
    fill_catalogue(other, {{QStringLiteral("Zelig"), kino::type_dvd, {}}});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wal"));
        db.setDatabaseName(other);
        QVERIFY(db.open());
        QSqlQuery mode(db);
        QVERIFY(mode.exec(QStringLiteral("PRAGMA journal_mode=WAL;")) && mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
    }
    // The block above has ended the query and the connection. Closing the last connection folds
    // the WAL back into the main file, so the file can be brought in on its own.
    QSqlDatabase::removeDatabase(QStringLiteral("wal"));
    const QByteArray rollback_mode("\x01\x01", 2); // the header's write and read versions
    // Bytes 18 and 19 of SQLite's header hold the write and read versions: 2 for WAL, 1 for a
    // rollback journal.
    QCOMPARE(file_bytes(other).mid(18, 2), QByteArray("\x02\x02", 2));
    fill_catalogue(folder.database_path(), shelf());
    QCOMPARE(file_bytes(folder.database_path()).mid(18, 2), rollback_mode);

    QTranslator translator;
    start_stop starter;
    starter.start(translator);
    {
        MainWindow window(starter.language(), kino::app_version);
        {
            modal_answers answers;
            answers.press(QMessageBox::Yes).accept(); // the last step catches a second box
            window.open_file(other);
            QCOMPARE(answers.answered(), 1);
        }
        QCOMPARE(listed_titles(window), QStringList {"Zelig"});
        modal_answers exporting;
        exporting.then(save_as(folder.file("/list.csv")));
        trigger_action(window, "action_export_csv");
        QVERIFY(exporting.finished());
        // Read while the window still has the database open, so a mode changed for the length of
        // the run would be seen too.
        QCOMPARE(file_bytes(folder.database_path()).mid(18, 2), rollback_mode);
        QVERIFY(!QFileInfo::exists(folder.database_path() + "-wal"));
        QVERIFY(!QFileInfo::exists(folder.database_path() + "-shm"));
        starter.stop(window);
    }
    QCOMPARE(stored_titles(folder.database_path()), QStringList {"Zelig"});
    QCOMPARE(integrity_of(folder.database_path()), QStringLiteral("ok"));
    QCOMPARE(file_bytes(folder.database_path()).mid(18, 2), rollback_mode);
    QCOMPARE(file_bytes(folder.file("/bdd.db.backup")).mid(18, 2), rollback_mode);
    QCOMPARE(titles_in(folder.file("/bdd.db.backup")), QStringList {"Zelig"});
    // The pattern also matches journals and temporary copies of the database or its backup, hidden
    // ones included, so the two names expected below rule out leftovers.
    const QStringList beside = QDir(folder.path()).entryList({QStringLiteral("bdd.db*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(beside, (QStringList {"bdd.db", "bdd.db.backup"}));
}

void tst_catalogue_snapshots::older_snapshot_comes_back_converted_data()
{
    QTest::addColumn<bool>("with_names");
    QTest::newRow("1.8a") << false;
    QTest::newRow("1.5, with its names") << true;
}

// A snapshot taken by an earlier version (no sort keys; in 1.5 the names in
// their old table): offered, converted as it comes in, with its loans; the
// snapshot itself is left as it was.
void tst_catalogue_snapshots::older_snapshot_comes_back_converted()
{
    QFETCH(bool, with_names);

    test_folder folder;
    fill_catalogue(folder.database_path(), shelf());
    const QStringList current = whole_content(folder.database_path());
    QVERIFY(QDir().mkpath(folder.file("/snapshots")));
    const QString older = folder.file("/snapshots/bdd-2026-01-05T18-00-00.db");
    // Both rows use the same old films table; the row for 1.5 adds the old table of names with one
    // name in it.
    QStringList statements {old_database::films_1_7};
    if (with_names)
        statements << old_database::names_1_5 << "INSERT INTO emprunteurs VALUES ('Paul');";
    // The flags of discs not lent are empty texts here, as the old layout allowed, and there is no
    // sort title.
    QVERIFY(old_database::build(
        older, statements,
        "INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
        "is_combo) VALUES (?,?,?,?,?,?,?,?);",
        {{1, "DVD", "Metropolis", 1, "", "Paul", "", 0}, {2, "COMBO", "Zelig", "", 1, "", "Anne", 1}}));
    const QByteArray older_bytes = file_bytes(older);
    {
        MainWindow window(kino::lang_en, kino::app_version);
        modal_answers answers;
        // One answer is enough: the conversion is announced in the same question and does not ask
        // again.
        answers.press(QMessageBox::Yes);
        window.open_file(older);
        QCOMPARE(answers.answered(), 1);
        // The question counts 4 titles in the current catalogue and 2 in the snapshot, then adds
        // the notice about the earlier version.
        QCOMPARE(answers.texts().first(),
                 snapshot_question(4, older, 2)
                     + "\nIt was written by an earlier version of Kinoshelf: the copy that replaces the catalogue is "
                       "converted to the current layout, and the file itself is left as it is.");
        QCOMPARE(listed_titles(window), (QStringList {"Metropolis", "Zelig"}));
        QVERIFY(window.is_database_modified());
    }
    QCOMPARE(file_bytes(older), older_bytes);
    QCOMPARE(integrity_of(folder.database_path()), QStringLiteral("ok"));
    // Metropolis had 1 and an empty text as its flags and now has 1 and 0. Its sort title
    // METROPOLIS has been added, and its Id and borrower are unchanged.
    QCOMPARE(old_database::films_literals(folder.database_path()),
             (QStringList {"1,'DVD','Metropolis',1,0,'Paul','',0,'METROPOLIS'",
                           "2,'COMBO','Zelig',0,1,'','Anne',1,'ZELIG'"}));
    if (with_names)
        QCOMPARE(stored_borrower_names(folder.database_path()), QStringList {"Paul"});
    // The old table of names must be gone after the conversion, whether or not the snapshot had
    // one.
    QVERIFY(!tables_in(folder.database_path()).contains("emprunteurs"));
    // The catalogue it replaced is a snapshot.
    const QStringList after = snapshot_paths(folder);
    QCOMPARE(after.size(), 2);
    QVERIFY(after.contains(older));
    // Picks the snapshot that is not the older one wherever it ranks in the list. It must hold the
    // four titles replaced, with their loans.
    QCOMPARE(whole_content(after.first() == older ? after.last() : after.first()), current);
}

void tst_catalogue_snapshots::restored_snapshot_and_new_one_stay_data()
{
    // Where the first of the ten snapshots lies relative to now; the others follow one minute
    // apart. With -30 they run from 30 to 21 minutes ago, with 60 from 60 to 69 minutes ahead.
    QTest::addColumn<int>("minutes_from_now");
    // Ten snapshots of today, the oldest brought back: the snapshot of the
    // current catalogue makes eleven, and retention would drop the oldest.
    QTest::newRow("the oldest of ten of today") << -30;
    // Ten snapshots named an hour ahead (the clock went back since): the new
    // snapshot would rank eleventh and go first.
    QTest::newRow("ten named an hour ahead") << 60;
}

void tst_catalogue_snapshots::restored_snapshot_and_new_one_stay()
{
    QFETCH(int, minutes_from_now);

    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime first = now.addSecs(minutes_from_now * 60);
    // The rows depend on all ten being of today. At 23:30, for example, a start 60 minutes ahead
    // falls on the next day, so the test is skipped.
    if (first.date() != now.date() || first.addSecs(10 * 60).date() != now.date())
        QSKIP("The ten snapshots would not all be of today so near midnight.");
    test_folder folder;
    const QString older = folder.file("/older.db");
    fill_catalogue(older, {{QStringLiteral("Zelig"), kino::type_dvd, {{kino::type_dvd, QStringLiteral("Anne")}}}});
    fill_catalogue(folder.database_path(), shelf());
    const QStringList current = whole_content(folder.database_path());
    QVERIFY(QDir().mkpath(folder.file("/snapshots")));
    QStringList made;
    // Fills the folder to exactly the number that retention keeps, so that one more snapshot goes
    // beyond it.
    for (int i = 0; i < snapshots::newest_kept; ++i) {
        // The program's own naming is used, so that these files are listed and dated like
        // snapshots it took itself.
        made << folder.file("/snapshots/" + snapshots::file_name(folder.database_path(), first.addSecs(i * 60)));
        // The first and oldest holds Zelig, the others the current shelf, so the list shows at
        // once which file was brought back.
        QVERIFY(QFile::copy(i == 0 ? older : folder.database_path(), made.last()));
    }
    const QString chosen = made.first();
    const QByteArray chosen_bytes = file_bytes(chosen);
    const QStringList chosen_content = whole_content(chosen);
    {
        MainWindow window(kino::lang_en, kino::app_version);
        modal_answers answers;
        answers.press(QMessageBox::Yes).accept();
        window.open_file(chosen);
        // The current shelf has 4 titles and the chosen snapshot 1, which also shows that the
        // question read the file with Zelig.
        QCOMPARE(answers.texts(), QStringList {snapshot_question(4, chosen, 1)});
        QCOMPARE(listed_titles(window), QStringList {"Zelig"});
        QVERIFY(window.is_database_modified());
    }
    // Brought back whole, and left as it was.
    QCOMPARE(whole_content(folder.database_path()), chosen_content);
    QCOMPARE(integrity_of(folder.database_path()), QStringLiteral("ok"));
    QCOMPARE(file_bytes(chosen), chosen_bytes);
    // The catalogue it replaced is a snapshot that stays.
    const QStringList after = snapshot_paths(folder);
    // One more than retention keeps: neither the snapshot brought back nor the new one may be
    // dropped by this run.
    QCOMPARE(after.size(), made.size() + 1);
    for (const QString &path : made)
        QVERIFY2(after.contains(path), qPrintable(path));
    // Removing the ten known paths leaves the new snapshot, wherever its date places it among
    // them.
    QStringList taken = after;
    for (const QString &path : made)
        taken.removeAll(path);
    QCOMPARE(taken.size(), 1);
    // What is left must hold the catalogue as it was before the replacement, not the one that was
    // brought in.
    QCOMPARE(whole_content(taken.first()), current);
    QCOMPARE(integrity_of(taken.first()), QStringLiteral("ok"));
}

void tst_catalogue_snapshots::unusable_snapshots_folder_keeps_backup_data()
{
    QTest::addColumn<bool>("file");
    QTest::newRow("a file in its place") << true;
    QTest::newRow("a read-only folder") << false;
}

// At Quit, the backup about to be replaced holds the titles deleted in the
// run; where it cannot join the snapshots it stays the backup, and is said.
void tst_catalogue_snapshots::unusable_snapshots_folder_keeps_backup()
{
    QFETCH(bool, file);

    test_folder folder;
    fill_catalogue(folder.database_path(), shelf(), {"Anne", "Paul"});
    // Gives the run an earlier backup that still holds Alien, the title deleted below.
    QVERIFY(backup_database_file(folder.database_path()));
    const QByteArray old_backup = file_bytes(folder.file("/bdd.db.backup"));
    folder.write_settings({{"Conf/Lang", "en"}, {"Infos/Version", kino::app_version}});
    const QString snapshot_folder = folder.file("/snapshots");
    if (file) {
        QVERIFY(write_file_bytes(snapshot_folder, "not a folder"));
    } else {
        QVERIFY(QDir().mkpath(snapshot_folder));
        // Without write permission the owner can list the folder but cannot create a file in it.
        QVERIFY(QFile::setPermissions(snapshot_folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    QTranslator translator;
    start_stop starter;
    starter.start(translator);
    {
        // Made before the window and held to the end of the block, so that both the deletion and
        // the backup at Quit run under it.
        const file_permissions_apply as_a_user;
        MainWindow window(starter.language(), kino::app_version);
        // The deletion's own snapshot cannot be taken either: Yes to go on.
        modal_answers answers;
        // The first Yes removes the lent Alien, the second goes on without a snapshot, and
        // accept() closes the message that stop() shows.
        answers.press(QMessageBox::Yes).press(QMessageBox::Yes).accept();
        select_titles(window, {"Alien"});
        choose_in_context_menu(window, "Remove");
        // The message about the backup must not have come yet: it belongs to the end of the run.
        QCOMPARE(answers.answered(), 2);
        QCOMPARE(listed_titles(window), (QStringList {"Brazil", "Casino", "Dune"}));
        starter.stop(window);
        QCOMPARE(answers.answered(), 3);
        const QString said = answers.texts().last();
        // Names both the backup that was not written and the folder that refused it; the system's
        // own reason follows and is not compared.
        QVERIFY2(said.startsWith(QStringLiteral("The backup copy %1 could not be written:\nThe backup copy it would "
                                                "replace cannot be kept in the folder %2:\n")
                                     .arg(folder.file("/bdd.db.backup"), snapshot_folder)),
                 qPrintable(said));
        QVERIFY(said.contains("The previous backup copy is kept as it was."));
    }
    // Gives the write permission back before the checks, because a failed check returns at once
    // and the temporary folder must still be removable.
    QFile::setPermissions(snapshot_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(file_bytes(folder.file("/bdd.db.backup")), old_backup);
    // Alien is still in the backup although the catalogue below has lost it. Renewing the backup
    // would have removed that copy with no snapshot to replace it.
    QCOMPARE(titles_in(folder.file("/bdd.db.backup")), shelf_titles);
    QCOMPARE(titles_in(folder.database_path()), (QStringList {"Brazil", "Casino", "Dune"}));
    QCOMPARE(integrity_of(folder.database_path()), QStringLiteral("ok"));
    // Deleting a title does not remove its borrower's name: Paul stays although his one loan went
    // with Alien.
    QCOMPARE(stored_borrower_names(folder.database_path()), (QStringList {"Anne", "Paul"}));
    if (file)
        QCOMPARE(file_bytes(snapshot_folder), QByteArray("not a folder"));
    else
        QCOMPARE(QDir(snapshot_folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

int main(int argc, char *argv[])
{
    // Comes before the QApplication, since a process may have just one and the child makes its
    // own, and before qExec(), which would reject the unknown option.
    if (argc == 3 && qstrcmp(argv[1], child_option) == 0)
        return change_and_wait(argc, argv);
    QApplication application(argc, argv);
    // Qt's own dialogs are widgets of this process, which the queued answers can find and drive;
    // the platform's file dialogs are not.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    tst_catalogue_snapshots test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_catalogue_snapshots.moc"

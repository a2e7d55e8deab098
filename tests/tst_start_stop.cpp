// The backup copy of the database, the end-of-run backup and the restart.

#include "app/core/database_backup.h"
#include "app/core/relaunch.h"
#include "app/start_stop.h"
#include "common/app_paths.h"
#include "common/constants.h"
#include "database_reading.h"
#include "file_bytes.h"
#include "file_size_limit.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "ui/main_window.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTranslator>

namespace {

// A catalogue of DVD titles, made through the program's requests.
void write_titles(const QString &path, const QStringList &titles)
{
    // Starts from no file, so a second call for the same path, as in failed_copy_keeps_old_backup,
    // leaves nothing of the first catalogue.
    QFile::remove(path);
    // The database object is gone when the function returns, so callers read and copy a file this
    // function no longer works on.
    sql_functions database(nullptr, path);
    database.run_query(request::recreate_films_table);
    for (const QString &title : titles)
        database.run_query(request::insert_title, title, kino::type_dvd);
}

} // namespace

// Qt Test calls a slot ending in _data first, then the slot of the same name once for each row it
// made. failed_copy_keeps_old_backup has no such partner and runs once.
class tst_start_stop : public QObject
{
    Q_OBJECT

private slots:
    void backup_data();
    void backup();
    void failed_copy_keeps_old_backup();
    void stop_backs_up_only_after_a_change_data();
    void stop_backs_up_only_after_a_change();
    void relaunch_decision_data();
    void relaunch_decision();
};

void tst_start_stop::backup_data()
{
    QTest::addColumn<QString>("source"); // "catalogue", "missing", or bytes that are no database
    QTest::addColumn<bool>("old_backup");
    // Empty asks for the default target; otherwise a path inside the test folder.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("result");
    // The file looked at after the call, also in rows that must fail, where it shows whether the
    // old backup is still there.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("backup_titles");

    const QStringList current {"Alien", "Brazil"};
    const QStringList older {"Older"};
    QTest::newRow("default target") << "catalogue" << false << "" << true << "/bdd.db.backup" << current;
    QTest::newRow("older backup replaced") << "catalogue" << true << "" << true << "/bdd.db.backup" << current;
    QTest::newRow("explicit target") << "catalogue" << false << "/bdd.db1_9.old" << true << "/bdd.db1_9.old" << current;
    QTest::newRow("missing source keeps old backup") << "missing" << true << "" << false << "/bdd.db.backup" << older;
    QTest::newRow("missing source, no backup")
        << "missing" << false << "" << false << "/bdd.db.backup" << QStringList();
    // Any word but the two known ones becomes the content of the source file, so here the database
    // is a file of the seven letters "current", and the copy has to be refused.
    QTest::newRow("text source keeps old backup") << "current" << true << "" << false << "/bdd.db.backup" << older;
}

void tst_start_stop::backup()
{
    QFETCH(QString, source);
    QFETCH(bool, old_backup);
    QFETCH(QString, target);
    QFETCH(bool, result);
    QFETCH(QString, written);
    QFETCH(QStringList, backup_titles);

    test_folder folder;
    if (source == QLatin1String("catalogue"))
        write_titles(folder.database_path(), {"Alien", "Brazil"});
    else if (source != QLatin1String("missing"))
        QVERIFY(write_file_bytes(folder.database_path(), source.toUtf8()));
    if (old_backup)
        write_titles(folder.file("/bdd.db.backup"), {"Older"});
    // Read before the call, because the backup may not change its source by a single byte.
    const QByteArray source_bytes = file_bytes(folder.database_path());
    const QString target_path = target.isEmpty() ? QString() : folder.file(target);
    QCOMPARE(backup_database_file(folder.database_path(), target_path), result);
    QCOMPARE(titles_in(folder.file(written)), backup_titles);
    if (result)
        QCOMPARE(integrity_of(folder.file(written)), QStringLiteral("ok"));
    if (!target.isEmpty())
        QVERIFY(!QFile::exists(folder.file("/bdd.db.backup")));
    // Only a replaced backup moves among the snapshots, whole.
    const QStringList kept = QDir(folder.file("/snapshots")).entryList(QDir::Files);
    // True in one row, "older backup replaced". The failing rows with an old backup leave it where
    // it is, so they expect no snapshot.
    const bool replaced = result && old_backup && target.isEmpty();
    QCOMPARE(kept.size(), replaced ? 1 : 0);
    if (replaced)
        QCOMPARE(titles_in(folder.file("/snapshots/" + kept.first())), QStringList {"Older"});
    QCOMPARE(file_bytes(folder.database_path()), source_bytes);
    // SQLite by default creates a file when it opens a path that does not exist; a missing source
    // must still be missing afterwards.
    QCOMPARE(QFile::exists(folder.database_path()), source != QLatin1String("missing"));
}

void tst_start_stop::failed_copy_keeps_old_backup()
{
    test_folder folder;
    write_titles(folder.database_path(), {"Alien"});
    // A backup path that is a folder cannot be replaced by a file.
    const QString backup_folder = folder.file("/bdd.db.backup");
    // The folder inside keeps the backup path from being empty, so a plain folder removal cannot
    // clear it away either.
    QVERIFY(QDir().mkpath(backup_folder + "/inside"));
    QVERIFY(!backup_database_file(folder.database_path()));
    QVERIFY(QFileInfo(backup_folder + "/inside").isDir());

    // A disk that fills up during the copy leaves the old backup whole.
    const QString old_backup = folder.file("/older.backup");
    QVERIFY(write_file_bytes(old_backup, "older"));
    QStringList many;
    // Two hundred rows push the file past 8 KiB, twice the limit set below, so the copy cannot
    // fit.
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("Title %1").arg(i);
    write_titles(folder.database_path(), many);
    QVERIFY(file_bytes(folder.database_path()).size() > 8 * 1024);
    {
        const file_size_limit disk_fills_up(4096);
        QVERIFY(!backup_database_file(folder.database_path(), old_backup));
    }
    QCOMPARE(file_bytes(old_backup), QByteArray("older"));
    // The name filter would also find a half-written copy left beside the backup under a name
    // containing "older".
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter("older"), QStringList {"older.backup"});
}

void tst_start_stop::stop_backs_up_only_after_a_change_data()
{
    QTest::addColumn<bool>("add_title");
    QTest::newRow("only browsed") << false;
    QTest::newRow("added a title") << true;
}

void tst_start_stop::stop_backs_up_only_after_a_change()
{
    QFETCH(bool, add_title);

    test_folder folder;
    QTranslator translator;
    start_stop starter;
    starter.start(translator);
    {
        MainWindow window(starter.language(), QString());
        QVERIFY(!window.is_database_modified());
        // Goes straight to the window's database, without a form, and the window must still count
        // it as a change.
        if (add_title)
            window.database()->run_query(request::insert_title, QStringLiteral("Alien"), kino::type_dvd);
        QCOMPARE(window.is_database_modified(), add_title);
        // Called while the window still exists; the backup is looked at only after the window is
        // gone.
        starter.stop(window);
    }
    QCOMPARE(QFile::exists(folder.file("/bdd.db.backup")), add_title);
    if (add_title) {
        QCOMPARE(titles_in(folder.file("/bdd.db.backup")), QStringList {"Alien"});
        QCOMPARE(integrity_of(folder.file("/bdd.db.backup")), QStringLiteral("ok"));
    }
}

void tst_start_stop::relaunch_decision_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("relaunched");
    QTest::addColumn<QStringList>("passed_on");

    const QStringList options {"/opt/kinoshelf/kinoshelf", "-reverse"};
    const QStringList with_file {"/opt/kinoshelf/kinoshelf", "-reverse", "/home/me/snapshots/bdd-2026-12-16.db"};
    QTest::newRow("quit") << 0 << options << false << QStringList();
    QTest::newRow("restart") << 1 << options << true << QStringList {"-reverse"};
    // Not only 1 restarts: of the codes tried here, 0 is the one that ends the program for good.
    QTest::newRow("any other code") << 8 << options << true << QStringList {"-reverse"};
    // The new instance does not offer the opened file a second time.
    QTest::newRow("restart after opening a file") << 1 << with_file << true << QStringList {"-reverse"};
    QTest::newRow("only a file") << 1 << QStringList {"/opt/kinoshelf/kinoshelf", "films.db"} << true << QStringList();
}

void tst_start_stop::relaunch_decision()
{
    QFETCH(int, code);
    QFETCH(QStringList, arguments);
    QFETCH(bool, relaunched);
    QFETCH(QStringList, passed_on);

    const QString opened = file_argument(arguments);
    // The rule written out: "-reverse" in last place gives an empty string, "films.db" in last
    // place gives "films.db".
    QCOMPARE(opened, arguments.last().startsWith('-') ? QString() : arguments.last());
    QString started_program;
    QStringList started_arguments;
    // The lambda takes the place of the real process start: it notes what it was asked to launch
    // and reports success. In the "quit" row it must not be called, so both variables stay empty.
    const bool started = relaunch_if_requested(
        code, arguments,
        [&](const QString &program, const QStringList &args) {
            started_program = program;
            started_arguments = args;
            return true;
        },
        opened);
    QCOMPARE(started, relaunched);
    QCOMPARE(started_program, relaunched ? arguments.first() : QString());
    // The new instance gets the same arguments, not its own path once more.
    QCOMPARE(started_arguments, passed_on);
}

QTEST_MAIN(tst_start_stop)
#include "tst_start_stop.moc"

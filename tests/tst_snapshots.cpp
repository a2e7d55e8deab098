// The catalogue's snapshots: which are kept, how one is taken and checked,
// the backup kept as one, the stale temporary files, and what a file must
// be to take the catalogue's place.

#include "database_reading.h"
#include "file_bytes.h"
#include "file_permissions_apply.h"
#include "store/database_copy.h"
#include "store/snapshots.h"
#include "test_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>

namespace {

// Precise to the minute; a test that needs seconds adds them with addSecs.
const QString stamp = QStringLiteral("yyyy-MM-dd HH:mm");

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, stamp);
}

// A catalogue of these DVD titles in the layout the program writes, made by
// the test's own connection; `with_films` false leaves the titles table out.
void write_catalogue(const QString &path, const QStringList &titles, bool with_films = true)
{
    // Some tests write the same path twice, and CREATE TABLE would fail on a file that already has
    // the table.
    QFile::remove(path);
    {
        // The connection has its own name and lives in this block: Qt requires that no
        // QSqlDatabase or QSqlQuery still uses a connection when removeDatabase is called below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writing"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // One transaction for all rows, since the damaged-file case inserts 2000 titles and a
        // commit for each would be slow.
        QVERIFY(db.transaction());
        QSqlQuery query(db);
        if (with_films) {
            QVERIFY(query.exec("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), "
                               "title VARCHAR(100), dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to "
                               "VARCHAR(20), bluray_lent_to VARCHAR(20), is_combo INTEGER, sort_title "
                               "VARCHAR(100));"));
            for (const QString &title : titles) {
                QVERIFY(query.prepare("INSERT INTO films (type,title,dvd_lent,bluray_lent,is_combo,sort_title) "
                                      "VALUES ('DVD',?,'','',0,?);"));
                query.addBindValue(title);
                query.addBindValue(title.toUpper());
                QVERIFY(query.exec());
            }
        } else {
            QVERIFY(query.exec("CREATE TABLE notes (text);"));
        }
        // Ends the last statement before the commit and the close, so that no open query holds on
        // to the connection.
        query.clear();
        QVERIFY(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writing"));
}

void set_modified(const QString &path, const QDateTime &when)
{
    // ReadWrite leaves the content alone, where WriteOnly by itself would empty the file. The time
    // can only be set on an open file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Hidden files are listed too, so that a leftover with a leading dot would also break a
// comparison. A snapshots folder that does not exist gives an empty list.
QStringList snapshot_names(const test_folder &folder)
{
    return QDir(folder.file("/snapshots")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Tests the snapshot functions directly, on small SQLite files built in a temporary folder. The
// data methods supply tables of cases, while the tests without one follow a whole operation:
// taking, keeping the old backup, or failing to renew it. Times are passed in or set on the files,
// so that retention, names and ages do not depend on when the tests run.
class tst_snapshots : public QObject
{
    Q_OBJECT

private slots:
    void retention_data();
    void retention();
    void taken_snapshot_is_checked_and_pruned();
    void backup_kept_by_rename();
    void failed_rename_keeps_backup();
    void stale_temporaries_data();
    void stale_temporaries();
    void backup_behind_data();
    void backup_behind();
    void inspected_files_data();
    void inspected_files();
    void names_data();
    void names();
};

void tst_snapshots::retention_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("kept");

    // Now is 16 December 2026, noon: the 30 days run from 17 November, the
    // 12 months from January 2026.
    QStringList series;
    // Twelve snapshots of the same day, at 00:00 to 11:00. The newest ten are 02:00 to 11:00; the
    // two earlier ones go, because a newer one already stands for that day.
    for (int hour = 0; hour < 12; ++hour)
        series << QStringLiteral("2026-12-16 %1:00").arg(hour, 2, 10, QLatin1Char('0'));
    // The newest of a day or month wins: 20:00 over 09:00 on 15 December, 31 October over 2
    // October. 16 November lies one day outside the 30 days and its month already has 20 November.
    // 5 January falls in the first of the 12 months, while 30 December 2025 is too old for any
    // rule.
    series << "2026-12-15 09:00"
           << "2026-12-15 20:00"
           << "2026-11-20 08:00"
           << "2026-11-20 18:00"
           << "2026-11-16 10:00"
           << "2026-10-02 10:00"
           << "2026-10-31 23:00"
           << "2026-01-05 10:00"
           << "2025-12-30 10:00"
           << "2024-06-01 10:00";
    QStringList kept;
    for (int hour = 2; hour < 12; ++hour)
        kept << QStringLiteral("2026-12-16 %1:00").arg(hour, 2, 10, QLatin1Char('0'));
    kept << "2026-12-15 20:00"
         << "2026-11-20 18:00"
         << "2026-10-31 23:00"
         << "2026-01-05 10:00";
    QTest::newRow("a year of runs") << series << kept;

    // Three snapshots are fewer than ten, so all stay however old they are. Their order is mixed
    // on purpose of the check: the result may not depend on a sorted list.
    const QStringList old {"2020-03-01 10:00", "2019-01-01 10:00", "2021-07-14 10:00"};
    QTest::newRow("few and old: the newest ten stay") << old << old;

    QStringList daily;
    QStringList daily_kept;
    // One a day from 1 October: the newest ten, then one a day back to
    // 17 November, then the newest of October.
    for (QDate day(2026, 10, 1); day <= QDate(2026, 12, 16); day = day.addDays(1)) {
        const QString text = day.toString("yyyy-MM-dd") + " 08:00";
        daily << text;
        // 17 November to 16 December makes 30 days, and 31 October brings the kept ones to 31. The
        // first half of November has no survivor of its own, since 30 November already stands for
        // that month.
        if (day >= QDate(2026, 11, 17) || day == QDate(2026, 10, 31))
            daily_kept << text;
    }
    QTest::newRow("one a day") << daily << daily_kept;
}

void tst_snapshots::retention()
{
    QFETCH(QStringList, taken);
    QFETCH(QStringList, kept);

    QList<QDateTime> times;
    for (const QString &text : taken)
        times << at(text);
    // Only times go in and only flags come out, one for each time at the same index, so the rule
    // is tested without any files.
    const std::vector<bool> keep = snapshots::retained(times, at("2026-12-16 12:00"));
    QCOMPARE(keep.size(), static_cast<size_t>(taken.size()));
    QStringList actual;
    for (qsizetype i = 0; i < taken.size(); ++i) {
        if (keep[static_cast<size_t>(i)])
            actual << taken[i];
    }
    // The flags follow the order of the input, which differs from that of the expected list;
    // sorting both compares them as sets.
    std::sort(actual.begin(), actual.end());
    std::sort(kept.begin(), kept.end());
    QCOMPARE(actual, kept);
}

// A snapshot holds the catalogue as it was, reads whole, and makes the
// oldest of more than ten old snapshots go.
void tst_snapshots::taken_snapshot_is_checked_and_pruned()
{
    test_folder folder;
    const QString database = folder.database_path();
    write_catalogue(database, {"Alien", "Brazil", "Casino"});
    QVERIFY(QDir().mkpath(folder.file("/snapshots")));
    QStringList old_names;
    // Twelve old snapshots, 2001 to 2012, all outside the 30 days and the 12 months. Only the rule
    // of the newest ten can keep them.
    for (int year = 2001; year <= 2012; ++year) {
        const QString name = QStringLiteral("bdd-%1-05-01T10-00-00.db").arg(year);
        old_names << name;
        QVERIFY(QFile::copy(database, folder.file("/snapshots/" + name)));
    }
    // Not a snapshot of this database: left alone.
    QVERIFY(write_file_bytes(folder.file("/snapshots/other-2001-01-01T10-00-00.db"), "other"));

    // The added five seconds show up as the 05 at the end of the file name.
    const QDateTime now = at("2026-12-16 10:42").addSecs(5);
    const snapshots::outcome first = snapshots::take(database, now);
    QVERIFY2(first.ok(), qPrintable(first.reason));
    QCOMPARE(first.path, folder.file("/snapshots/bdd-2026-12-16T10-42-05.db"));
    QCOMPARE(integrity_of(first.path), QStringLiteral("ok"));
    QCOMPARE(titles_in(first.path), (QStringList {"Alien", "Brazil", "Casino"}));

    // The catalogue changes while the time stays the same. The second snapshot must get a name of
    // its own, ending in -2, instead of replacing the first.
    write_catalogue(database, {"Alien"});
    const snapshots::outcome second = snapshots::take(database, now);
    QVERIFY2(second.ok(), qPrintable(second.reason));
    QCOMPARE(second.path, folder.file("/snapshots/bdd-2026-12-16T10-42-05-2.db"));
    QCOMPARE(titles_in(second.path), QStringList {"Alien"});

    // The two new ones and the eight newest old ones.
    const QStringList expected = QStringList {"bdd-2026-12-16T10-42-05-2.db", "bdd-2026-12-16T10-42-05.db"}
        + old_names.mid(4) + QStringList {"other-2001-01-01T10-00-00.db"};
    QStringList sorted_expected = expected;
    sorted_expected.sort();
    QCOMPARE(snapshot_names(folder), sorted_expected);
    // The list starts with the newest, and of two snapshots from the same second the one numbered
    // -2 counts as newer.
    QCOMPARE(snapshots::list(database).front().path, second.path);
}

// The backup a new one replaces joins the snapshots under the time it was
// written: the same file under a second name, not a copy, while it stays
// the backup until the new one is in place.
void tst_snapshots::backup_kept_by_rename()
{
    test_folder folder;
    const QString backup = folder.file("/bdd.db.backup");
    write_catalogue(backup, {"Alien"});
    // The snapshot's name is made from this modification time, 08:30 becoming T08-30-00, not from
    // the time of the call.
    set_modified(backup, at("2026-12-01 08:30"));
    const QByteArray bytes = file_bytes(backup);
    struct stat before
    {
    };
    QCOMPARE(::stat(QFile::encodeName(backup).constData(), &before), 0);

    const snapshots::outcome kept = snapshots::keep_as_snapshot(folder.database_path(), backup);
    QVERIFY2(kept.ok(), qPrintable(kept.reason));
    QCOMPARE(kept.path, folder.file("/snapshots/bdd-2026-12-01T08-30-00.db"));
    QCOMPARE(file_bytes(backup), bytes);
    QCOMPARE(file_bytes(kept.path), bytes);
    struct stat after
    {
    };
    QCOMPARE(::stat(QFile::encodeName(kept.path).constData(), &after), 0);
    // The same inode number under both names proves a hard link; equal bytes alone would also fit
    // a copy.
    QCOMPARE(after.st_ino, before.st_ino);
}

// The new backup cannot take the old one's name (its folder turned
// read-only meanwhile): the old backup is still there, whole, and no second
// name of it stays among the snapshots.
void tst_snapshots::failed_rename_keeps_backup()
{
    test_folder folder;
    const QString database = folder.database_path();
    const QString backup = folder.file("/bdd.db.backup");
    // Backup and database hold different titles, so the checks below can tell the old backup from
    // a new one.
    write_catalogue(backup, {"Alien", "Brazil"});
    write_catalogue(database, {"Alien"});
    const QByteArray old_backup = file_bytes(backup);
    QVERIFY(QDir().mkpath(folder.file("/snapshots")));

    snapshots::outcome renewed;
    {
        // Root is not held back by a folder's permission bits, so this guard must be alive while
        // the renewal runs. The block ends it straight afterwards.
        const file_permissions_apply as_a_user;
        // The callback takes away write permission during the renewal. Giving a file a new name
        // needs write access to its folder, so the last step fails after the earlier work has been
        // done.
        renewed = snapshots::renew_backup(database, backup, nullptr, [&] {
            QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        });
        // Write permission comes back before any check can leave the function, as otherwise the
        // temporary folder could not be cleared.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QVERIFY(!renewed.ok());
    QVERIFY(!renewed.reason.isEmpty());
    QCOMPARE(file_bytes(backup), old_backup);
    QCOMPARE(titles_in(backup), (QStringList {"Alien", "Brazil"}));
    // The old backup was given a second name on the way; an empty folder shows that it was taken
    // back after the failure.
    QCOMPARE(snapshot_names(folder), QStringList());
    QCOMPARE(titles_in(database), QStringList {"Alien"});
}

void tst_snapshots::stale_temporaries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("age_minutes");
    QTest::addColumn<bool>("removed");

    // Age separates a leftover from a copy still being written: of the same name, 60 minutes goes
    // and 1 minute stays. The limit itself lies somewhere between and is not tested.
    QTest::newRow("backup's, old") << "/bdd.db.backup.aB3xYz" << 60 << true;
    QTest::newRow("backup's, being written") << "/bdd.db.backup.aB3xYz" << 1 << false;
    QTest::newRow("snapshot's, old") << "/snapshots/bdd-2026-12-16T10-42-05.db.Qw12er" << 60 << true;
    QTest::newRow("snapshot's, being written") << "/snapshots/bdd-2026-12-16T10-42-05.db.Qw12er" << 1 << false;
    // Finished files stay at any age; these two are ten hours old.
    QTest::newRow("the backup itself") << "/bdd.db.backup" << 600 << false;
    QTest::newRow("a snapshot") << "/snapshots/bdd-2026-12-16T10-42-05.db" << 600 << false;
    QTest::newRow("another database's") << "/films.db.backup.aB3xYz" << 60 << false;
    // The ending has five characters where the temporary files above have six random ones, so the
    // beginning of the name and the age are not enough to remove a file.
    QTest::newRow("a user's file") << "/bdd.db.backup.notes" << 60 << false;
}

void tst_snapshots::stale_temporaries()
{
    QFETCH(QString, name);
    QFETCH(int, age_minutes);
    QFETCH(bool, removed);

    test_folder folder;
    QVERIFY(QDir().mkpath(folder.file("/snapshots")));
    const QString path = folder.file(name);
    QVERIFY(write_file_bytes(path, "half a copy"));
    // One value serves for both the file's time and the call, which makes the age exact however
    // long the test takes.
    const QDateTime now = QDateTime::currentDateTime();
    set_modified(path, now.addSecs(-60 * age_minutes));

    snapshots::remove_stale_temporaries(folder.database_path(), now);
    QCOMPARE(QFile::exists(path), !removed);
}

void tst_snapshots::backup_behind_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("backup_age"); // seconds older than the database; -1: no backup
    QTest::addColumn<bool>("behind");

    // A negative age means newer: subtracting -60 puts the backup 60 seconds after the change.
    QTest::newRow("backup written after the last change") << QStringList {"Alien"} << -60 << false;
    QTest::newRow("changed after its backup") << QStringList {"Alien"} << 60 << true;
    QTest::newRow("titles, never backed up") << QStringList {"Alien"} << -1 << true;
    // An empty catalogue has nothing to lose, so a missing backup does not count as behind, unlike
    // in the row before.
    QTest::newRow("new and empty, never backed up") << QStringList() << -1 << false;
}

void tst_snapshots::backup_behind()
{
    QFETCH(QStringList, titles);
    QFETCH(int, backup_age);
    QFETCH(bool, behind);

    test_folder folder;
    write_catalogue(folder.database_path(), titles);
    // An hour in the past, so that a backup written 60 seconds later still does not lie in the
    // future.
    const QDateTime changed = QDateTime::currentDateTime().addSecs(-3600);
    set_modified(folder.database_path(), changed);
    // -1 is reserved for having no backup, so a row cannot ask for one that is a single second
    // newer.
    if (backup_age != -1) {
        write_catalogue(folder.file("/bdd.db.backup"), titles);
        set_modified(folder.file("/bdd.db.backup"), changed.addSecs(-backup_age));
    }
    QCOMPARE(backup_is_behind(folder.database_path()), behind);
}

void tst_snapshots::inspected_files_data()
{
    QTest::addColumn<QString>("content");
    // Held as an int, which spares the enum a metatype declaration and lets a failure print a
    // number.
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("titles");

    using kind = catalogue_file::kind;
    QTest::newRow("catalogue") << "catalogue" << int(kind::catalogue) << qint64(2);
    QTest::newRow("empty catalogue") << "empty catalogue" << int(kind::catalogue) << qint64(0);
    QTest::newRow("another database") << "other database" << int(kind::not_catalogue) << qint64(0);
    // The titles count stays 0 for a damaged file, although part of its rows might still be
    // readable.
    QTest::newRow("damaged catalogue") << "damaged" << int(kind::damaged) << qint64(0);
    QTest::newRow("text") << "text" << int(kind::not_database) << qint64(0);
    QTest::newRow("no bytes") << "no bytes" << int(kind::not_database) << qint64(0);
    QTest::newRow("folder") << "folder" << int(kind::folder) << qint64(0);
    QTest::newRow("missing") << "missing" << int(kind::missing) << qint64(0);
}

void tst_snapshots::inspected_files()
{
    QFETCH(QString, content);
    QFETCH(int, kind);
    QFETCH(qint64, titles);

    test_folder folder;
    const QString path = folder.file("/chosen.db");
    if (content == "catalogue") {
        write_catalogue(path, {"Alien", "Brazil"});
    } else if (content == "empty catalogue") {
        write_catalogue(path, {});
    } else if (content == "other database") {
        write_catalogue(path, {}, false);
    } else if (content == "damaged") {
        QStringList many;
        // So many titles make the file large enough for the overwritten stretch to lie well inside
        // it.
        for (int i = 0; i < 2000; ++i)
            many << QStringLiteral("Title %1").arg(i);
        write_catalogue(path, many);
        // 8192 bytes from the middle are replaced. The header at the start stays intact, so the
        // file still looks like a database and the damage shows only in its content.
        QByteArray bytes = file_bytes(path);
        // Pages of the titles overwritten in the middle of the file.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 8192; ++i)
            bytes[i] = char(i * 7);
        QVERIFY(write_file_bytes(path, bytes));
    } else if (content == "text") {
        QVERIFY(write_file_bytes(path, "Title;Type\nAlien;DVD\n"));
    } else if (content == "no bytes") {
        QVERIFY(write_file_bytes(path, QByteArray()));
    } else if (content == "folder") {
        QVERIFY(QDir().mkpath(path));
    }
    // A folder or a missing path has no bytes to compare; for these, only existence is checked at
    // the end.
    const QByteArray before = QFileInfo(path).isFile() ? file_bytes(path) : QByteArray();

    const catalogue_file found = inspect_catalogue(path, true);
    QCOMPARE(int(found.found), kind);
    QCOMPARE(found.titles, titles);
    // Nothing of the file changes, and nothing is made where nothing was.
    if (QFileInfo(path).isFile())
        QCOMPARE(file_bytes(path), before);
    // Opening a missing path with SQLite can create an empty file, so the missing case must still
    // be missing after the inspection.
    QCOMPARE(QFileInfo::exists(path), content != "missing");
}

void tst_snapshots::names_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("taken");

    QTest::newRow("snapshot") << "/data/bdd.db"
                              << "bdd-2026-12-16T10-42-05.db"
                              << "2026-12-16 10:42:05";
    // The -2 only separates names within one second; the time read from the name is the same.
    QTest::newRow("second of a second") << "/data/bdd.db"
                                        << "bdd-2026-12-16T10-42-05-2.db"
                                        << "2026-12-16 10:42:05";
    // Only the last extension of the database is dropped, so my.films.sqlite gives my.films. The
    // snapshot itself ends in .db whatever the database's extension.
    QTest::newRow("dotted name") << "/data/my.films.sqlite"
                                 << "my.films-2026-01-02T03-04-05.db"
                                 << "2026-01-02 03:04:05";
    QTest::newRow("another database's") << "/data/bdd.db"
                                        << "films-2026-12-16T10-42-05.db"
                                        << "";
    QTest::newRow("temporary file") << "/data/bdd.db"
                                    << "bdd-2026-12-16T10-42-05.db.aB3xYz"
                                    << "";
    // The name has the right shape but month 13, so the date has to be checked and not just the
    // pattern.
    QTest::newRow("no such time") << "/data/bdd.db"
                                  << "bdd-2026-13-16T10-42-05.db"
                                  << "";
}

void tst_snapshots::names()
{
    QFETCH(QString, database);
    QFETCH(QString, name);
    QFETCH(QString, taken);

    const QDateTime when = snapshots::taken_at(database, name);
    // An invalid QDateTime gives an empty string, which is how the rows with an empty time expect
    // a rejected name.
    QCOMPARE(when.toString("yyyy-MM-dd HH:mm:ss"), taken);
    // The way back from time to name is checked as well, except for the -2 name: its number cannot
    // be recovered from the time alone.
    if (!taken.isEmpty() && !name.contains("-2.db"))
        QCOMPARE(snapshots::file_name(database, when), name);
}

// SQLite and file access need no windows, so the test runs with a QCoreApplication.
QTEST_GUILESS_MAIN(tst_snapshots)
#include "tst_snapshots.moc"

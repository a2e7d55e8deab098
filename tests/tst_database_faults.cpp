// Faults of the database file under the running program: another program's
// lock at start, the file deleted, damaged or unwritable, a writer busy
// during the end-of-run copy, a journal left by a killed writer. Each case
// ends with the data checked in the database and in its backup.

#include "app/core/database_backup.h"
#include "app/start_stop.h"
#include "catalogue_fixture.h"
#include "common/constants.h"
#include "database_reading.h"
#include "file_bytes.h"
#include "file_permissions_apply.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "sqlite_child.h"
#include "store/database_copy.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"
#include "write_lock_holder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {

const QString restore_warning = QStringLiteral("Database cannot be opened.\nBackup will be load if exists");
const QString cannot_modify = QStringLiteral("Database cannot be modified.\nReturn error is :\n");
const QByteArray sqlite_header("SQLite format 3", 16);

// Every name under the folder with its bytes' hash, "/" after a folder:
// what a start must leave exactly as it found it. The settings file, which
// every start completes, is named without its bytes.
QStringList tree_of(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        const QFileInfo info(name);
        const QString relative = QDir(root).relativeFilePath(name);
        if (info.isDir())
            entries << relative + QLatin1Char('/');
        else if (relative == kino::settings_file.mid(1))
            entries << relative;
        else
            entries << QStringLiteral("%1 %2").arg(relative).arg(qHash(file_bytes(name)));
    }
    entries.sort();
    return entries;
}

QStringList numbered(const QString &prefix, int count)
{
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QStringLiteral("%1 %2").arg(prefix).arg(i, 5, 10, QLatin1Char('0'));
    return titles;
}

// A catalogue of `titles` written in one batch of changes.
void write_catalogue(const QString &path, const QStringList &titles)
{
    sql_functions database(nullptr, path);
    database.run_query(request::recreate_films_table);
    database.run_query(request::begin_batch);
    for (const QString &title : titles)
        database.run_query(request::insert_title, title, kino::type_dvd);
    database.run_query(request::commit_batch);
}

QStringList sorted(QStringList titles)
{
    titles.sort();
    return titles;
}

// The files set aside beside the database.
QStringList set_aside_names(const test_folder &folder)
{
    return QDir(folder.path())
        .entryList({QStringLiteral("bdd.db.damaged-*")},
                   QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The program as main() runs it, in a test folder whose database holds
// `titles` and whose backup holds the same.
class program
{
public:
    explicit program(const test_folder &folder)
        : m_folder(folder)
    {
        folder.write_settings({{kino::key_version, kino::app_version}, {kino::key_base_file, folder.database_path()}});
        m_starter.start(m_translator);
    }
    void open() { m_window = std::make_unique<MainWindow>(m_starter.language(), kino::app_version); }
    MainWindow &window() { return *m_window; }
    sql_functions &database() { return *m_window->database(); }
    int list_rows() const { return static_cast<int>(listed_rows(*m_window).size()); }
    // Quit: the end-of-run work, then the window goes.
    void quit()
    {
        m_starter.stop(*m_window);
        m_window.reset();
    }

private:
    const test_folder &m_folder;
    QTranslator m_translator;
    start_stop m_starter;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace

class tst_database_faults : public QObject
{
    Q_OBJECT

private slots:
    void lock_across_start();
    void file_deleted_during_run();
    void file_replaced_during_run_data();
    void file_replaced_during_run();
    void damaged_file_at_start_data();
    void damaged_file_at_start();
    void damaged_file_beside_its_backup_data();
    void damaged_file_beside_its_backup();
    void path_is_no_catalogue_data();
    void path_is_no_catalogue();
    void damaged_backup_of_a_lost_file_data();
    void damaged_backup_of_a_lost_file();
    void failed_change_writes_no_backup_data();
    void failed_change_writes_no_backup();
    void writer_during_backup();
    void stale_journal_at_restore_data();
    void stale_journal_at_restore();
    void unwritable_database_data();
    void unwritable_database();

private:
    // The database and its backup, both holding `count` titles.
    QStringList prepare(const test_folder &folder, int count = 50, const QString &prefix = QStringLiteral("Kept"))
    {
        const QStringList titles = numbered(prefix, count);
        write_catalogue(folder.database_path(), titles);
        if (!QFile::copy(folder.database_path(), folder.file("/bdd.db.backup")))
            return {};
        return titles;
    }
};

// The driver waits 5 s for a lock before it gives up. The other program
// keeps its lock past the first reads of the start and the check of the
// titles table, and lets it go while a re-creation of the table would wait
// for it: a re-created table would then be empty.
void tst_database_faults::lock_across_start()
{
    test_folder folder;
    const QStringList titles = prepare(folder);
    QVERIFY(!titles.isEmpty());
    const QByteArray backup = file_bytes(folder.file("/bdd.db.backup"));

    program kinoshelf(folder);
    modal_answers answers;
    answers.accept().accept().accept();
    write_lock_holder writer(folder.database_path(), 7500);
    QVERIFY2(writer.locked(), qPrintable(writer.error()));
    kinoshelf.open();
    writer.release();
    QCOMPARE(kinoshelf.list_rows(), titles.size());
    kinoshelf.quit();
    QCOMPARE(sorted(titles_in(folder.database_path())), titles);
    QCOMPARE(file_bytes(folder.file("/bdd.db.backup")), backup);

    QCOMPARE(answers.texts().size(), 1);
    QVERIFY2(answers.texts()[0].startsWith(
                 QStringLiteral("The database file %1 could not be read:\n").arg(folder.database_path())),
             qPrintable(answers.texts()[0]));
    QVERIFY(answers.texts()[0].contains(QStringLiteral("locked")));
}

void tst_database_faults::file_deleted_during_run()
{
    test_folder folder;
    const QStringList titles = prepare(folder);
    QVERIFY(!titles.isEmpty());

    program kinoshelf(folder);
    kinoshelf.open();
    kinoshelf.database().run_query(request::insert_title, QStringLiteral("Lost with the file"), kino::type_dvd);
    QVERIFY(kinoshelf.window().is_database_modified());
    QVERIFY(QFile::remove(folder.database_path()));

    modal_answers answers;
    answers.accept().accept().accept();
    kinoshelf.window().refresh_after_change(0);
    QCOMPARE(answers.texts(), QStringList {restore_warning});
    QCOMPARE(kinoshelf.list_rows(), titles.size());
    kinoshelf.database().run_query(request::insert_title, QStringLiteral("Added after"), kino::type_dvd);
    kinoshelf.quit();
    QCOMPARE(answers.texts(), QStringList {restore_warning});

    const QStringList expected = sorted(titles + QStringList {QStringLiteral("Added after")});
    QCOMPARE(sorted(titles_in(folder.database_path())), expected);
    QCOMPARE(integrity_of(folder.file("/bdd.db.backup")), QStringLiteral("ok"));
    QCOMPARE(sorted(titles_in(folder.file("/bdd.db.backup"))), expected);
}

void tst_database_faults::file_replaced_during_run_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another file renamed over it") << "rename";
    QTest::newRow("deleted, another copied in its place") << "copy";
    QTest::newRow("rewritten by another program") << "write";
    QTest::newRow("a snapshot copied into it") << "restore";
}

// The program keeps its connection for the run. Whatever happened to its
// file meanwhile, the next request reads the catalogue now at the path, and
// a change goes into that one, silently: nothing was lost.
void tst_database_faults::file_replaced_during_run()
{
    QFETCH(QString, how);
    test_folder folder;
    const QStringList kept = prepare(folder);
    QVERIFY(!kept.isEmpty());
    const QString path = folder.database_path();
    const QString other = folder.file(QStringLiteral("/other.db"));
    const QStringList others = numbered(QStringLiteral("Other"), 30);
    write_catalogue(other, others);

    program kinoshelf(folder);
    modal_answers answers;
    answers.accept().accept().accept();
    kinoshelf.open();
    QCOMPARE(listed_column(kinoshelf.window(), title_model::title_column), kept);

    if (how == QLatin1String("rename")) {
        QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    } else if (how == QLatin1String("copy")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(other, path));
    } else if (how == QLatin1String("restore")) {
        QCOMPARE(copy_database(other, path), QString());
    } else {
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(path);
            QVERIFY(writer.open());
            QSqlQuery query(writer);
            QVERIFY(query.prepare(QStringLiteral("ATTACH ? AS other;")));
            query.addBindValue(other);
            QVERIFY(query.exec());
            QVERIFY(query.exec(QStringLiteral("DELETE FROM films;")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO films SELECT * FROM other.films;")));
            query.finish();
            writer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    kinoshelf.window().refresh_after_change(0);
    QCOMPARE(listed_column(kinoshelf.window(), title_model::title_column), others);
    kinoshelf.database().run_query(request::insert_title, QStringLiteral("Added after"), kino::type_dvd);
    QVERIFY(kinoshelf.database().get_query_result()->succeeded);
    kinoshelf.quit();

    QCOMPARE(answers.texts(), QStringList());
    const QStringList expected = sorted(others + QStringList {QStringLiteral("Added after")});
    QCOMPARE(sorted(titles_in(path)), expected);
    QCOMPARE(integrity_of(path), QStringLiteral("ok"));
    QCOMPARE(sorted(titles_in(folder.file("/bdd.db.backup"))), expected);
}

void tst_database_faults::damaged_file_at_start_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("truncated") << "truncated"
                               << "malformed";
    QTest::newRow("zero bytes") << "zero bytes"
                                << "The file is empty.";
    QTest::newRow("header, then garbage") << "header"
                                          << "file is not a database";
}

// A good backup and a damaged file in the database's place: the damaged
// file is kept under a name of its own, the backup comes back, and a change
// of the run then makes a good backup again.
void tst_database_faults::damaged_file_at_start()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    test_folder folder;
    const QStringList titles = prepare(folder);
    QVERIFY(!titles.isEmpty());

    QByteArray damaged;
    const QString path = folder.database_path();
    QVERIFY(QFile::remove(path));
    if (kind == QLatin1String("garbage")) {
        damaged.resize(64 * 1024);
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(damaged.data()), damaged.size() / 4);
    } else if (kind == QLatin1String("truncated")) {
        const QString other = folder.file(QStringLiteral("/other.db"));
        write_catalogue(other, numbered(QStringLiteral("Other"), 400));
        damaged = file_bytes(other).left(file_bytes(other).size() / 2);
    } else if (kind == QLatin1String("header")) {
        damaged = sqlite_header + QByteArray(64 * 1024 - sqlite_header.size(), '\x5a');
    }
    QVERIFY(write_file_bytes(path, damaged));

    program kinoshelf(folder);
    modal_answers answers;
    answers.accept().accept().accept();
    kinoshelf.open();
    const QStringList kept = set_aside_names(folder);
    QCOMPARE(kept.size(), 1);
    const QString kept_path = folder.file(QLatin1Char('/') + kept.first());
    QCOMPARE(answers.texts().size(), 2);
    QVERIFY2(answers.texts()[0].startsWith(QStringLiteral("The database file %1 cannot be read:\n").arg(path)),
             qPrintable(answers.texts()[0]));
    QVERIFY2(answers.texts()[0].contains(reason), qPrintable(answers.texts()[0]));
    QVERIFY(answers.texts()[0].endsWith(QStringLiteral("It is kept as %1.").arg(kept_path)));
    QCOMPARE(answers.texts()[1], restore_warning);
    QCOMPARE(file_bytes(kept_path), damaged);
    QCOMPARE(kinoshelf.list_rows(), titles.size());

    kinoshelf.database().run_query(request::insert_title, QStringLiteral("Added"), kino::type_dvd);
    kinoshelf.quit();
    QCOMPARE(answers.texts().size(), 2);
    const QStringList expected = sorted(titles + QStringList {QStringLiteral("Added")});
    QCOMPARE(sorted(titles_in(path)), expected);
    QCOMPARE(integrity_of(folder.file("/bdd.db.backup")), QStringLiteral("ok"));
    QCOMPARE(sorted(titles_in(folder.file("/bdd.db.backup"))), expected);
}

void tst_database_faults::damaged_file_beside_its_backup_data()
{
    QTest::addColumn<bool>("older_than_backup");
    QTest::addColumn<bool>("other_size");
    QTest::addColumn<bool>("journal_beside");
    QTest::newRow("written after its backup") << false << false << false;
    QTest::newRow("older, of another size") << true << true << false;
    QTest::newRow("older, with a journal beside") << true << false << true;
}

// A start reads the pages of a file again unless no one can have written it
// since its backup was checked: one page of the database broken in place,
// and the file then set to look as near its backup as each row says, is
// still found, kept aside and brought back from the backup.
void tst_database_faults::damaged_file_beside_its_backup()
{
    QFETCH(bool, older_than_backup);
    QFETCH(bool, other_size);
    QFETCH(bool, journal_beside);
    test_folder folder;
    const QStringList titles = prepare(folder, 400);
    QVERIFY(!titles.isEmpty());
    const QString path = folder.database_path();
    const QString backup = folder.file("/bdd.db.backup");

    // The titles table's first page: every read of the table goes through it.
    constexpr int page_size = 4096;
    QByteArray bytes = file_bytes(path);
    QVERIFY(bytes.size() > 3 * page_size);
    bytes.replace(page_size, page_size, QByteArray(page_size, '\x5a'));
    if (other_size)
        bytes.append(QByteArray(page_size, '\0'));
    QVERIFY(write_file_bytes(path, bytes));
    if (journal_beside)
        QVERIFY(write_file_bytes(path + QStringLiteral("-journal"), QByteArray(512, '\x33')));
    if (older_than_backup) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QFileInfo(backup).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
    }

    program kinoshelf(folder);
    modal_answers answers;
    answers.accept().accept().accept();
    kinoshelf.open();
    QVERIFY2(!answers.texts().isEmpty(), "the broken page went unnoticed");
    QVERIFY2(answers.texts()[0].startsWith(QStringLiteral("The database file %1 cannot be read:\n").arg(path)),
             qPrintable(answers.texts()[0]));
    QCOMPARE(set_aside_names(folder).size(), 1);
    QCOMPARE(kinoshelf.list_rows(), titles.size());
    QCOMPARE(integrity_of(path), QStringLiteral("ok"));
}

void tst_database_faults::path_is_no_catalogue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder of the user's") << "folder"
                                            << "It is a folder, not a file.";
    QTest::newRow("the program's own folder") << "program folder"
                                              << "It is a folder, not a file.";
    QTest::newRow("a text file") << "notes.txt"
                                 << "It is not a Kinoshelf database.";
    QTest::newRow("random bytes") << "garbage"
                                  << "It is not a Kinoshelf database.";
    QTest::newRow("the settings file") << "settings.ini"
                                       << "It is the program's settings file.";
}

// Base/File names something that is no catalogue: it is said once, nothing
// under the program folder is renamed, moved, replaced or made, and the run
// goes on with an empty list whose requests are all refused.
void tst_database_faults::path_is_no_catalogue()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    test_folder folder;
    // A good catalogue and its backup sit beside it, and stay as they are.
    QVERIFY(!prepare(folder).isEmpty());
    QString path;
    if (kind == QLatin1String("folder")) {
        path = folder.file(QStringLiteral("/films"));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        QVERIFY(write_file_bytes(path + QStringLiteral("/inside/list.txt"), "Alien\n"));
    } else if (kind == QLatin1String("program folder")) {
        path = folder.path();
    } else if (kind == QLatin1String("notes.txt")) {
        path = folder.file(QStringLiteral("/notes.txt"));
        QVERIFY(write_file_bytes(path, QByteArray("Films to buy:\nAlien\nBrazil\n").repeated(50)));
    } else if (kind == QLatin1String("garbage")) {
        path = folder.file(QStringLiteral("/films.db"));
        QByteArray garbage(16 * 1024, '\0');
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(garbage.data()), garbage.size() / 4);
        QVERIFY(write_file_bytes(path, garbage));
    } else {
        path = folder.file(kino::settings_file);
    }

    program kinoshelf(folder);
    folder.write_settings({{kino::key_base_file, path}});
    const QStringList before = tree_of(folder.path());
    modal_answers answers;
    answers.accept().accept().accept();
    kinoshelf.open();
    QCOMPARE(answers.texts(),
             QStringList {QStringLiteral("The database path %1 cannot be used:\n%2\nIt is left as it is, and no "
                                         "database is in use until you choose a database file in the "
                                         "configuration menu.")
                              .arg(path, reason)});
    QCOMPARE(kinoshelf.list_rows(), 0);

    // Every request is refused without a word more; nothing claims a change.
    kinoshelf.database().run_query(request::insert_title, QStringLiteral("Refused"), kino::type_dvd);
    QVERIFY(!kinoshelf.database().get_query_result()->succeeded);
    kinoshelf.window().refresh_after_change(0);
    QCOMPARE(kinoshelf.list_rows(), 0);
    QVERIFY(!kinoshelf.window().is_database_modified());
    kinoshelf.quit();
    QCOMPARE(answers.answered(), 1);

    QCOMPARE(tree_of(folder.path()), before);
    // The settings are still the settings, as text.
    QVERIFY(!file_bytes(folder.file(kino::settings_file)).startsWith(sqlite_header));
    QCOMPARE(folder.setting(kino::key_base_file), path);
    QCOMPARE(folder.setting(kino::key_version), kino::app_version);
}

void tst_database_faults::damaged_backup_of_a_lost_file_data()
{
    QTest::addColumn<QByteArray>("backup");
    QTest::addColumn<QString>("reason");
    QByteArray garbage(16 * 1024, '\0');
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(garbage.data()), garbage.size() / 4);
    QTest::newRow("random bytes") << garbage << "It is not a Kinoshelf database.";
    QTest::newRow("header, then garbage") << sqlite_header + QByteArray(32 * 1024, '\x5a') << "file is not a database";
    QTest::newRow("zero bytes") << QByteArray() << "The file is empty.";
}

// The database is gone and its backup is damaged: the backup is said to be
// damaged, with its name; it is kept aside, byte for byte, and nothing of it
// is copied into the place of the database, which starts empty.
void tst_database_faults::damaged_backup_of_a_lost_file()
{
    QFETCH(QByteArray, backup);
    QFETCH(QString, reason);
    test_folder folder;
    const QString backup_path = folder.file("/bdd.db.backup");
    QVERIFY(write_file_bytes(backup_path, backup));

    program kinoshelf(folder);
    modal_answers answers;
    answers.accept().accept().accept();
    kinoshelf.open();
    const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("bdd.db.backup.damaged-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString kept_path = folder.file(QLatin1Char('/') + kept.first());
    QCOMPARE(file_bytes(kept_path), backup);
    QCOMPARE(answers.texts().size(), 2);
    QCOMPARE(answers.texts()[0], restore_warning);
    QVERIFY2(answers.texts()[1].startsWith(QStringLiteral("The backup copy %1 is damaged:\n").arg(backup_path)),
             qPrintable(answers.texts()[1]));
    QVERIFY2(answers.texts()[1].contains(reason), qPrintable(answers.texts()[1]));
    QVERIFY(answers.texts()[1].endsWith(
        QStringLiteral("Nothing has been copied from it; it is kept as %1.").arg(kept_path)));
    QCOMPARE(kinoshelf.list_rows(), 0);

    // The run goes on with a new catalogue, backed up at its end.
    kinoshelf.database().run_query(request::insert_title, QStringLiteral("Added"), kino::type_dvd);
    kinoshelf.quit();
    QCOMPARE(answers.answered(), 2);
    QCOMPARE(titles_in(folder.database_path()), QStringList {QStringLiteral("Added")});
    QCOMPARE(integrity_of(backup_path), QStringLiteral("ok"));
    QCOMPARE(titles_in(backup_path), QStringList {QStringLiteral("Added")});
    QCOMPARE(file_bytes(kept_path), backup);
}

void tst_database_faults::failed_change_writes_no_backup_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<bool>("changed_before");
    QByteArray garbage(32 * 1024, '\0');
    QRandomGenerator(16).fillRange(reinterpret_cast<quint32 *>(garbage.data()), garbage.size() / 4);
    const QByteArray text = QByteArray("not a database\n").repeated(100);
    QTest::newRow("garbage") << garbage << false;
    QTest::newRow("zero bytes") << QByteArray() << false;
    QTest::newRow("text") << text << false;
    QTest::newRow("garbage after a change") << garbage << true;
    QTest::newRow("zero bytes after a change") << QByteArray() << true;
    QTest::newRow("text after a change") << text << true;
}

// The file goes bad under the running program: the change the user then
// tries is refused, and the end of the run leaves the good backup alone.
// When an earlier change of the run asked for a backup, the end of the run
// says that none could be made.
void tst_database_faults::failed_change_writes_no_backup()
{
    QFETCH(QByteArray, damaged);
    QFETCH(bool, changed_before);
    test_folder folder;
    QVERIFY(!prepare(folder).isEmpty());
    const QByteArray backup = file_bytes(folder.file("/bdd.db.backup"));

    program kinoshelf(folder);
    kinoshelf.open();
    if (changed_before)
        kinoshelf.database().run_query(request::insert_title, QStringLiteral("Added"), kino::type_dvd);
    QCOMPARE(kinoshelf.window().is_database_modified(), changed_before);
    QVERIFY(write_file_bytes(folder.database_path(), damaged));
    QVERIFY(QFile::resize(folder.database_path(), damaged.size()));
    modal_answers answers;
    answers.accept().accept().accept();
    kinoshelf.database().run_query(request::insert_title, QStringLiteral("Refused"), kino::type_dvd);
    QCOMPARE(answers.texts().size(), 1);
    QVERIFY2(answers.texts()[0].startsWith(cannot_modify), qPrintable(answers.texts()[0]));
    QCOMPARE(kinoshelf.window().is_database_modified(), changed_before);
    kinoshelf.quit();

    QCOMPARE(file_bytes(folder.file("/bdd.db.backup")), backup);
    QCOMPARE(file_bytes(folder.database_path()), damaged);
    QCOMPARE(answers.texts().size(), changed_before ? 2 : 1);
    // The copy read broken pages: said as damage; an emptied file holds no
    // titles to copy. The backup is kept either way.
    if (changed_before)
        QVERIFY2(answers.texts()[1].startsWith(
                     damaged.isEmpty()
                         ? QStringLiteral("The backup copy %1 could not be written:\n").arg(folder.file("/bdd.db.backup"))
                         : QStringLiteral("The database file %1 is damaged:\n").arg(folder.database_path())),
                 qPrintable(answers.texts()[1]));
}

// Another program commits transaction after transaction while the run ends:
// the backup is one state of the file, never pages of two.
void tst_database_faults::writer_during_backup()
{
    test_folder folder;
    // Some megabytes of titles, which take the copy a while.
    const int count = 20000;
    QVERIFY(!prepare(folder, count, QStringLiteral("A long title ").repeated(30)).isEmpty());

    program kinoshelf(folder);
    kinoshelf.open();
    kinoshelf.database().run_query(request::insert_title, QStringLiteral("Added"), kino::type_dvd);
    busy_writer writer(folder.database_path());
    QVERIFY2(writer.writing(), qPrintable(writer.error()));
    modal_answers answers;
    answers.accept();
    for (int copy = 0; copy < 10; ++copy) {
        QVERIFY(backup_database_file(folder.database_path()));
        QCOMPARE(integrity_of(folder.file("/bdd.db.backup")), QStringLiteral("ok"));
        QCOMPARE(titles_in(folder.file("/bdd.db.backup")).size(), count + 1);
    }
    kinoshelf.quit();
    QVERIFY(writer.stop() > 1);
    QCOMPARE(answers.answered(), 0);
    QCOMPARE(integrity_of(folder.file("/bdd.db.backup")), QStringLiteral("ok"));
    QCOMPARE(titles_in(folder.file("/bdd.db.backup")).size(), count + 1);
}

void tst_database_faults::stale_journal_at_restore_data()
{
    QTest::addColumn<bool>("with_backup");
    QTest::newRow("backup restored") << true;
    QTest::newRow("no backup, new database") << false;
}

// A writer killed in a transaction left its journal; then the database file
// was deleted. The restored backup, or the new empty database, must not get
// the old journal rolled into it.
void tst_database_faults::stale_journal_at_restore()
{
    QFETCH(bool, with_backup);
    test_folder folder;
    const QString path = folder.database_path();
    const QStringList titles = with_backup ? prepare(folder) : QStringList();
    QCOMPARE(titles.isEmpty(), !with_backup);
    // The killed writer worked on a larger catalogue; its journal is left
    // beside the path of the database, whose file is gone.
    QFile::remove(path);
    const QString other = folder.file(QStringLiteral("/other.db"));
    write_catalogue(other, numbered(QStringLiteral("Other"), 400));
    const QString killed = kill_writer_midway(other);
    QVERIFY2(killed.isEmpty(), qPrintable(killed));
    const QByteArray journal = file_bytes(other + QStringLiteral("-journal"));
    QVERIFY(!journal.isEmpty());
    QVERIFY(QFile::rename(other + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    QVERIFY(QFile::remove(other));

    program kinoshelf(folder);
    modal_answers answers;
    answers.accept().accept();
    kinoshelf.open();
    QCOMPARE(answers.texts(), with_backup ? QStringList {restore_warning} : QStringList());
    QCOMPARE(kinoshelf.list_rows(), titles.size());
    kinoshelf.quit();

    QCOMPARE(integrity_of(path), QStringLiteral("ok"));
    QCOMPARE(sorted(titles_in(path)), titles);
    const QStringList kept = set_aside_names(folder);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept.first().endsWith(QStringLiteral("-journal")));
    QCOMPARE(file_bytes(folder.file(QLatin1Char('/') + kept.first())), journal);
}

void tst_database_faults::unwritable_database_data()
{
    QTest::addColumn<QString>("read_only");
    QTest::newRow("file") << "/bdd.db";
    QTest::newRow("folder") << "";
}

// A database the user may read but not write: said once at start, with the
// file; the titles stay readable and nothing is lost.
void tst_database_faults::unwritable_database()
{
    QFETCH(QString, read_only);
    test_folder folder;
    const QStringList titles = prepare(folder);
    QVERIFY(!titles.isEmpty());
    program kinoshelf(folder);
    const QString target = folder.file(read_only);
    const QFile::Permissions before = QFile::permissions(target);
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));

    {
        const file_permissions_apply as_a_user;
        modal_answers answers;
        answers.accept().accept().accept().accept();
        kinoshelf.open();
        // A read-only folder refuses the completion of the settings too,
        // which is said first.
        const int said_at_start = read_only.isEmpty() ? 2 : 1;
        QCOMPARE(answers.texts().size(), said_at_start);
        if (read_only.isEmpty())
            QVERIFY2(answers.texts()[0].startsWith(QStringLiteral("The settings cannot be written to ")),
                     qPrintable(answers.texts()[0]));
        QVERIFY2(answers.texts().last().startsWith(
                     QStringLiteral("The database file %1 cannot be written:\n").arg(folder.database_path())),
                 qPrintable(answers.texts().last()));
        QCOMPARE(kinoshelf.list_rows(), titles.size());
        kinoshelf.window().refresh_after_change(0);
        kinoshelf.window().refresh_after_change(0);
        QCOMPARE(answers.texts().size(), said_at_start);
        kinoshelf.database().run_query(request::insert_title, QStringLiteral("Refused"), kino::type_dvd);
        QCOMPARE(answers.texts().size(), said_at_start + 1);
        QVERIFY(answers.texts().last().startsWith(cannot_modify));
        kinoshelf.quit();
        QCOMPARE(answers.texts().size(), said_at_start + 1);
    }
    QVERIFY(QFile::setPermissions(target, before));
    QCOMPARE(sorted(titles_in(folder.database_path())), titles);
}

QTEST_MAIN(tst_database_faults)
#include "tst_database_faults.moc"

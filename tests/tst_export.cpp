// The HTML and CSV exports through the Database menu of the real main window,
// against a real database file in a temporary program folder.

#include "catalogue_fixture.h"
#include "common/constants.h"
#include "export/ui/export_progress.h"
#include "file_permissions_apply.h"
#include "file_size_limit.h"
#include "modal_answers.h"
#include "small_file_system.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"
#include "store/work_beside.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/delayed_progress.h"
#include "ui/main_window.h"
#include "write_lock_holder.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMap>
#include <QProgressDialog>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Drives the real main window: a test fills the database of a temporary folder, opens the window
// on it, queues the answers to the dialogs to come and triggers an export, which runs inside that
// call. It then compares bytes, message texts and the files left in the folder. Failures are
// brought about by locks, damaged bytes, permissions and full disks, and the earlier file must
// come through them whole. Two tests leave the menu aside and drive the progress windows directly.
// init() makes a new folder for each row, and cleanup() takes window and folder away.
QList<QProgressDialog *> visible_progress_windows()
{
    QList<QProgressDialog *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<QProgressDialog *>(widget);
        // Qt lists hidden top-level windows as well, and only one that shows counts.
        if (window && window->isVisible())
            windows << window;
    }
    return windows;
}

// One row for every way a lent cell is written, and a title that holds
// every character the two formats treat specially.
QVector<fixture_title> full_catalogue()
{
    // catalogue.html and catalogue.csv in tests/data go with these eight titles, so a change here
    // has to be made there too. The titles stand out of alphabetical order, and Anne appears in
    // two spellings that differ only in case.
    return {
        {QStringLiteral("Tom & Jerry; <\"Best of\">"), kino::type_dvd, {}},
        {QStringLiteral("Heat"), kino::type_combo, {{kino::type_combo, "Anne"}, {kino::type_bluray, "ANNE"}}},
        {QStringLiteral("Alien"), kino::type_dvd, {}},
        {QStringLiteral("Matrix (The)"), kino::type_combo, {{kino::type_dvd, "Anne"}, {kino::type_bluray, "<Bruno>"}}},
        {QStringLiteral("Blade Runner"), kino::type_bluray, {{kino::type_bluray, QStringLiteral("Zoé")}}},
        {QStringLiteral("Dune"), kino::type_combo_digital, {{kino::type_bluray, QStringLiteral("Léa")}}},
        {QStringLiteral("Casino"), kino::type_combo, {{kino::type_dvd, "Marc"}}},
        {QStringLiteral("Amélie"), kino::type_dvd, {{kino::type_dvd, "Paul"}}},
    };
}

// The file split into its lines (the last one empty after the final line
// feed), so that a difference is shown by line; splitting loses no byte.
QByteArrayList lines_of(const QByteArray &bytes)
{
    return bytes.split('\n');
}

QByteArray expected(const QString &name)
{
    // The source folder is joined in at compile time, so the tests find their data from whatever
    // folder they are run.
    return file_bytes(QStringLiteral(KINO_SOURCE_DIR "/tests/data/") + name);
}

// The file's identity on its disk: it changes when another file is renamed
// over it, and stays when it is written in place.
ino_t inode_of(const QString &path)
{
    struct stat status
    {
    };
    // 0 when the file cannot be looked up. encodeName() gives the bytes the file system uses for
    // the name; they live until the call has returned.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

QString system_reason(int error_code)
{
    // Asked of the system and not written out, because the wording of strerror() differs between
    // systems and languages.
    return QString::fromLocal8Bit(std::strerror(error_code));
}

QString unread_database_text(const QString &target)
{
    // Only the start of the message: SQLite's own reason follows the last line feed, and the
    // caller looks for it separately.
    return QStringLiteral("Database cannot be read: %1 is not written.\nIf another program is using the database, "
                          "try again when it has finished.\nReturn error is :\n")
        .arg(target);
}

// The folder's files but for the given one: a temporary file left behind
// would show here.
QStringList files_beside(const QString &folder, const QString &name)
{
    // Hidden files are listed as well, since a temporary file may have a name with a leading dot.
    // When the given name is missing nothing is taken off, and the other files still show.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.removeOne(name);
    return files;
}

// Gives the folder its write permission back when the test ends, however
// it ends, so that the temporary folder can go.
struct writable_again
{
    QString folder;
    ~writable_again() { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
};

// A catalogue of `titles` titles, one in three of them lent, written in
// one transaction on a connection of the test's own.
void fill_large_catalogue(const QString &path, int titles)
{
    {
        sql_functions creator(nullptr, path);
        creator.run_query(request::recreate_films_table);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("large"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // Without a transaction around them SQLite would commit each of the many inserts on its
        // own and wait for the disk each time.
        QVERIFY(db.transaction());
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                              "bluray_lent_to,is_combo,sort_title) VALUES (?,?,?,?,?,?,?,?);")));
        for (int i = 0; i < titles; ++i) {
            // Puts the numbers out of order without repeating one: 7919 is a prime that does not
            // divide 60000, so i = 0 to 59999 gives each number once. i = 1 gives 0007919, and i =
            // 8 gives 63352 % 60000, hence 0003352. The largest product, 59999 * 7919 = 475132081,
            // fits an int; beyond some 271000 titles it would not.
            const QString title
                = QStringLiteral("Title %1 of the shelf").arg(i * 7919 % titles, 7, 10, QLatin1Char('0'));
            const bool lent = i % 3 == 0;
            // Bound by position, so these calls have to follow the column order of the statement.
            insert.addBindValue(kino::type_dvd);
            insert.addBindValue(title);
            insert.addBindValue(lent ? QVariant(1) : QVariant(QString()));
            insert.addBindValue(QString());
            insert.addBindValue(lent ? QVariant(QStringLiteral("Anne")) : QVariant());
            insert.addBindValue(QVariant());
            insert.addBindValue(0);
            insert.addBindValue(make_sort_title(title));
            QVERIFY(insert.exec());
        }
        QVERIFY(db.commit());
    }
    // Outside the block, because removeDatabase() expects db and insert to be gone.
    QSqlDatabase::removeDatabase(QStringLiteral("large"));
}

} // namespace

class tst_export : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void export_matches_expected_file_data();
    void export_matches_expected_file();
    void dialog_proposes_file_in_program_folder_data();
    void dialog_proposes_file_in_program_folder();
    void cancel_writes_and_says_nothing();
    void missing_folder_is_reported_data();
    void missing_folder_is_reported();
    void second_export_replaces_first_data();
    void second_export_replaces_first();
    void full_disk_keeps_earlier_file_data();
    void full_disk_keeps_earlier_file();
    void unreadable_database_keeps_earlier_file_data();
    void unreadable_database_keeps_earlier_file();
    void read_only_folder_data();
    void read_only_folder();
    void progress_shows_once_its_delay_passed_data();
    void progress_shows_once_its_delay_passed();
    void step_beside_shows_busy_window_data();
    void step_beside_shows_busy_window();
    void tooltips_during_export_leave_it_whole_data();
    void tooltips_during_export_leave_it_whole();
    void program_files_are_refused_after_the_chooser_data();
    void program_files_are_refused_after_the_chooser();
    void link_is_followed_and_stays_a_link();

private:
    void open_window(const QVector<fixture_title> &titles);
    void trigger(const char *action_name);

    // The window's database lies in this folder, so the window has to go first. Being declared
    // after the folder, it also does so when the test object is destroyed.
    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void tst_export::initTestCase()
{
    // The chooser has to be Qt's own: a test reads its line edit, which a dialog of the platform
    // does not have.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_export::init()
{
    m_folder = std::make_unique<test_folder>();
}

void tst_export::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void tst_export::open_window(const QVector<fixture_title> &titles)
{
    // The database is filled first, so that the window opens on these titles. The texts compared
    // in the tests are the English ones.
    fill_catalogue(m_folder->database_path(), titles);
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
}

void tst_export::trigger(const char *action_name)
{
    // Found by object name, which no translation changes. The check returns from this helper only;
    // a test whose action is missing goes on and fails when its queued answers were not used.
    auto *action = m_window->findChild<QAction *>(QLatin1String(action_name));
    QVERIFY2(action, action_name);
    action->trigger();
}

void tst_export::export_matches_expected_file_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("with_titles");
    QTest::addColumn<QString>("expected_file");

    QTest::newRow("html, every lent cell") << QByteArray("action_export_html") << true << "catalogue.html";
    QTest::newRow("csv, every lent cell") << QByteArray("action_export_csv") << true << "catalogue.csv";
    QTest::newRow("html, empty catalogue") << QByteArray("action_export_html") << false << "empty_catalogue.html";
    QTest::newRow("csv, empty catalogue") << QByteArray("action_export_csv") << false << "empty_catalogue.csv";
}

void tst_export::export_matches_expected_file()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, with_titles);
    QFETCH(QString, expected_file);

    open_window(with_titles ? full_catalogue() : QVector<fixture_title>());
    // Takes the part after the last dot: catalogue.html gives out.html.
    const QString target = m_folder->file(QStringLiteral("/out.") + expected_file.section('.', -1));
    modal_answers answers;
    answers.then(save_as(target));
    trigger(action.constData());

    QVERIFY(answers.finished());
    QCOMPARE(lines_of(file_bytes(target)), lines_of(expected(expected_file)));
}

void tst_export::dialog_proposes_file_in_program_folder_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected_file");

    QTest::newRow("html") << QByteArray("action_export_html") << "kinoshelf.html"
                          << "*.HTML"
                          << "catalogue.html";
    QTest::newRow("csv") << QByteArray("action_export_csv") << "kinoshelf.csv"
                         << "*.CSV"
                         << "catalogue.csv";
}

void tst_export::dialog_proposes_file_in_program_folder()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, file_name);
    QFETCH(QString, filter);
    QFETCH(QString, expected_file);

    open_window(full_catalogue());
    QString proposed_folder;
    QString proposed_name;
    QStringList filters;
    QString carrier_title;
    modal_answers answers;
    // The proposals are copied out here, since the dialog is only there while it is being
    // answered. With another kind of dialog the strings stay empty and the comparisons fail.
    answers.then([&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (files) {
            proposed_folder = files->directory().absolutePath();
            proposed_name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            filters = files->nameFilters();
            carrier_title = files->parentWidget() ? files->parentWidget()->windowTitle() : QString();
        }
        // Called without a name, so the proposal is accepted as it stands, and the file read at
        // the end shows that the proposed folder and name are really used.
        save_as()(dialog);
    });
    trigger(action.constData());

    QVERIFY(answers.finished());
    QCOMPARE(proposed_folder, QDir(m_folder->path()).absolutePath());
    QCOMPARE(proposed_name, file_name);
    QCOMPARE(filters, QStringList {filter});
    QCOMPARE(carrier_title, QStringLiteral("Kinoshelf - Export file"));
    QCOMPARE(lines_of(file_bytes(m_folder->file('/' + file_name))), lines_of(expected(expected_file)));
}

void tst_export::cancel_writes_and_says_nothing()
{
    open_window(full_catalogue());
    modal_answers answers;
    // The second answer is there to catch any box shown after the cancel.
    answers.reject().press(QMessageBox::Ok);
    trigger("action_export_html");

    // One answer used and one left: finished() would be the wrong check here, as a second box must
    // not appear.
    QCOMPARE(answers.answered(), 1);
    QVERIFY(QDir(m_folder->path()).entryList({QStringLiteral("*.html"), QStringLiteral("*.HTML")}).isEmpty());
}

void tst_export::missing_folder_is_reported_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("html") << QByteArray("action_export_html");
    QTest::newRow("csv") << QByteArray("action_export_csv");
}

void tst_export::missing_folder_is_reported()
{
    QFETCH(QByteArray, action);

    open_window(full_catalogue());
    const QString target = m_folder->file(QStringLiteral("/no_such_folder/out.txt"));
    modal_answers answers;
    answers.then(save_as(target)).press(QMessageBox::Ok);
    trigger(action.constData());

    QVERIFY(answers.finished());
    QCOMPARE(answers.texts().last(), QStringLiteral("File cannot be opened"));
    QCOMPARE(answers.titles().last(), QStringLiteral("Kinoshelf - Warning"));
    QVERIFY(!QFile::exists(target));
    // The export must not make the missing folder either.
    QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("/no_such_folder"))));
}

void tst_export::second_export_replaces_first_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("expected_file");
    QTest::newRow("html") << QByteArray("action_export_html") << "empty_catalogue.html";
    QTest::newRow("csv") << QByteArray("action_export_csv") << "empty_catalogue.csv";
}

void tst_export::second_export_replaces_first()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, expected_file);

    open_window(full_catalogue());
    const QString target = m_folder->file(QStringLiteral("/twice.txt"));
    modal_answers first;
    first.then(save_as(target));
    trigger(action.constData());
    QVERIFY(first.finished());
    // Without this the test could pass by accident: a first file no longer than the second would
    // leave nothing to see behind it.
    QVERIFY(file_bytes(target).size() > expected(expected_file).size());

    // Emptied, the second file is shorter than the first: nothing of the
    // first may remain after it.
    modal_answers reinitialise;
    // Two boxes ask before the catalogue is emptied, and each needs its own Yes.
    reinitialise.press(QMessageBox::Yes).press(QMessageBox::Yes);
    trigger("action_reinitialise");
    QVERIFY(reinitialise.finished());

    modal_answers second;
    second.then(save_as(target));
    trigger(action.constData());
    QVERIFY(second.finished());
    QCOMPARE(lines_of(file_bytes(target)), lines_of(expected(expected_file)));
}

void tst_export::full_disk_keeps_earlier_file_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("real_file_system");
    // Part of the message expected: EFBIG where a limit stops the write, ENOSPC where the disk is
    // full.
    QTest::addColumn<int>("error_code");
    QTest::addColumn<bool>("folder_read_only"); // the file can only be written in place

    // The size limit stops writes the way a full disk does, partway through
    // a write, wherever the tests run; the small file system is a disk that
    // is really full, where the rights to mount one are given.
    QTest::newRow("html, file size limit") << QByteArray("action_export_html") << false << EFBIG << false;
    QTest::newRow("csv, file size limit") << QByteArray("action_export_csv") << false << EFBIG << false;
    QTest::newRow("html, full file system") << QByteArray("action_export_html") << true << ENOSPC << false;
    QTest::newRow("csv, full file system") << QByteArray("action_export_csv") << true << ENOSPC << false;
    // In a folder that takes no new file the export cannot write a temporary file beside the
    // target first, so here the earlier bytes are at stake in the file itself.
    QTest::newRow("html, file size limit, in place") << QByteArray("action_export_html") << false << EFBIG << true;
    QTest::newRow("csv, file size limit, in place") << QByteArray("action_export_csv") << false << EFBIG << true;
}

void tst_export::full_disk_keeps_earlier_file()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, real_file_system);
    QFETCH(int, error_code);
    QFETCH(bool, folder_read_only);

    open_window(full_catalogue());
    const QString folder = m_folder->file(QStringLiteral("/disk"));
    QVERIFY(QDir().mkpath(folder));
    // An optional, since the rows with a size limit mount nothing. It lasts until the test ends,
    // so the file can still be read after the export.
    std::optional<small_file_system> disk;
    if (real_file_system) {
        disk.emplace(folder, 4); // one block, which the earlier file fills
        // Mounting needs rights that a test run may lack: the row is then skipped, not failed.
        if (!disk->mounted())
            QSKIP(qPrintable(disk->error()));
    }
    const QString target = folder + QStringLiteral("/page.html");
    const QByteArray earlier(4096, 'e');
    QVERIFY(write_file_bytes(target, earlier));

    // Made before the permission is taken away: QVERIFY and QSKIP return from the middle of the
    // test, and the destructor runs on those ways out too.
    const writable_again restore {folder};
    if (folder_read_only)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    modal_answers answers;
    answers.then(save_as(target)).press(QMessageBox::Ok);
    {
        const file_permissions_apply as_any_user;
        // Permission bits do not hold root back. If a probe file can still be made, the folder is
        // not really read-only and the row would test nothing, so the probe is removed and the row
        // skipped.
        if (folder_read_only && QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) {
            QFile::remove(folder + QStringLiteral("/probe"));
            QSKIP("Running as root, and the permission bits could not be made to apply");
        }
        // Held only around the export. Set before the earlier file was written, the limit would
        // have stopped those 4096 bytes too, and kept longer it would affect what follows.
        std::optional<file_size_limit> disk_fills_up;
        if (!real_file_system)
            disk_fills_up.emplace(128); // well below the size of either file
        trigger(action.constData());
    }

    QVERIFY(answers.finished());
    // The reason is the system's, from the write that fell short.
    QCOMPARE(
        answers.texts().last(),
        QStringLiteral("File cannot be written: %1\nReturn error is :\n%2").arg(target, system_reason(error_code)));
    QCOMPARE(answers.titles().last(), QStringLiteral("Kinoshelf - Warning"));
    // All 4096 bytes of the earlier file have to be there, and no temporary file beside it.
    QCOMPARE(file_bytes(target), earlier);
    QCOMPARE(files_beside(folder, QStringLiteral("page.html")), QStringList());
}

void tst_export::unreadable_database_keeps_earlier_file_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("expected_file");

    QTest::newRow("html, another program writing") << QByteArray("action_export_html") << true << "database is locked"
                                                   << "catalogue.html";
    QTest::newRow("csv, another program writing") << QByteArray("action_export_csv") << true << "database is locked"
                                                  << "catalogue.csv";
    QTest::newRow("html, no database") << QByteArray("action_export_html") << false << "file is not a database"
                                       << "catalogue.html";
    QTest::newRow("csv, no database") << QByteArray("action_export_csv") << false << "file is not a database"
                                      << "catalogue.csv";
}

void tst_export::unreadable_database_keeps_earlier_file()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, locked);
    QFETCH(QString, reason);
    QFETCH(QString, expected_file);

    open_window(full_catalogue());
    const QString target = m_folder->file(QStringLiteral("/catalogue.out"));
    const QByteArray earlier("the earlier export\n");
    QVERIFY(write_file_bytes(target, earlier));
    // Declared out here because the lock has to last over the whole export and is released by hand
    // further down.
    std::optional<write_lock_holder> writer;
    QByteArray database;
    if (locked) {
        writer.emplace(m_folder->database_path());
        QVERIFY2(writer->locked(), qPrintable(writer->error()));
    } else {
        // Kept to put the database back for the second export.
        database = file_bytes(m_folder->database_path());
        // Same length, other content: the bytes run 11, 48, 85 and so on, where a SQLite file
        // begins with the text "SQLite format 3". The window has already opened on the good
        // database, so it is the export that meets the damage.
        QByteArray damaged(database.size(), '\0');
        for (int i = 0; i < damaged.size(); ++i)
            damaged[i] = char(i * 37 + 11);
        QVERIFY(write_file_bytes(m_folder->database_path(), damaged));
    }

    {
        modal_answers answers;
        // The last answer is there to catch a second box.
        answers.then(save_as(target)).press(QMessageBox::Ok).press(QMessageBox::Ok);
        trigger(action.constData());

        QCOMPARE(answers.answered(), 2);
        const QString text = answers.texts().last();
        // SQLite's reason is looked for anywhere in the text, so that more words around it do no
        // harm.
        QVERIFY2(text.startsWith(unread_database_text(target)) && text.contains(reason), qPrintable(text));
        QCOMPARE(answers.titles().last(), QStringLiteral("Kinoshelf - Warning"));
    }
    QCOMPARE(file_bytes(target), earlier);
    // Takes in any name that contains the target's, such as one with a suffix for a temporary
    // file.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("catalogue.out")),
             QStringList {QStringLiteral("catalogue.out")});

    // Once the database can be read again, the same export goes through.
    if (locked)
        writer->release();
    else
        QVERIFY(write_file_bytes(m_folder->database_path(), database));
    modal_answers again;
    again.then(save_as(target));
    trigger(action.constData());
    QVERIFY(again.finished());
    QCOMPARE(lines_of(file_bytes(target)), lines_of(expected(expected_file)));
}

void tst_export::read_only_folder_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("folder_writable");
    // Matters where the folder is read-only: the export then needs the file itself to be writable.
    QTest::addColumn<bool>("file_writable");
    QTest::addColumn<QString>("expected_file"); // empty: nothing can be written

    QTest::newRow("html, read-only folder") << QByteArray("action_export_html") << false << true << "catalogue.html";
    QTest::newRow("csv, read-only folder") << QByteArray("action_export_csv") << false << true << "catalogue.csv";
    QTest::newRow("html, writable folder") << QByteArray("action_export_html") << true << true << "catalogue.html";
    QTest::newRow("csv, writable folder") << QByteArray("action_export_csv") << true << true << "catalogue.csv";
    QTest::newRow("html, read-only folder and file") << QByteArray("action_export_html") << false << false << "";
}

void tst_export::read_only_folder()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, folder_writable);
    QFETCH(bool, file_writable);
    QFETCH(QString, expected_file);

    open_window(full_catalogue());
    const QString folder = m_folder->file(QStringLiteral("/shared"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/catalogue.out");
    const QByteArray earlier("the earlier export\n");
    QVERIFY(write_file_bytes(target, earlier));
    // Taken before the export, to tell afterwards whether the file was replaced or written in
    // place.
    const ino_t earlier_file = inode_of(target);
    const writable_again restore {folder};
    // The execute bit stays, as without it the files in the folder could not be reached at all;
    // without the write bit no name can be added or replaced.
    const QFile::Permissions read_only = QFile::ReadOwner | QFile::ExeOwner;
    if (!file_writable)
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
    if (!folder_writable)
        QVERIFY(QFile::setPermissions(folder, read_only));

    modal_answers answers;
    // The second answer serves the row in which nothing can be written; in the others it has to
    // stay unused.
    answers.then(save_as(target)).press(QMessageBox::Ok);
    {
        const file_permissions_apply as_any_user;
        if (!folder_writable && QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) {
            QFile::remove(folder + QStringLiteral("/probe"));
            QSKIP("Running as root, and the permission bits could not be made to apply");
        }
        trigger(action.constData());
    }

    if (expected_file.isEmpty()) {
        QVERIFY(answers.finished());
        QCOMPARE(answers.texts().last(), QStringLiteral("File cannot be opened"));
        QCOMPARE(file_bytes(target), earlier);
    } else {
        QCOMPARE(answers.answered(), 1); // the save dialog, and no box after it
        QCOMPARE(lines_of(file_bytes(target)), lines_of(expected(expected_file)));
        // Written in place only where no temporary file could be made;
        // elsewhere a new file took the earlier one's place.
        QCOMPARE(inode_of(target) == earlier_file, !folder_writable);
    }
    QCOMPARE(files_beside(folder, QStringLiteral("catalogue.out")), QStringList());
}

void tst_export::tooltips_during_export_leave_it_whole_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("html") << QByteArray("action_export_html");
    QTest::newRow("csv") << QByteArray("action_export_csv");
}

// While the progress window of a long export paints, the mouse rests on
// lent cells and a screen reader asks for their descriptions: both read the
// loans of the title from the catalogue. The file is still the one an idle
// run writes, every title of it.
void tst_export::tooltips_during_export_leave_it_whole()
{
    QFETCH(QByteArray, action);
    constexpr int titles = 60000;
    fill_large_catalogue(m_folder->database_path(), titles);
    // A QVERIFY that fails in fill_large_catalogue() returns only from there, so the test has to
    // stop itself.
    if (QTest::currentTestFailed())
        return;
    // Not through open_window(), which would fill the database from its own list of titles.
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    m_window->show();
    // Only a table that is shown and laid out gives its cells a place for the mouse to rest on.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // The reference comes from the same catalogue and window, written with no questions asked.
    const QString idle = m_folder->file(QStringLiteral("/idle.out"));
    {
        modal_answers answers;
        answers.then(save_as(idle));
        trigger(action.constData());
        QVERIFY(answers.finished());
    }
    const QByteArray idle_bytes = file_bytes(idle);
    // More line feeds than titles: guards against comparing two files cut short in the same way.
    QVERIFY(idle_bytes.count('\n') > titles);

    QTableView *table = m_window->title_table();
    const QAbstractItemModel *model = table->model();
    QList<QModelIndex> lent_cells;
    for (int row = 0; row < 40 && row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, title_model::borrower_column);
        // Only cells that name a borrower have loans to look up. Their indexes are plain ones and
        // hold only while the model is not changed.
        if (!cell.data().toString().isEmpty())
            lent_cells << cell;
    }
    QVERIFY(!lent_cells.isEmpty());
    QAccessibleInterface *accessible_table = QAccessible::queryAccessibleInterface(table);
    QVERIFY(accessible_table && accessible_table->tableInterface());

    int asked_during_export = 0;
    QTimer asking;
    connect(&asking, &QTimer::timeout, this, [&] {
        // The timer can fire in other event loops too, such as the file chooser's; only questions
        // asked while the progress window shows count.
        if (visible_progress_windows().isEmpty())
            return;
        // Goes round the cells: with 14 of them, question 14, counted from 0, asks the first
        // again.
        const QModelIndex cell = lent_cells.at(asked_during_export % lent_cells.size());
        ++asked_during_export;
        const QRect place = table->visualRect(cell);
        QHelpEvent hover(QEvent::ToolTip, place.center(), table->viewport()->mapToGlobal(place.center()));
        // Sent straight to the viewport, so the tooltip code runs at once, in the middle of the
        // export.
        QApplication::sendEvent(table->viewport(), &hover);
        QAccessibleInterface *accessible_cell = accessible_table->tableInterface()->cellAt(cell.row(), cell.column());
        if (accessible_cell)
            accessible_cell->text(QAccessible::Description);
    });
    // Started after the idle run. During the export it can fire only when the progress window lets
    // events run.
    asking.start(1);
    const QString busy = m_folder->file(QStringLiteral("/busy.out"));
    {
        modal_answers answers;
        answers.then(save_as(busy));
        trigger(action.constData());
        QVERIFY(answers.finished());
    }
    // Nothing more is to be asked once the export is over. The tooltip is put away as well, since
    // it belongs to the whole application and not to this table.
    asking.stop();
    QToolTip::hideText();

    // With no question asked the two files would match and prove nothing.
    QVERIFY2(asked_during_export > 0, "no question reached the window during the export");
    const QByteArray busy_bytes = file_bytes(busy);
    // A failure shows the counts only, not two files of 60000 titles.
    QVERIFY2(busy_bytes == idle_bytes,
             qPrintable(QStringLiteral("%1 lines written of %2, %3 questions asked")
                            .arg(busy_bytes.count('\n'))
                            .arg(idle_bytes.count('\n'))
                            .arg(asked_during_export)));
}

void tst_export::program_files_are_refused_after_the_chooser_data()
{
    QTest::addColumn<QByteArray>("action");
    // Same as the file after it, except in the row where the name is a link to that file.
    QTest::addColumn<QString>("name"); // in the program folder
    QTest::addColumn<QString>("file"); // the program's file it reaches
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("symbolic_link");

    QTest::newRow("the catalogue") << QByteArray("action_export_csv") << "bdd.db"
                                   << "bdd.db"
                                   << "the catalogue" << false;
    QTest::newRow("the backup") << QByteArray("action_export_html") << "bdd.db.backup"
                                << "bdd.db.backup"
                                << "the backup of the catalogue" << false;
    QTest::newRow("the settings") << QByteArray("action_export_csv") << "settings.ini"
                                  << "settings.ini"
                                  << "the settings file" << false;
    QTest::newRow("a link to the catalogue") << QByteArray("action_export_html") << "page.html"
                                             << "bdd.db"
                                             << "the catalogue" << true;
}

// The file chooser asks whether to replace the file and is told Yes; the
// export still writes nothing over the program's file and says why.
void tst_export::program_files_are_refused_after_the_chooser()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, what);
    QFETCH(bool, symbolic_link);

    open_window(full_catalogue());
    QVERIFY(QFile::copy(m_folder->database_path(), m_folder->database_path() + QStringLiteral(".backup")));
    const QString reached = m_folder->file(QLatin1Char('/') + file);
    const QString chosen = m_folder->file(QLatin1Char('/') + name);
    if (symbolic_link)
        QVERIFY(QFile::link(reached, chosen));
    // Listed once the link is there, so that the link belongs to what must be left as it was.
    const QStringList names = QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QMap<QString, QByteArray> before;
    for (const QString &each : names)
        before.insert(each, file_bytes(m_folder->file(QLatin1Char('/') + each)));

    modal_answers answers;
    answers.then(save_as(chosen)).press(QMessageBox::Ok);
    trigger(action.constData());

    QVERIFY(answers.finished());
    // Both paths are named: in the link row, page.html as chosen and bdd.db as the file it
    // reaches.
    QCOMPARE(answers.last_text(),
             QStringLiteral("%1 is %2 (%3).\nAn export never replaces it: nothing is written. "
                            "Choose another file.")
                 .arg(chosen, what, reached));
    QCOMPARE(answers.titles().last(), QStringLiteral("Kinoshelf - Warning"));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), names);
    for (const QString &each : names)
        QVERIFY2(file_bytes(m_folder->file(QLatin1Char('/') + each)) == before.value(each), qPrintable(each));
    // A file renamed over the link would leave the catalogue whole and still lose the link.
    QVERIFY(QFileInfo(chosen).isSymLink() == symbolic_link);
    // The window still reads its catalogue.
    QCOMPARE(m_window->list_model()->rowCount(), full_catalogue().size());
}

// A name that is a symbolic link: the file it names gets the page, through
// a temporary file beside it, and the link stays a link.
void tst_export::link_is_followed_and_stays_a_link()
{
    open_window(full_catalogue());
    QTemporaryDir elsewhere;
    // In a folder of its own, outside the program folder, so that the last check lists just what
    // the export left beside the page.
    const QString real = elsewhere.filePath(QStringLiteral("site/index.html"));
    QVERIFY(QDir().mkpath(elsewhere.filePath(QStringLiteral("site"))));
    QVERIFY(write_file_bytes(real, "the earlier page\n"));
    const QString link = m_folder->file(QStringLiteral("/published.html"));
    QVERIFY(QFile::link(real, link));

    modal_answers answers;
    answers.then(save_as(link));
    trigger("action_export_html");

    QVERIFY(answers.finished());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    QCOMPARE(lines_of(file_bytes(real)), lines_of(expected(QStringLiteral("catalogue.html"))));
    QCOMPARE(files_beside(elsewhere.filePath(QStringLiteral("site")), QStringLiteral("index.html")), QStringList());
}

void tst_export::progress_shows_once_its_delay_passed_data()
{
    QTest::addColumn<qint64>("delay_ms");
    QTest::addColumn<int>("titles");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("bar_maximum"); // 0: no window
    QTest::addColumn<int>("bar_value"); // -1: moved only when due for painting

    QTest::newRow("delay passed") << qint64(0) << 512 << 20000 << 20000 << -1;
    // The clock is looked at every few hundred titles only.
    QTest::newRow("delay passed, between two looks") << qint64(0) << 255 << 20000 << 0 << -1;
    // A minute is far longer than the loop takes, so the window does not become due.
    QTest::newRow("delay to come") << qint64(60000) << 512 << 20000 << 0 << -1;
    // A catalogue grown since it was counted: the bar stops short of its end.
    QTest::newRow("more titles than counted") << qint64(0) << 512 << 10 << 257 << 256;
}

void tst_export::progress_shows_once_its_delay_passed()
{
    QFETCH(qint64, delay_ms);
    QFETCH(int, titles);
    QFETCH(int, expected);
    QFETCH(int, bar_maximum);
    QFETCH(int, bar_value);
    open_window({});
    const QString target = m_folder->file(QStringLiteral("/out.html"));
    const auto shown = visible_progress_windows;
    {
        // The block ends the object, and its window has to go with it: the check after the block
        // finds none.
        export_progress progress(m_window->geometry(), target, delay_ms);
        for (int written = 1; written <= titles; ++written)
            progress.written(written, expected);
        const QList<QProgressDialog *> windows = shown();
        QCOMPARE(windows.size(), bar_maximum == 0 ? 0 : 1);
        if (bar_maximum != 0) {
            QCOMPARE(windows.first()->windowTitle(), QStringLiteral("Kinoshelf - Export file"));
            QCOMPARE(windows.first()->labelText(), QStringLiteral("Writing the titles to ") + target);
            QCOMPARE(windows.first()->maximum(), bar_maximum);
            if (bar_value >= 0)
                QCOMPARE(windows.first()->value(), bar_value);
        }
    }
    QCOMPARE(shown().size(), 0);
}

void tst_export::step_beside_shows_busy_window_data()
{
    QTest::addColumn<qint64>("delay_ms");
    QTest::addColumn<bool>("long_step");
    QTest::newRow("a long step") << qint64(0) << true;
    QTest::newRow("a quick step") << qint64(60000) << false;
}

// One step that cannot count (a copy of the whole file) runs beside the
// window's thread, which shows a busy window once it is due and keeps
// running the window's events until the step ends. The long step ends only
// once its window was seen from a timer of the window's thread.
void tst_export::step_beside_shows_busy_window()
{
    QFETCH(qint64, delay_ms);
    QFETCH(bool, long_step);
    open_window({});
    // Carries the news from the window's thread to the step's thread.
    QSemaphore seen;
    QString caption;
    QString label;
    // -1 says that no window was seen; 0 is a real answer, since a maximum of 0 makes the bar a
    // busy one.
    int maximum = -1;
    // Fires only if run_beside() keeps the events of this thread running. If it waited without
    // them, the window would not be seen and the long step would end by its time limit.
    QTimer look;
    look.setInterval(1);
    connect(&look, &QTimer::timeout, this, [&] {
        // Seen once it shows its texts.
        const QList<QProgressDialog *> windows = visible_progress_windows();
        if (windows.isEmpty() || windows.first()->labelText().isEmpty())
            return;
        caption = windows.first()->windowTitle();
        label = windows.first()->labelText();
        maximum = windows.first()->maximum();
        // Stopped first, so that the window is read once and the semaphore released once.
        look.stop();
        seen.release();
    });
    look.start();
    bool ended = false;
    bool window_seen = false;
    {
        delayed_progress progress(m_window->geometry(),
                                  {QStringLiteral("Caption"), QStringLiteral("At work"), QStringLiteral("Bar")},
                                  delay_ms);
        // The step writes to locals by reference, so the call must not return before the step is
        // over; ended and window_seen are read only after it.
        run_beside(
            [&] {
                // Waits at most 30 seconds: without a window the test fails on window_seen and
                // does not hang.
                if (long_step)
                    window_seen = seen.tryAcquire(1, 30000);
                ended = true;
            },
            [&progress] { progress.still_at_work(); });
    }
    // In the quick row no window came, so the timer is still running.
    look.stop();
    QVERIFY(ended);
    QCOMPARE(window_seen, long_step);
    QCOMPARE(caption, long_step ? QStringLiteral("Caption") : QString());
    QCOMPARE(label, long_step ? QStringLiteral("At work") : QString());
    QCOMPARE(maximum, long_step ? 0 : -1); // a busy bar
    QCOMPARE(visible_progress_windows().size(), 0);
}

QTEST_MAIN(tst_export)
#include "tst_export.moc"

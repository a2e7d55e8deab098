// Completion of settings.ini at start-up and when the main window is built.

#include "app/start_stop.h"
#include "catalogue_fixture.h"
#include "common/app_paths.h"
#include "common/constants.h"
#include "common/settings_file.h"
#include "export/ftp_known_servers.h"
#include "file_size_limit.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <sys/stat.h>

using settings_list = QList<QPair<QString, QString>>;

// Runs the start-up sequence in a temporary program folder and reads settings.ini back from disk
// after each step. Completion has two stages that must run in this order: start_stop::start fills
// in version, language and keep-name and returns the version it found stored, then the MainWindow
// constructor fills in the FTP keys and the database path. The tests therefore build the window
// after the start and hand it the starter's language. Other tests look at the file's permissions,
// a renamed program folder and a disk that refuses the write.
class tst_settings : public QObject
{
    Q_OBJECT

private slots:
    void first_start_in_empty_folder();
    void completion_data();
    void completion();
    void file_is_private_to_its_owner();
    void first_save_is_private_at_once();
    void language_images_data();
    void language_images();
    void moved_folder_opens_its_catalogue();
    void unwritten_settings_are_said();
};

void tst_settings::first_start_in_empty_folder()
{
    // Created first, because the starter and the window are given no path: they find their files
    // through the program folder that this object has set up.
    test_folder folder;
    QTranslator translator;
    start_stop starter;
    // The return value is the version stored before completion, hence empty here, although the
    // next check already finds 1.9 in the file.
    QCOMPARE(starter.start(translator), QString());
    QCOMPARE(folder.setting(kino::key_version), QStringLiteral("1.9"));
    QCOMPARE(folder.setting(kino::key_lang), settings::system_language_code());
    QCOMPARE(folder.setting(kino::key_keep_name), QStringLiteral("1"));
    // The database path is left to the second stage; only the window's constructor fills it in.
    QVERIFY(folder.setting(kino::key_base_file).isEmpty());

    MainWindow window(starter.language(), QString());
    QCOMPARE(folder.setting(kino::key_ftp_host), QString());
    QCOMPARE(folder.setting(kino::key_ftp_port), QStringLiteral("21"));
    QCOMPARE(folder.setting(kino::key_ftp_path), QStringLiteral("/"));
    QCOMPARE(folder.setting(kino::key_ftp_login), QString());
    QCOMPARE(folder.setting(kino::key_ftp_password), QString());
    QCOMPARE(folder.setting(kino::key_base_file), folder.database_path());
    QVERIFY(QFile::exists(folder.database_path()));
    // Beside the nine, the mark that the database file is the default one,
    // which a moved program folder follows.
    QCOMPARE(folder.setting("Base/Chosen"), QStringLiteral("0"));
    // The count catches an additional key that the single comparisons would miss. Three keys come
    // from the start and six from the window, and Base/Chosen makes ten; the empty host, login and
    // password count as well.
    const QStringList keys = QSettings(folder.file(kino::settings_file), QSettings::IniFormat).allKeys();
    QCOMPARE(keys.size(), 10);
}

void tst_settings::completion_data()
{
    QTest::addColumn<settings_list>("stored");
    QTest::addColumn<QString>("handed_on");
    QTest::addColumn<settings_list>("expected");

    // The old version is handed on while the file moves to 1.9. The stored language stays and the
    // absent keep-name gets its default of 1.
    QTest::newRow("written by 1.8a") << settings_list {{"Infos/Version", "1.8a"}, {"Conf/Lang", "fr"}} << "1.8a"
                                     << settings_list {
                                            {"Infos/Version", "1.9"}, {"Conf/Lang", "fr"}, {"Conf/KeepName", "1"}};
    QTest::newRow("current version") << settings_list {{"Infos/Version", "1.9"}, {"Conf/Lang", "en"}} << "1.9"
                                     << settings_list {{"Infos/Version", "1.9"}};
    // A missing version is reported like a first start, with an empty string, even though the file
    // already holds a language.
    QTest::newRow("version missing") << settings_list {{"Conf/Lang", "en"}} << ""
                                     << settings_list {{"Infos/Version", "1.9"}};
    // A stored 0 is a real choice, while the empty value of the next row counts as absent.
    QTest::newRow("keep name 0 survives") << settings_list {{"Infos/Version", "1.9"}, {"Conf/KeepName", "0"}} << "1.9"
                                          << settings_list {{"Conf/KeepName", "0"}};
    QTest::newRow("empty keep name becomes 1") << settings_list {{"Infos/Version", "1.9"}, {"Conf/KeepName", ""}}
                                               << "1.9" << settings_list {{"Conf/KeepName", "1"}};
    // Empty means something different for each key: a port cannot be empty and falls back to 21,
    // while an empty host simply means that none is set.
    QTest::newRow("empty port back to 21, empty host stays")
        << settings_list {{"Infos/Version", "1.9"}, {"Ftp/Port", ""}, {"Ftp/Host", ""}} << "1.9"
        << settings_list {{"Ftp/Port", "21"}, {"Ftp/Host", ""}};
    QTest::newRow("present values kept")
        << settings_list {{"Infos/Version", "1.9"}, {"Ftp/Path", "/www/"}, {"Ftp/Login", "me"}, {"Ftp/Port", "2121"}}
        << "1.9" << settings_list {{"Ftp/Path", "/www/"}, {"Ftp/Login", "me"}, {"Ftp/Port", "2121"}};
    // Completion does not check the language against those it knows; language_images shows that
    // the window can be built with de.
    QTest::newRow("unknown language stays") << settings_list {{"Infos/Version", "1.9"}, {"Conf/Lang", "de"}} << "1.9"
                                            << settings_list {{"Conf/Lang", "de"}};
}

void tst_settings::completion()
{
    QFETCH(settings_list, stored);
    QFETCH(QString, handed_on);
    QFETCH(settings_list, expected);

    test_folder folder;
    folder.write_settings(stored);
    QTranslator translator;
    start_stop starter;
    QCOMPARE(starter.start(translator), handed_on);
    MainWindow window(starter.language(), handed_on);
    // Each row lists only the keys it is about, so a change to another key in that row goes
    // unnoticed here.
    for (const auto &pair : expected)
        QCOMPARE(folder.setting(pair.first), pair.second);
}

void tst_settings::file_is_private_to_its_owner()
{
    test_folder folder;
    QTranslator translator;
    // The starter lives only for this statement; the file it wrote is what gets examined.
    start_stop().start(translator);
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(folder.file(kino::settings_file)).constData(), &status), 0);
    // st_mode also carries the file type, so the mask keeps only the permission bits. 0600 is read
    // and write for the owner and nothing for group or others.
    QCOMPARE(status.st_mode & 0777, 0600u);
}

// The first save may hold the FTP password already: the new file is the
// owner's alone from the moment it appears, not from the next start.
void tst_settings::first_save_is_private_at_once()
{
    test_folder folder;
    // No starter runs in this test, so the permissions found below can only come from save itself.
    settings_file file;
    file.set(kino::key_ftp_password, QStringLiteral("secret"));
    QVERIFY(file.save().ok());
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(folder.file(kino::settings_file)).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
}

void tst_settings::language_images_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("has_language_images");
    QTest::newRow("fr") << "fr" << true;
    QTest::newRow("en") << "en" << true;
    QTest::newRow("other") << "de" << false;
}

void tst_settings::language_images()
{
    QFETCH(QString, language);
    QFETCH(bool, has_language_images);

    test_folder folder;
    // The language goes straight to the window without a start, so the row decides it and not the
    // system's language.
    MainWindow window(language, QString());
    const auto button
        = [&window](int mode) { return window.findChild<QPushButton *>(QStringLiteral("mode_button_%1").arg(mode)); };
    // Buttons 0 and 4 have an icon only for fr and en. Buttons 1 to 3 have one in any of the three
    // languages, as the loop below checks.
    QCOMPARE(!button(0)->icon().isNull(), has_language_images);
    QCOMPARE(!button(4)->icon().isNull(), has_language_images);
    for (int mode : {1, 2, 3})
        QVERIFY(!button(mode)->icon().isNull());
}

void tst_settings::moved_folder_opens_its_catalogue()
{
    // The program folder itself gets renamed, so it lies one level below a temporary parent, which
    // keeps its place and removes whatever is inside at the end.
    QTemporaryDir parent;
    const QString old_place = parent.filePath(QStringLiteral("kinoshelf"));
    const QString new_place = parent.filePath(QStringLiteral("films"));
    QVERIFY(QDir().mkdir(old_place));
    struct back_to_executable_dir
    {
        // The application folder is set for the whole process. Resetting it in a destructor also
        // covers a failed check, which leaves the test function early, so that later tests do not
        // inherit a removed folder.
        ~back_to_executable_dir() { app_paths::set_application_dir(QString()); }
    } reset;

    // A first run in the old place stores its database path and one title.
    app_paths::set_application_dir(old_place);
    {
        // This block is the whole first run: window and starter are destroyed at its end, before
        // the folder is renamed under them.
        QTranslator translator;
        start_stop starter;
        starter.start(translator);
        MainWindow window(starter.language(), QString());
        window.database()->run_query(request::insert_title, QStringLiteral("Alien"), kino::type_dvd);
    }
    // The stored path is absolute and names the old place. Without this the second run would find
    // its catalogue trivially and prove nothing.
    QCOMPARE(QSettings(old_place + kino::settings_file, QSettings::IniFormat).value(kino::key_base_file).toString(),
             old_place + kino::db_file);

    QVERIFY(QDir().rename(old_place, new_place));
    app_paths::set_application_dir(new_place);
    modal_answers guard; // answers any box, so that one cannot hang the test
    for (int i = 0; i < 10; ++i)
        guard.accept();
    QTranslator translator;
    start_stop starter;
    const QString version = starter.start(translator);
    MainWindow window(starter.language(), version);

    // No box was shown, so the path was followed silently; the prepared answers stayed unused.
    QCOMPARE(guard.texts(), QStringList());
    QCOMPARE(window.list_model()->rowCount(), 1);
    // The stored title shows that the moved catalogue was opened, not a new empty one made beside
    // the program.
    QCOMPARE(listed_column(window, title_model::title_column), QStringList {"Alien"});
    QCOMPARE(QSettings(new_place + kino::settings_file, QSettings::IniFormat).value(kino::key_base_file).toString(),
             new_place + kino::db_file);
    // A folder made anew at the old place would mean that something still used the stored path.
    QVERIFY(!QDir(old_place).exists());
}

// The disk refuses settings.ini at start, before any window could say so:
// the window says it once it is built, with the file and the reason, and the
// file is as it was. A server that cannot be remembered is said too.
void tst_settings::unwritten_settings_are_said()
{
    test_folder folder;
    // The older version gives the start something to write; the refused save is thus a real one.
    folder.write_settings({{kino::key_version, QStringLiteral("1.8a")}, {kino::key_lang, kino::lang_en}});
    fill_catalogue(folder.database_path(), {{QStringLiteral("Alien"), kino::type_dvd, {}}});
    const QByteArray before = file_bytes(folder.file(kino::settings_file));

    QTranslator translator;
    start_stop starter;
    {
        // The limit holds as long as this object lives, so the braces confine it to the start and
        // the window below can write again.
        const file_size_limit disk_full(1);
        // The failed save does not stop the start: it still returns the version it read.
        QCOMPARE(starter.start(translator), QStringLiteral("1.8a"));
    }
    QCOMPARE(file_bytes(folder.file(kino::settings_file)), before);

    modal_answers answers;
    // The box is modal and opens inside the constructor, so its answer has to be prepared before
    // the window is built.
    answers.press(QMessageBox::Ok);
    MainWindow window(starter.language(), kino::app_version);
    QVERIFY(answers.finished());
    // Only the beginning and the end of the text are compared, since the reason between them comes
    // from the system and may vary.
    QVERIFY2(answers.last_text().startsWith(
                 QStringLiteral("The settings cannot be written to %1:\n").arg(folder.file(kino::settings_file))),
             qPrintable(answers.last_text()));
    QVERIFY2(answers.last_text().endsWith(QStringLiteral("Kinoshelf goes on without them; what it would have written "
                                                         "there is lost at the end of this run.")),
             qPrintable(answers.last_text()));

    settings_write remembered;
    {
        const file_size_limit disk_full(1);
        remembered = ftp_known_servers::remember(QStringLiteral("ftp.example.org:21"), QByteArray());
    }
    QCOMPARE(remembered.result, settings_write::outcome::not_written);
    QVERIFY(ftp_known_servers::remember_failure_text(QStringLiteral("ftp.example.org:21"), remembered)
                .startsWith(QStringLiteral("The server ftp.example.org:21 encrypted this upload, but it could not be "
                                           "remembered")));
    // A server whose entry could not be saved is not reported as known, not even within the same
    // run.
    QVERIFY(ftp_known_servers::read().isEmpty());
}

// Windows and icons need a QApplication, which this macro creates.
QTEST_MAIN(tst_settings)
#include "tst_settings.moc"

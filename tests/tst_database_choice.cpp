// The database file the settings name, when it is not there: a drive not
// connected, an empty mount point, a program folder moved or copied. The
// real main window, with the files and the settings checked afterwards.

#include "catalogue_fixture.h"
#include "common/constants.h"
#include "database_reading.h"
#include "file_bytes.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Blank titles are dropped, so a list with nothing but empty rows compares equal to QStringList().
QStringList listed_titles(const MainWindow &window)
{
    QStringList titles = listed_column(window, title_model::title_column);
    titles.removeAll(QString());
    return titles;
}

QStringList entries_of(const QString &folder)
{
    // Hidden names are included, so a stray hidden file in a mount point counts too; an untouched
    // empty folder gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Compared with startsWith, so the tests pin the text up to its line break and leave open what the
// message says after it.
const QString not_there = QStringLiteral("The database file %1 is not there: the drive that holds it may not be "
                                         "connected, or it was moved or deleted.\n");

} // namespace

// Qt Test calls a slot once for each row of its _data namesake. The tests share no state: each
// builds its own folders, and each window lives in an inner block, so it is destroyed before the
// files and settings are checked.
class tst_database_choice : public QObject
{
    Q_OBJECT

private slots:
    void chosen_file_not_there_data();
    void chosen_file_not_there();
    void gone_folder_of_earlier_settings_data();
    void gone_folder_of_earlier_settings();
    void copied_folder_uses_its_own();
};

void tst_database_choice::chosen_file_not_there_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("name");
    QTest::newRow("bdd.db on a drive not connected") << "gone"
                                                     << "bdd.db";
    QTest::newRow("another name on a drive not connected") << "gone"
                                                           << "films.db";
    QTest::newRow("an empty mount point") << "empty"
                                          << "bdd.db";
}

// Said once, with its path; nothing is made there or used instead; the
// settings keep naming it, so the next start with the drive back opens it.
void tst_database_choice::chosen_file_not_there()
{
    QFETCH(QString, where);
    QFETCH(QString, name);

    test_folder folder;
    fill_catalogue(folder.database_path(), {{QStringLiteral("Beside the program"), kino::type_dvd, {}}});
    const QByteArray beside = file_bytes(folder.database_path());
    QTemporaryDir drive;
    // Only a name inside the temporary folder so far: it stays missing for "gone" and is created
    // for "empty".
    const QString mount_point = drive.filePath("usb");
    if (where == "empty")
        QVERIFY(QDir().mkpath(mount_point));
    const QString chosen = mount_point + "/films/" + name;
    // "gone" with films.db gives usb/films/films.db, where even the parent folders are missing;
    // "empty" gives usb/bdd.db, where only the file is.
    const QString chosen_here = where == "empty" ? mount_point + "/" + name : chosen;
    // Base/Chosen is "1" here, and the window only reports the missing file. The next test leaves
    // the key out and is asked a question instead.
    folder.write_settings({{kino::key_version, kino::app_version},
                           {kino::key_lang, "en"},
                           {kino::key_base_file, chosen_here},
                           {"Base/Chosen", "1"}});
    {
        // Set up before the window, since messages can come from its constructor. One answer is
        // expected; the spare ones let a repeated message show up in the count.
        modal_answers answers;
        for (int i = 0; i < 6; ++i)
            answers.accept();
        MainWindow window(kino::lang_en, kino::app_version);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Checked before first() below, which needs a non-empty list: a failed QCOMPARE returns
        // from the test.
        QCOMPARE(answers.answered(), 1);
        QVERIFY2(answers.texts().first().startsWith(not_there.arg(chosen_here)), qPrintable(answers.texts().first()));
        QCOMPARE(listed_titles(window), QStringList());
        QCOMPARE(window.database_path(), chosen_here);
    }
    QCOMPARE(folder.setting(kino::key_base_file), chosen_here);
    QCOMPARE(file_bytes(folder.database_path()), beside);
    // An empty mount point must stay empty; a missing one must not have been created, not even as
    // a parent folder of the database.
    if (where == "empty")
        QCOMPARE(entries_of(mount_point), QStringList());
    else
        QVERIFY(!QFileInfo::exists(mount_point));

    // The drive is back.
    const QString made = drive.filePath("made.db");
    fill_catalogue(made, {{QStringLiteral("On the drive"), kino::type_bluray, {}}});
    QVERIFY(QDir().mkpath(QFileInfo(chosen_here).path()));
    // QFile::copy refuses to overwrite, so this also fails if a file had been made at the chosen
    // path.
    QVERIFY(QFile::copy(made, chosen_here));
    {
        // The settings are not written again: this start relies on what the first window left in
        // them.
        MainWindow window(kino::lang_en, kino::app_version);
        QCOMPARE(listed_titles(window), QStringList {"On the drive"});
    }
}

void tst_database_choice::gone_folder_of_earlier_settings_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No: the drive is not connected") << false;
    QTest::newRow("Yes: the program folder was moved") << true;
}

// Settings of an earlier version name <folder>/bdd.db and the folder is
// gone: a moved program folder or a drive not connected. The window asks;
// only Yes puts the catalogue beside the program in its place.
void tst_database_choice::gone_folder_of_earlier_settings()
{
    QFETCH(bool, yes);

    test_folder folder;
    fill_catalogue(folder.database_path(), {{QStringLiteral("Beside the program"), kino::type_dvd, {}}});
    const QByteArray beside = file_bytes(folder.database_path());
    QTemporaryDir drive;
    const QString chosen = drive.filePath("usb/films/bdd.db");
    folder.write_settings(
        {{kino::key_version, kino::app_version}, {kino::key_lang, "en"}, {kino::key_base_file, chosen}});
    {
        modal_answers answers;
        // The first answer goes to the question. After No, one accept goes to the "not there"
        // message, which makes two answers; after Yes both accepts stay unused.
        answers.press(yes ? QMessageBox::Yes : QMessageBox::No).accept().accept();
        MainWindow window(kino::lang_en, kino::app_version);
        // value(0) gives an empty string when nothing was said, so a missing question fails here
        // instead of reading past the list. The two-argument arg() fills both paths in one pass,
        // so a "%2" inside the first is left alone.
        QVERIFY2(answers.texts().value(0).startsWith(
                     QStringLiteral("The database file %1 is not there: the program folder was moved, or the "
                                    "drive that holds the file is not connected.\nUse the catalogue beside the "
                                    "program, %2, from now on?")
                         .arg(chosen, folder.database_path())),
                 qPrintable(answers.texts().value(0)));
        if (yes) {
            QCOMPARE(answers.answered(), 1);
            QCOMPARE(listed_titles(window), QStringList {"Beside the program"});
        } else {
            QCOMPARE(answers.answered(), 2);
            QVERIFY(answers.texts().at(1).startsWith(not_there.arg(chosen)));
            QCOMPARE(listed_titles(window), QStringList());
        }
    }
    QCOMPARE(folder.setting(kino::key_base_file), yes ? folder.database_path() : chosen);
    // Holds for Yes as well: opening and listing the catalogue without a change must not alter its
    // bytes.
    QCOMPARE(file_bytes(folder.database_path()), beside);
    QVERIFY(!QFileInfo::exists(drive.filePath("usb")));
}

// A copy of the program folder, the original still there with its own
// settings and catalogue: the copy opens its own bdd.db, the original's
// stays as it was.
void tst_database_choice::copied_folder_uses_its_own()
{
    test_folder folder;
    QTemporaryDir original;
    // The constants are appended without a separator, so they must bring their own leading slash
    // to land inside the folder.
    const QString original_database = original.path() + kino::db_file;
    fill_catalogue(original_database, {{QStringLiteral("In the original"), kino::type_dvd, {}}});
    QVERIFY(write_file_bytes(original.path() + kino::settings_file, "[Base]\n"));
    fill_catalogue(folder.database_path(), {{QStringLiteral("In the copy"), kino::type_dvd, {}}});
    const QByteArray original_bytes = file_bytes(original_database);
    // The named file exists, so this start cannot fall back for want of it; the copy has to prefer
    // its own database over a readable one.
    folder.write_settings({{kino::key_version, kino::app_version},
                           {kino::key_lang, "en"},
                           {kino::key_base_file, original_database},
                           {"Base/Chosen", "0"}});
    {
        MainWindow window(kino::lang_en, kino::app_version);
        QCOMPARE(listed_titles(window), QStringList {"In the copy"});
        QCOMPARE(window.database_path(), folder.database_path());
        // A change shows which file is really in use: Zelig must turn up in the copy while the
        // original keeps its bytes.
        window.database()->run_query(request::insert_title, QStringLiteral("Zelig"), kino::type_dvd);
    }
    QCOMPARE(folder.setting(kino::key_base_file), folder.database_path());
    QCOMPARE(file_bytes(original_database), original_bytes);
    // The parentheses keep the comma between the two titles from splitting the macro's arguments;
    // braces alone would not.
    QCOMPARE(titles_in(folder.database_path()), (QStringList {"In the copy", "Zelig"}));
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Must come before any dialog is shown: message boxes are then drawn by Qt and not by the
    // platform.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    tst_database_choice test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_database_choice.moc"

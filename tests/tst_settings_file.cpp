// The database path of settings.ini when the program folder was moved,
// copied, or points at a file the user chose.

#include "common/constants.h"
#include "common/settings_file.h"
#include "test_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks which database path settings::complete_for_main_window leaves in settings.ini. Each row
// combines where the stored path points, what Base/Chosen says about it and whether a database
// lies beside the program. The test builds that situation on disk, runs the completion once and
// expects either the path beside the program or the stored path unchanged. No window is needed,
// because the completion works on the files alone.
class tst_settings_file : public QObject
{
    Q_OBJECT

private slots:
    void database_path_after_a_move_data();
    void database_path_after_a_move();
};

namespace {

// Where the stored Base/File points.
enum class stored_place {
    default_file_of_a_gone_folder, // <old folder>/bdd.db, old folder removed
    default_file_of_a_folder_still_there, // the original of a copied folder
    chosen_file_of_a_gone_folder, // <gone>/films.db
    chosen_file_elsewhere, // <other folder>/mine.db, present
    // Here the stored path and the one beside the program are equal, so the row shows that
    // completion leaves a correct path alone.
    beside_the_program,
};

// Creates an empty file, which is enough because these cases turn on whether files exist. A failed
// check returns only from this helper: the test is marked as failed but runs on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Needed so that the enum can be a column of the test table. The macro specialises a Qt template
// and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(stored_place)

void tst_settings_file::database_path_after_a_move_data()
{
    QTest::addColumn<stored_place>("place");
    QTest::addColumn<QString>("chosen"); // Base/Chosen; null: settings of an earlier version
    QTest::addColumn<bool>("database_beside_program");
    QTest::addColumn<bool>("follows");

    // Null rather than empty: the test leaves Base/Chosen out of the file only for a null string,
    // and an empty one would be written as a value.
    const QString earlier;
    const QString by_default = QStringLiteral("0");
    const QString by_user = QStringLiteral("1");
    QTest::newRow("moved folder") << stored_place::default_file_of_a_gone_folder << by_default << true << true;
    // A moved folder, or a drive not connected: the window asks.
    QTest::newRow("moved folder, settings of an earlier version")
        << stored_place::default_file_of_a_gone_folder << earlier << true << false;
    // With nothing to open beside the program, the stored path stays, although it is the default
    // one.
    QTest::newRow("moved folder without its database")
        << stored_place::default_file_of_a_gone_folder << by_default << false << false;
    // Same stored path and same files as the first row; only the mark differs, and the user's
    // choice wins.
    QTest::newRow("bdd.db chosen on a drive not connected")
        << stored_place::default_file_of_a_gone_folder << by_user << true << false;
    QTest::newRow("copied folder, original still there")
        << stored_place::default_file_of_a_folder_still_there << by_default << true << true;
    // Without the mark the path is followed here but not for a gone folder: the original still
    // shows a settings.ini beside its bdd.db, which tells that the path was the default of a
    // program folder.
    QTest::newRow("copied folder, settings of an earlier version")
        << stored_place::default_file_of_a_folder_still_there << earlier << true << true;
    QTest::newRow("bdd.db chosen in another program folder")
        << stored_place::default_file_of_a_folder_still_there << by_user << true << false;
    QTest::newRow("chosen file in a folder that is gone")
        << stored_place::chosen_file_of_a_gone_folder << by_user << true << false;
    QTest::newRow("chosen file elsewhere") << stored_place::chosen_file_elsewhere << by_user << true << false;
    QTest::newRow("already beside the program") << stored_place::beside_the_program << by_default << true << false;
}

void tst_settings_file::database_path_after_a_move()
{
    QFETCH(stored_place, place);
    QFETCH(QString, chosen);
    QFETCH(bool, database_beside_program);
    QFETCH(bool, follows);

    test_folder folder;
    QTemporaryDir other;
    QString gone;
    {
        // The directory is deleted at the end of this block, which leaves a path that really
        // existed and now does not.
        QTemporaryDir removed;
        gone = removed.path();
    }
    QVERIFY(!QDir(gone).exists());

    QString stored;
    switch (place) {
    case stored_place::default_file_of_a_gone_folder:
        stored = gone + kino::db_file;
        break;
    case stored_place::default_file_of_a_folder_still_there:
        stored = other.path() + kino::db_file;
        touch(stored);
        touch(other.path() + kino::settings_file); // the original program folder
        break;
    case stored_place::chosen_file_of_a_gone_folder:
        stored = gone + QStringLiteral("/films.db");
        break;
    case stored_place::chosen_file_elsewhere:
        stored = other.path() + QStringLiteral("/mine.db");
        touch(stored);
        break;
    case stored_place::beside_the_program:
        stored = folder.database_path();
        break;
    }
    if (database_beside_program)
        touch(folder.database_path());
    QList<QPair<QString, QString>> settings {{kino::key_version, kino::app_version}, {kino::key_base_file, stored}};
    // A file written without this key stands for the settings of an earlier version.
    if (!chosen.isNull())
        settings.append({QStringLiteral("Base/Chosen"), chosen});
    folder.write_settings(settings);

    settings::complete_for_main_window();

    // When the path must not follow, the expected value is exactly what was stored, even if it
    // leads nowhere.
    const QString expected = follows ? folder.database_path() : stored;
    QCOMPARE(folder.setting(kino::key_base_file), expected);
    // The accessor has to agree with the file, so that a caller does not open another database
    // than the one recorded.
    QCOMPARE(settings::database_path(), expected);
    QCOMPARE(QFile::exists(gone), false); // nothing was created at the old place
}

// No widgets are used, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(tst_settings_file)
#include "tst_settings_file.moc"

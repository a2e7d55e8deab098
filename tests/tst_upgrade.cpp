#include "app/start_stop.h"
#include "file_bytes.h"
#include "file_size_limit.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "old_database.h"
#include "small_file_system.h"
#include "store/list_reading.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <optional>

namespace {

const QString retried = QStringLiteral("Nothing was changed; the update will be tried again at the next start.");
const QString disk_full = QStringLiteral("The disk is full: the database could not be updated.\n"
                                         "Nothing was changed; free some space and start the program again to "
                                         "update it.");
const QString films_insert_1_7
    = QStringLiteral("INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo) "
                     "VALUES (?,?,?,?,?,?,?,?);");
const QString films_insert_without_combo
    = QStringLiteral("INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to) "
                     "VALUES (?,?,?,?,?,?,?);");
const QVariant null_text = QVariant(QMetaType::fromType<QString>());

// The old titles table without its key, as a damaged file may hold it: two
// rows can then have the same Id, which the new table refuses. Such a row
// keeps the conversion from copying the rows in place, so that it goes
// through the dump files.
QString without_key(const QString &films_table)
{
    return QString(films_table).replace("INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER");
}

// What a start of the program showed.
struct start_outcome
{
    QStringList boxes; // texts of the message boxes, in order
    QStringList list_titles; // TITLE cells of the first display, top to bottom
    QStringList list_lent; // LENT cells of the same rows
};

// Starts the program in the folder as the entry point does: the settings
// hand the previous version to the main window, which converts the file.
start_outcome start_program()
{
    modal_answers answers;
    answers.press(QMessageBox::Ok).press(QMessageBox::Ok).press(QMessageBox::Ok);
    QTranslator translator;
    start_stop starter;
    const QString version = starter.start(translator);
    start_outcome outcome;
    {
        MainWindow window(starter.language(), version);
        // A long list shows its first titles at once and reads the others
        // while the window goes on.
        if (!QTest::qWaitFor([&window] { return !window.list_model()->reading(); }, 60000))
            qWarning("The list was still being read after a minute");
        outcome.list_titles = listed_column(window, title_model::title_column);
        outcome.list_lent = listed_column(window, title_model::lent_column);
    }
    outcome.boxes = answers.texts();
    return outcome;
}

QString unwritable(const QString &path)
{
    return QStringLiteral("The database could not be updated: the file %1 cannot be written.\n").arg(path) + retried;
}

QString rows_left_behind(int rejected, int rows, const QString &dumps, const QString &safety_copy)
{
    return QStringLiteral("The database has been updated, but %1 of its %2 rows could not be carried over.\n"
                          "They are kept in %3 and in the safety copy %4.")
        .arg(rejected)
        .arg(rows)
        .arg(dumps, safety_copy);
}

// No settings file at all stands for a null version text.
void write_version(const test_folder &folder, const QString &version)
{
    if (!version.isNull())
        folder.write_settings(
            {{QStringLiteral("Infos/Version"), version}, {QStringLiteral("Conf/Lang"), QStringLiteral("en")}});
}

} // namespace

class tst_upgrade : public QObject
{
    Q_OBJECT

private slots:
    void converts_1_7_layout_data();
    void converts_1_7_layout();
    void converts_1_5_layout_data();
    void converts_1_5_layout();
    void carries_texts_unchanged_data();
    void carries_texts_unchanged();
    void copy_in_place_stores_what_the_dump_stores_data();
    void copy_in_place_stores_what_the_dump_stores();
    void current_version_touches_nothing();
    void current_layout_with_old_version_touches_nothing_data();
    void current_layout_with_old_version_touches_nothing();
    void unwritable_dump_changes_nothing_data();
    void unwritable_dump_changes_nothing();
    void rejected_line_is_reported_data();
    void rejected_line_is_reported();
    void full_disk_changes_nothing_data();
    void full_disk_changes_nothing();
    void full_disk_at_safety_copy_data();
    void full_disk_at_safety_copy();
    void failed_commit_changes_nothing();
    void window_events_keep_off_the_conversion_data();
    void window_events_keep_off_the_conversion();
    void killed_conversion_is_done_again_data();
    void killed_conversion_is_done_again();
    void configured_file_gets_its_own_copy();
};

void tst_upgrade::converts_1_7_layout_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("1.7") << "1.7";
    QTest::newRow("1.8") << "1.8";
    QTest::newRow("1.8a") << "1.8a";
    QTest::newRow("empty version, layout from the file") << "";
    QTest::newRow("no settings file, layout from the file") << QString();
    QTest::newRow("current version, layout from the file") << "1.9";
}

void tst_upgrade::converts_1_7_layout()
{
    QFETCH(QString, version);
    test_folder folder;
    const QString database = folder.database_path();
    QVERIFY(old_database::build(database, {old_database::films_1_7}, films_insert_1_7,
                                {{3, "DVD", "Grand bleu (Le)", 1, "", "Paul", null_text, 0},
                                 {7, "BLURAY", "Alien", "", "", null_text, null_text, ""},
                                 {12, "COMBO", "Éléphant", 1, 1, "Anne", "Anne", 1}}));
    const QByteArray before = file_bytes(database);
    write_version(folder, version);

    progress_watch progress;
    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList());
    QCOMPARE(old_database::films_literals(database),
             QStringList({"3,'DVD','Grand bleu (Le)',1,0,'Paul','',0,'GRAND BLEU (LE)'",
                          "7,'BLURAY','Alien',0,0,'','',0,'ALIEN'",
                          "12,'COMBO','Éléphant',1,1,'Anne','Anne',1,'ELEPHANT'"}));
    QCOMPARE(outcome.list_titles, QStringList({"Alien", "Éléphant", "Grand bleu (Le)"}));
    QCOMPARE(outcome.list_lent, QStringList({"", "YES", "YES"}));
    QCOMPARE(file_bytes(folder.file("/bdd.db1_9.old")), before);
    QVERIFY(!QFile::exists(folder.file("/base_films_sql")));

    QCOMPARE(progress.shown, 1);
    QVERIFY(progress.painted_labels.contains("Update database : Table films"));
    QCOMPARE(progress.maximum, 3);
    QVERIFY(progress.painted_values.contains(2));
}

void tst_upgrade::converts_1_5_layout_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("1.5") << "1.5";
    QTest::newRow("1.5a") << "1.5a";
    QTest::newRow("1.6") << "1.6";
    QTest::newRow("empty version, names table in the file") << "";
}

void tst_upgrade::converts_1_5_layout()
{
    QFETCH(QString, version);
    test_folder folder;
    const QString database = folder.database_path();
    QVERIFY(old_database::build(database, {old_database::films_without_combo, old_database::names_1_5},
                                films_insert_without_combo,
                                {{2, "BLURAY", "Zodiac", "", 1, null_text, "Anne"},
                                 {4, "DVD", "Brazil", 1, null_text, "Zoé", null_text},
                                 {6, "DVD", "Éléphant", "", "", null_text, null_text},
                                 {9, "COMBO", "Say \"hi\"", "", "", null_text, null_text}}));
    QVERIFY(
        old_database::build(database, {}, "INSERT INTO emprunteurs (noms) VALUES (?);", {{"Paul"}, {"Zoé"}, {"anne"}}));
    const QByteArray before = file_bytes(database);
    write_version(folder, version);

    progress_watch progress;
    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList());
    QCOMPARE(
        old_database::films_literals(database),
        QStringList({"2,'BLURAY','Zodiac',0,1,'','Anne',0,'ZODIAC'", "4,'DVD','Brazil',1,0,'Zoé','',0,'BRAZIL'",
                     "6,'DVD','Éléphant',0,0,'','',0,'ELEPHANT'", "9,'COMBO','Say \"hi\"',0,0,'','',0,'SAY \"HI\"'"}));
    QCOMPARE(old_database::rows(database, "SELECT names FROM borrowers ORDER BY rowid;"),
             QList<QVariantList>({{"anne"}, {"Paul"}, {"Zoé"}}));
    QCOMPARE(old_database::tables(database), QStringList({"borrowers", "films"}));
    QCOMPARE(outcome.list_titles, QStringList({"Brazil", "Éléphant", "Say \"hi\"", "Zodiac"}));
    QCOMPARE(outcome.list_lent, QStringList({"YES", "", "", "YES"}));
    QCOMPARE(file_bytes(folder.file("/bdd.db1_7.old")), before);
    QVERIFY(!QFile::exists(folder.file("/base_films_sql")));
    QVERIFY(!QFile::exists(folder.file("/base_borrower_sql")));

    QCOMPARE(progress.shown, 1);
    QVERIFY(progress.painted_labels.contains("Update database : Table films"));
    QVERIFY(progress.painted_labels.contains("Update database : Table borrower"));
    QCOMPARE(progress.maximum, 7);
    QVERIFY(progress.painted_values.contains(6));
}

void tst_upgrade::carries_texts_unchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("double quotes") << "Say \"hi\" to \"\"";
    QTest::newRow("only a double quote") << "\"";
    QTest::newRow("apostrophe") << "L'été";
    QTest::newRow("line break") << "Two\nlines";
    QTest::newRow("carriage return and line feed") << "a\r\nb";
    QTest::newRow("ends with a line break") << "end\n";
    QTest::newRow("placeholders") << "%1 %2 %";
    QTest::newRow("a column name") << "title";
    QTest::newRow("statement in a title") << "x\",\"\");DROP TABLE films;--";
    QTest::newRow("backslash") << "C:\\films\\";
}

// The title and the borrower reach the new table exactly as they were.
void tst_upgrade::carries_texts_unchanged()
{
    QFETCH(QString, text);
    test_folder folder;
    const QString database = folder.database_path();
    QVERIFY(old_database::build(database, {old_database::films_1_7}, films_insert_1_7,
                                {{1, "DVD", text, 1, 0, text, "", 0}, {2, "DVD", "Next", 0, 0, "", "", 0}}));
    write_version(folder, "1.8a");

    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList());
    const auto rows = old_database::rows(database, "SELECT Id, title, dvd_lent_to FROM films ORDER BY Id;");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], QVariantList({1, text, text}));
    QVERIFY(outcome.list_titles.contains(text));
}

void tst_upgrade::copy_in_place_stores_what_the_dump_stores_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("films_table"); // without a key, so that an Id can come twice
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QList<QVariantList>>("rows"); // the first one with an integer Id
    QTest::addColumn<QList<QVariantList>>("names");
    QTest::addColumn<bool>("copied_in_place"); // else every row goes through the dumps anyway

    const QString films_1_7 = without_key(old_database::films_1_7);
    const QString short_table = "CREATE TABLE films (Id INTEGER, type VARCHAR(15), title VARCHAR(100));";
    const QVariant nothing;
    const QByteArray blob("Blob \xc3\xa9t\xc3\xa9");
    const QString long_title = QString(3000, QChar(0x00e9)) + " Les Misérables";
    const QString lone_surrogate = QString("Half ") + QChar(0xd83c) + " moon";
    const QList<QVariantList> awkward {
        {1, "DVD", "Say \"hi\"\nnow", 1, "", "O'Brien", null_text, ""},
        {"7", "BLURAY", "L'été\r\nmeurtrier", "1", " 2 ", "Zoé", "", "1.0"},
        {2.0, "COMBO", "Éléphant", 1.5, "abc", nothing, nothing, nothing},
        {nothing, "DVD", "The Thing", nothing, nothing, "\"", "''", "-4"},
        {" 12 ", 5.5, 1234, "1e3", "9223372036854775807", "a\nb", "\r", "1e30"},
        {"x9", blob, blob, blob, "nan", "Paul", "Anne", "12345678901234567890"},
        {-3, "COMBO+DIGITAL", long_title, 0, 1, "", "Zoé", 1},
        {2.5, "DVD", "(500) jours ensemble", "", "", "", "", ""},
        {"40", "DVD", lone_surrogate, 1, 0, lone_surrogate, "", 0},
        {41, "DVD", "", "0x10", "-0", "", "", " 1 "},
    };
    QTest::newRow("1.8a layout") << "1.8a" << films_1_7 << films_insert_1_7 << awkward << QList<QVariantList>() << true;

    QList<QVariantList> seven_columns;
    for (QVariantList row : awkward) {
        row.removeLast();
        seven_columns << row;
    }
    const QList<QVariantList> names {{"anne"},  {"Zoé"}, {"Anne"},    {" paul "},
                                     {nothing}, {42},    {"O\"Neil"}, {"Line\nbreak"}};
    QTest::newRow("1.5 layout") << "1.5" << without_key(old_database::films_without_combo) << films_insert_without_combo
                                << seven_columns << names << true;

    QTest::newRow("a table of three columns")
        << "1.8" << short_table << "INSERT INTO films (Id,type,title) VALUES (?,?,?);"
        << QList<QVariantList>({{1, "DVD", "Alien"}, {nothing, "BLURAY", "Les \"Tontons\""}, {"5", 7, 2.25}})
        << QList<QVariantList>() << true;

    // Columns without a type keep what was stored in them: real numbers and
    // bytes in the texts' places.
    QList<QVariantList> untyped = awkward;
    untyped << QVariantList {3.0, 1e20, 1.0 / 3, 0.1, -2.75, 7, 1e-7, 2.0}
            << QVariantList {4.75, blob, -0.0, blob, 1e300, blob, 123456789.125, 0.999};
    QTest::newRow("columns without types")
        << "1.8a"
        << "CREATE TABLE films (Id, type, title, dvd_lent, bluray_lent, dvd_lent_to, bluray_lent_to, is_combo);"
           // Texts that are not UTF-8, as a damaged file may hold them.
           "INSERT INTO films VALUES (60, CAST(x'44ff44' AS TEXT), CAST(x'c3' AS TEXT), CAST(x'31ff' AS TEXT), "
           "NULL, CAST(x'eda0bc' AS TEXT), CAST(x'c0af' AS TEXT), CAST(x'f4908080' AS TEXT));"
        << films_insert_1_7 << untyped << QList<QVariantList>() << true;

    // SQLite cannot read a NUL in the statement of a dump line: the row is
    // kept apart, the copy in place gives way to the dumps.
    const QString with_nul = QString("Bra") + QChar(0) + "zil";
    QTest::newRow("NUL in a name") << "1.8a" << films_1_7 << films_insert_1_7
                                   << QList<QVariantList>(
                                          {awkward.at(0), {50, "DVD", "Brazil", 1, 0, with_nul, "", 0}, awkward.at(1)})
                                   << QList<QVariantList>() << false;
}

// The rows are copied in place by SQL functions that give what the dump
// lines would store. The same old rows are converted twice: alone, copied
// in place; then followed by a row with the first row's Id, which the new
// table refuses and which sends every row through the dump lines. Every
// stored value and its type must be the same, and the names of a 1.5 file
// in the same order.
void tst_upgrade::copy_in_place_stores_what_the_dump_stores()
{
    QFETCH(QString, version);
    QFETCH(QString, films_table);
    QFETCH(QString, insert);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QList<QVariantList>, names);
    QFETCH(bool, copied_in_place);
    const bool with_names = version == "1.5";
    // Texts by their bytes: the driver would read bytes that are not UTF-8
    // as the same replacement character.
    const QString stored = "SELECT Id, typeof(Id), hex(type), typeof(type), hex(title), typeof(title), dvd_lent, "
                           "typeof(dvd_lent), bluray_lent, typeof(bluray_lent), hex(dvd_lent_to), "
                           "typeof(dvd_lent_to), hex(bluray_lent_to), typeof(bluray_lent_to), is_combo, "
                           "typeof(is_combo), hex(sort_title), typeof(sort_title) FROM films ORDER BY rowid;";
    const QString stored_names = "SELECT hex(names), typeof(names) FROM borrowers ORDER BY rowid;";

    struct converted
    {
        QStringList boxes;
        QList<QVariantList> films;
        QList<QVariantList> names;
        bool dump_kept = false;
        int old_rows = -1;
    };
    const auto convert = [&](bool with_twin) {
        test_folder folder;
        const QString database = folder.database_path();
        QList<QVariantList> old_rows = rows;
        if (with_twin) {
            QVariantList twin = rows.first();
            twin[2] = "Twin";
            old_rows << twin;
        }
        converted result;
        if (!old_database::build(database, films_table.split(";", Qt::SkipEmptyParts), insert, old_rows))
            return result;
        if (with_names
            && !old_database::build(database, {old_database::names_1_5}, "INSERT INTO emprunteurs (noms) VALUES (?);",
                                    names))
            return result;
        write_version(folder, version);
        result.old_rows = old_database::rows(database, "SELECT COUNT(*) FROM films;").value(0).value(0).toInt();
        result.boxes = start_program().boxes;
        result.films = old_database::rows(database, stored);
        if (with_names)
            result.names = old_database::rows(database, stored_names);
        result.dump_kept = QFile::exists(folder.file("/base_films_sql"));
        return result;
    };

    const converted in_place = convert(false);
    const converted replayed = convert(true);

    // Each went the way it should.
    QCOMPARE(in_place.boxes.size(), copied_in_place ? 0 : 1);
    QCOMPARE(in_place.dump_kept, !copied_in_place);
    QCOMPARE(replayed.boxes.size(), 1);
    QVERIFY2(replayed.boxes.first().contains(copied_in_place ? "1 of its" : "2 of its"),
             qPrintable(replayed.boxes.first()));
    QVERIFY(replayed.dump_kept);

    QCOMPARE(in_place.films.size(), copied_in_place ? in_place.old_rows : in_place.old_rows - 1);
    for (int i = 0; i < in_place.films.size(); ++i)
        QCOMPARE(in_place.films.at(i), replayed.films.at(i));
    QCOMPARE(in_place.films.size(), replayed.films.size());
    QCOMPARE(in_place.names, replayed.names);
    QCOMPARE(in_place.names.size(), names.size());
}

void tst_upgrade::current_version_touches_nothing()
{
    test_folder folder;
    const QString database = folder.database_path();
    // A file as this version writes it, titles indexed for their lookups and
    // for the list's two orders.
    QVERIFY(old_database::build(database,
                                QStringList {old_database::films_current} + old_database::indexes_current
                                    + QStringList {"CREATE TABLE borrowers ( names  VARCHAR(20) );"},
                                "INSERT INTO films (type,title,is_combo,sort_title) VALUES (?,?,?,?);",
                                {{"DVD", "Alien", 0, "ALIEN"}}));
    const QByteArray before = file_bytes(database);
    write_version(folder, "1.9");

    progress_watch progress;
    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList());
    QCOMPARE(outcome.list_titles, QStringList({"Alien"}));
    QCOMPARE(progress.shown, 0);
    QCOMPARE(file_bytes(database), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"bdd.db", "settings.ini"}));
}

void tst_upgrade::current_layout_with_old_version_touches_nothing_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("1.5") << "1.5";
    QTest::newRow("1.6") << "1.6";
    QTest::newRow("1.8a") << "1.8a";
}

// The settings name an old version (a settings file brought back from an
// older copy), but the file is in the current layout: it is not converted
// again, and the remembered names stay.
void tst_upgrade::current_layout_with_old_version_touches_nothing()
{
    QFETCH(QString, version);
    test_folder folder;
    const QString database = folder.database_path();
    QVERIFY(old_database::build(
        database,
        QStringList {old_database::films_current} + old_database::indexes_current
            + QStringList {"CREATE TABLE borrowers ( names  VARCHAR(20) );",
                           "INSERT INTO borrowers VALUES ('Anne'), ('Paul');"},
        "INSERT INTO films (type,title,is_combo,sort_title) VALUES (?,?,?,?);", {{"DVD", "Alien", 0, "ALIEN"}}));
    const QByteArray before = file_bytes(database);
    write_version(folder, version);

    progress_watch progress;
    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList());
    QCOMPARE(outcome.list_titles, QStringList({"Alien"}));
    QCOMPARE(progress.shown, 0);
    QCOMPARE(file_bytes(database), before);
    QCOMPARE(old_database::rows(database, "SELECT names FROM borrowers ORDER BY rowid;"),
             QList<QVariantList>({{"Anne"}, {"Paul"}}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({"bdd.db", "settings.ini"}));
}

void tst_upgrade::unwritable_dump_changes_nothing_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("blocked_file");
    QTest::addColumn<QString>("other_dump");
    // A second row with Id 1 sends the rows through the dumps, and is lost.
    QTest::addColumn<bool>("id_twice");
    QTest::addColumn<bool>("blocked"); // the blocked file stops the conversion
    QTest::newRow("1.8a, films dump") << "1.8a"
                                      << "/base_films_sql"
                                      << "" << true << true;
    QTest::newRow("1.5, films dump") << "1.5"
                                     << "/base_films_sql"
                                     << "/base_borrower_sql" << true << true;
    QTest::newRow("1.5, names dump") << "1.5"
                                     << "/base_borrower_sql"
                                     << "/base_films_sql" << true << true;
    QTest::newRow("1.8a, safety copy") << "1.8a"
                                       << "/bdd.db1_9.old"
                                       << "/base_films_sql" << false << true;
    QTest::newRow("1.5, safety copy") << "1.5"
                                      << "/bdd.db1_7.old"
                                      << "/base_films_sql" << false << true;
    QTest::newRow("1.8a, films dump, rows copied in place") << "1.8a"
                                                            << "/base_films_sql"
                                                            << "" << false << false;
    QTest::newRow("1.5, names dump, rows copied in place") << "1.5"
                                                           << "/base_borrower_sql"
                                                           << "/base_films_sql" << false << false;
}

// A folder in the place of a file the conversion writes before it changes
// anything keeps that file from being written. Nothing is lost, so the
// message does not send the user to the reinitialisation, and the next
// start converts the file once the folder is gone. The dumps are written
// only when the rows cannot be copied in place: else their place does not
// matter.
void tst_upgrade::unwritable_dump_changes_nothing()
{
    QFETCH(QString, version);
    QFETCH(QString, blocked_file);
    QFETCH(QString, other_dump);
    QFETCH(bool, id_twice);
    QFETCH(bool, blocked);
    test_folder folder;
    const QString database = folder.database_path();
    QList<QVariantList> rows {{1, "DVD", "Alien", 1, 0, "Paul", "", 0}};
    if (id_twice)
        rows << QVariantList {1, "DVD", "Brazil", 0, 0, "", "", 0};
    QVERIFY(old_database::build(database,
                                {id_twice ? without_key(old_database::films_1_7) : old_database::films_1_7,
                                 old_database::names_1_5, "INSERT INTO emprunteurs VALUES ('Paul');"},
                                films_insert_1_7, rows));
    QVERIFY(QDir(folder.path()).mkdir(blocked_file.mid(1)));
    const QByteArray before = file_bytes(database);
    write_version(folder, version);

    const start_outcome outcome = start_program();

    const QString alien = "1,'DVD','Alien',1,0,'Paul','',0,'ALIEN'";
    if (!blocked) {
        QCOMPARE(outcome.boxes, QStringList());
        QCOMPARE(old_database::films_literals(database), QStringList({alien}));
        if (version == "1.5")
            QCOMPARE(old_database::rows(database, "SELECT names FROM borrowers;"), QList<QVariantList>({{"Paul"}}));
        QVERIFY(QFileInfo(folder.file(blocked_file)).isDir());
        return;
    }
    QCOMPARE(outcome.boxes, QStringList({unwritable(folder.file(blocked_file))}));
    QCOMPARE(file_bytes(database), before);
    if (!other_dump.isEmpty())
        QVERIFY(!QFile::exists(folder.file(other_dump)));

    QVERIFY(QDir(folder.path()).rmdir(blocked_file.mid(1)));
    const start_outcome next = start_program();
    // The settings name the current version by now: the names table in the
    // file makes it a 1.5 conversion, whatever the first start saw.
    const QString dumps = folder.file("/base_films_sql") + ", " + folder.file("/base_borrower_sql");
    QCOMPARE(next.boxes,
             id_twice ? QStringList({rows_left_behind(1, 3, dumps, folder.file("/bdd.db1_7.old"))}) : QStringList());
    QCOMPARE(old_database::films_literals(database), QStringList({alien}));
}

void tst_upgrade::rejected_line_is_reported_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("films_table");
    QTest::addColumn<QString>("lost_title");
    QTest::addColumn<int>("lost_id");
    const QString keyless = without_key(old_database::films_1_7);
    const QString with_nul = QStringLiteral("Bra") + QChar(0) + QStringLiteral("zil");
    QTest::newRow("1.8a, Id twice") << "1.8a" << keyless << "Brazil" << 1;
    QTest::newRow("1.5, Id twice") << "1.5" << keyless << "Brazil" << 1;
    QTest::newRow("1.8a, NUL in a title") << "1.8a" << old_database::films_1_7 << with_nul << 4;
    QTest::newRow("1.5, NUL in a title") << "1.5" << old_database::films_1_7 << with_nul << 4;
}

// A damaged old file holds a row SQLite refuses to insert again. The
// others are carried over, the lost row is kept in the dump and the safety
// copy, and the message says so without sending the user to the
// reinitialisation, which would delete the titles that did make it.
void tst_upgrade::rejected_line_is_reported()
{
    QFETCH(QString, version);
    QFETCH(QString, films_table);
    QFETCH(QString, lost_title);
    QFETCH(int, lost_id);
    test_folder folder;
    const QString database = folder.database_path();
    const QString safety_copy = folder.file(version == "1.5" ? "/bdd.db1_7.old" : "/bdd.db1_9.old");
    QVERIFY(old_database::build(
        database, {films_table, old_database::names_1_5, "INSERT INTO emprunteurs VALUES ('Paul');"}, films_insert_1_7,
        {{1, "DVD", "Alien", 0, 0, "", "", 0},
         {lost_id, "DVD", lost_title, 0, 0, "", "", 0},
         {2, "DVD", "Casablanca", 0, 0, "", "", 0}}));
    const QByteArray before = file_bytes(database);
    write_version(folder, version);

    const start_outcome outcome = start_program();

    const QString dumps = version == "1.5" ? folder.file("/base_films_sql") + ", " + folder.file("/base_borrower_sql")
                                           : folder.file("/base_films_sql");
    QCOMPARE(outcome.boxes, QStringList({rows_left_behind(1, version == "1.5" ? 4 : 3, dumps, safety_copy)}));
    QVERIFY(!outcome.boxes.join(' ').contains("Reinit"));
    QCOMPARE(old_database::films_literals(database),
             QStringList({"1,'DVD','Alien',0,0,'','',0,'ALIEN'", "2,'DVD','Casablanca',0,0,'','',0,'CASABLANCA'"}));
    QCOMPARE(outcome.list_titles, QStringList({"Alien", "Casablanca"}));
    QVERIFY(file_bytes(folder.file("/base_films_sql")).contains(("\"" + lost_title + "\"").toUtf8()));
    QCOMPARE(file_bytes(safety_copy), before);
    if (version == "1.5") {
        QCOMPARE(old_database::rows(database, "SELECT names FROM borrowers;"), QList<QVariantList>({{"Paul"}}));
        QCOMPARE(old_database::tables(database), QStringList({"borrowers", "films"}));
    }
}

void tst_upgrade::full_disk_changes_nothing_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("full_file");
    QTest::newRow("1.8a, films dump") << "1.8a"
                                      << "/base_films_sql";
    QTest::newRow("1.5, films dump") << "1.5"
                                     << "/base_films_sql";
    QTest::newRow("1.5, names dump") << "1.5"
                                     << "/base_borrower_sql";
}

// The device that answers every write with "no space left" stands in the
// place of a dump, which a second row with Id 1 makes the conversion write.
// Nothing is changed, the message says that the disk is full, and the next
// start with room to write converts the file, without the second row.
void tst_upgrade::full_disk_changes_nothing()
{
    QFETCH(QString, version);
    QFETCH(QString, full_file);
    test_folder folder;
    const QString database = folder.database_path();
    QVERIFY(old_database::build(
        database,
        {without_key(old_database::films_1_7), old_database::names_1_5, "INSERT INTO emprunteurs VALUES ('Paul');"},
        films_insert_1_7,
        {{1, "DVD", "Alien", 1, 0, "Paul", "", 0},
         {2, "DVD", "Brazil", 0, 0, "", "", 0},
         {1, "DVD", "Casablanca", 0, 0, "", "", 0}}));
    const QByteArray before = file_bytes(database);
    QVERIFY(QFile::link("/dev/full", folder.file(full_file)));
    write_version(folder, version);

    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList({disk_full}));
    QCOMPARE(file_bytes(database), before);

    QFile::remove(folder.file(full_file)); // the disk has room again
    const start_outcome next = start_program();
    // The settings name the current version by now: the names table in the
    // file makes it a 1.5 conversion, whatever the first start saw.
    const QString dumps = folder.file("/base_films_sql") + ", " + folder.file("/base_borrower_sql");
    QCOMPARE(next.boxes, QStringList({rows_left_behind(1, 4, dumps, folder.file("/bdd.db1_7.old"))}));
    QCOMPARE(old_database::films_literals(database),
             QStringList({"1,'DVD','Alien',1,0,'Paul','',0,'ALIEN'", "2,'DVD','Brazil',0,0,'','',0,'BRAZIL'"}));
    QCOMPARE(old_database::rows(database, "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
}

void tst_upgrade::full_disk_at_safety_copy_data()
{
    QTest::addColumn<bool>("real_file_system");
    QTest::newRow("a small file system") << true;
    QTest::newRow("a limit on the size of files") << false;
}

// The file lies on a disk with less room than its safety copy needs: said
// as a full disk, nothing changed, no copy left; once room is made, the next
// start converts it.
void tst_upgrade::full_disk_at_safety_copy()
{
    QFETCH(bool, real_file_system);
    test_folder folder;
    const QString disk_folder = folder.file("/disk");
    QVERIFY(QDir().mkpath(disk_folder));
    std::optional<small_file_system> disk;
    if (real_file_system) {
        disk.emplace(disk_folder, 4096);
        if (!disk->mounted())
            QSKIP(qPrintable(disk->error()));
    }
    const QString database = disk_folder + "/bdd.db";
    QList<QVariantList> rows;
    for (int i = 0; i < 1500; ++i)
        rows << QVariantList {i + 1, "DVD", QString("Title %1 ").arg(i) + QString(100, 'x'), 0, 0, "", "", 0};
    QVERIFY(old_database::build(database, {old_database::films_1_7}, films_insert_1_7, rows));
    const QByteArray before = file_bytes(database);
    QVERIFY(before.size() > 150 * 1024);
    const QString filler = disk_folder + "/filler";
    QStringList files {"bdd.db"};
    if (real_file_system) {
        // What is left is less than the copy needs.
        const qint64 room = QStorageInfo(disk_folder).bytesAvailable();
        QVERIFY(write_file_bytes(filler, QByteArray(int(room - before.size() / 2), 'f')));
        QVERIFY(QStorageInfo(disk_folder).bytesAvailable() < before.size());
        files << "filler";
    }
    folder.write_settings({{"Base/File", database}, {"Conf/Lang", "en"}, {"Infos/Version", "1.8a"}});

    start_outcome outcome;
    {
        std::optional<file_size_limit> limit;
        if (!real_file_system)
            limit.emplace(before.size() / 2);
        outcome = start_program();
    }

    QCOMPARE(outcome.boxes, QStringList({disk_full}));
    QCOMPARE(file_bytes(database), before);
    QCOMPARE(QDir(disk_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);

    QFile::remove(filler); // room again
    const start_outcome next = start_program();
    QVERIFY2(next.boxes.isEmpty(), qPrintable(next.boxes.join('\n')));
    QCOMPARE(old_database::rows(database, "SELECT COUNT(*) FROM films WHERE sort_title = upper(title);"),
             QList<QVariantList>({{1500}}));
    QCOMPARE(file_bytes(database + "1_9.old"), before);
    QCOMPARE(old_database::rows(database, "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
}

// The converted file may not grow past its old size: the new rows, longer
// by their sort keys, cannot all be written when the transaction commits.
// The file is rolled back to what it was, the message says nothing was
// changed, and the next start converts it. A large table of other data
// makes the file, not the dump, the first to pass the limit.
void tst_upgrade::failed_commit_changes_nothing()
{
    constexpr int titles = 2000;
    test_folder folder;
    const QString database = folder.database_path();
    QList<QVariantList> rows;
    for (int i = 0; i < titles; ++i)
        rows << QVariantList {i + 1, "DVD", QString("Title %1 ").arg(i) + QString(80, 'x'), 0, 0, "", "", 0};
    QVERIFY(old_database::build(
        database,
        {old_database::films_1_7, "CREATE TABLE notes (note TEXT);", "INSERT INTO notes VALUES (zeroblob(1500000));"},
        films_insert_1_7, rows));
    const QByteArray before = file_bytes(database);
    write_version(folder, "1.8a");

    start_outcome outcome;
    {
        const file_size_limit limit(before.size() + 50000 + 123);
        outcome = start_program();
    }

    QCOMPARE(outcome.boxes.size(), 1);
    QVERIFY2(outcome.boxes.first().startsWith("The database could not be updated.\n" + retried),
             qPrintable(outcome.boxes.first()));
    QCOMPARE(file_bytes(database), before);
    QVERIFY(!QFile::exists(folder.file("/base_films_sql")));

    const start_outcome next = start_program();
    QCOMPARE(next.boxes, QStringList());
    QCOMPARE(old_database::rows(database, "SELECT COUNT(*) FROM films WHERE sort_title = upper(title);"),
             QList<QVariantList>({{titles}}));
    QCOMPARE(old_database::tables(database), QStringList({"films", "notes"}));
    QCOMPARE(old_database::rows(database, "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
}

void tst_upgrade::window_events_keep_off_the_conversion_data()
{
    QTest::addColumn<bool>("id_twice"); // the rows then go through the dumps, and one is lost
    QTest::newRow("copy in place") << false;
    QTest::newRow("through the dumps") << true;
}

// While a large file is converted, the window's events run (the window
// paints) and ask for the connection as the list's own reading does. The
// conversion runs its long statements on the connection's SQLite handle on
// another thread, and that handle has no mutex: the read is refused, loudly,
// and the conversion carries every row over into a sound file.
void tst_upgrade::window_events_keep_off_the_conversion()
{
    QFETCH(bool, id_twice);
    constexpr int titles = 20000;
    test_folder folder;
    const QString database = folder.database_path();
    QList<QVariantList> rows;
    for (int i = 0; i < titles; ++i)
        rows << QVariantList {i + 1, "DVD", QString("Title %1").arg(i, 5, 10, QChar('0')), "", "", null_text,
                              null_text, 0};
    if (id_twice)
        rows << QVariantList {1, "DVD", "Lost twin", "", "", null_text, null_text, 0};
    QVERIFY(old_database::build(
        database, {id_twice ? without_key(old_database::films_1_7) : old_database::films_1_7}, films_insert_1_7, rows));
    write_version(folder, "1.8a");

    // Refused loudly: in the tests a refusal otherwise stops the program.
    const QByteArray strict = qgetenv("KINOSHELF_STRICT_QUERY");
    qunsetenv("KINOSHELF_STRICT_QUERY");
    const auto restore = qScopeGuard([&strict] { qputenv("KINOSHELF_STRICT_QUERY", strict); });
    QTest::ignoreMessage(QtCriticalMsg,
                         "Kinoshelf: reading the list refused: the database is held by work running beside the window");
    std::optional<bool> read_during_conversion;
    const QString films_dump = folder.file("/base_films_sql");
    QTimer reader;
    reader.setInterval(1);
    connect(&reader, &QTimer::timeout, this, [&] {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        const bool converting = std::any_of(windows.begin(), windows.end(), [](QWidget *widget) {
            const auto *progress = qobject_cast<QProgressDialog *>(widget);
            return progress && progress->objectName() == "upgrade_progress" && progress->isVisible()
                && progress->labelText() == "Update database : Table films";
        });
        // Through the dumps: once they are replayed, after the copy in place failed.
        if (!converting || (id_twice && !QFile::exists(films_dump)))
            return;
        reader.stop();
        list_reading::order_position after;
        int read = 0;
        read_during_conversion = list_reading::read_order_part(after, 10, [](qlonglong, unsigned char) { }, read);
    });
    reader.start();

    const start_outcome outcome = start_program();

    QVERIFY(read_during_conversion.has_value());
    QVERIFY(!*read_during_conversion);
    QStringList boxes;
    if (id_twice)
        boxes << rows_left_behind(1, titles + 1, films_dump, folder.file("/bdd.db1_9.old"));
    QCOMPARE(outcome.boxes, boxes);
    QCOMPARE(outcome.list_titles.size(), titles);
    QCOMPARE(old_database::rows(database, "SELECT COUNT(*), MIN(title), MAX(title) FROM films;"),
             QList<QVariantList>({{titles, "Title 00000", QString("Title %1").arg(titles - 1)}}));
    QCOMPARE(old_database::rows(database, "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
}

void tst_upgrade::killed_conversion_is_done_again_data()
{
    QTest::addColumn<QString>("version");
    // The step the conversion is killed at: "start" kills the real program
    // once its conversion began, the others a conversion that stopped at
    // that step after it recorded the current version in the settings, as
    // the program does. "slow:" steps come after the copy in place was
    // given up.
    QTest::addColumn<QString>("step");
    // The old table holds a second row with the first row's Id: the rows
    // then go through the dumps, and that row is lost.
    QTest::addColumn<bool>("id_twice");
    QTest::addColumn<bool>("converted"); // the file's layout right after the kill
    QTest::addColumn<QStringList>("files_there"); // beside the file right after the kill
    const QString copy_1_7 = "bdd.db1_9.old";
    const QString copy_1_5 = "bdd.db1_7.old";
    const QString films_dump = "base_films_sql";
    const QString names_dump = "base_borrower_sql";
    QTest::newRow("1.8a, starting") << "1.8a"
                                    << "start" << false << false << QStringList();
    QTest::newRow("1.8a, safety copy taken") << "1.8a"
                                             << "copy_taken" << false << false << QStringList {copy_1_7};
    QTest::newRow("1.8a, old table set aside") << "1.8a"
                                               << "films_recreated" << false << false << QStringList {copy_1_7};
    QTest::newRow("1.8a, first rows copied") << "1.8a"
                                             << "films_filled:1" << false << false << QStringList {copy_1_7};
    QTest::newRow("1.8a, rows being copied") << "1.8a"
                                             << "films_filled:10000" << false << false << QStringList {copy_1_7};
    QTest::newRow("1.8a, copy at its last row") << "1.8a"
                                                << "films_filled:19999" << false << false << QStringList {copy_1_7};
    QTest::newRow("1.8a, copy over") << "1.8a"
                                     << "films_filled" << false << false << QStringList {copy_1_7};
    QTest::newRow("1.8a, indexes built") << "1.8a"
                                         << "films_indexed" << false << false << QStringList {copy_1_7};
    QTest::newRow("1.8a, committed") << "1.8a"
                                     << "committed" << false << true << QStringList {copy_1_7};
    QTest::newRow("1.8a, converted") << "1.8a"
                                     << "converted" << false << true << QStringList {copy_1_7};
    QTest::newRow("1.5, rows being copied") << "1.5"
                                            << "films_filled:10000" << false << false << QStringList {copy_1_5};
    QTest::newRow("1.5, names copied") << "1.5"
                                       << "names_recreated" << false << false << QStringList {copy_1_5};
    QTest::newRow("1.5, committed") << "1.5"
                                    << "committed" << false << true << QStringList {copy_1_5};

    QTest::newRow("1.8a, copy in place given up") << "1.8a"
                                                  << "copy_refused" << true << false << QStringList {copy_1_7};
    QTest::newRow("1.8a, dump written") << "1.8a"
                                        << "slow:films_dumped" << true << false << QStringList {copy_1_7, films_dump};
    QTest::newRow("1.8a, old table dropped")
        << "1.8a"
        << "slow:films_recreated" << true << false << QStringList {copy_1_7, films_dump};
    QTest::newRow("1.8a, first row replayed")
        << "1.8a"
        << "slow:films_filled:0" << true << false << QStringList {copy_1_7, films_dump};
    QTest::newRow("1.8a, rows being replayed")
        << "1.8a"
        << "slow:films_filled:10000" << true << false << QStringList {copy_1_7, films_dump};
    QTest::newRow("1.8a, replay at its last row")
        << "1.8a"
        << "slow:films_filled:20000" << true << false << QStringList {copy_1_7, films_dump};
    QTest::newRow("1.8a, replay over") << "1.8a"
                                       << "slow:films_filled" << true << false << QStringList {copy_1_7, films_dump};
    QTest::newRow("1.8a, index built after the replay")
        << "1.8a"
        << "slow:films_indexed" << true << false << QStringList {copy_1_7, films_dump};
    QTest::newRow("1.8a, replay committed") << "1.8a"
                                            << "slow:committed" << true << true << QStringList {copy_1_7, films_dump};
    QTest::newRow("1.5, films dump written")
        << "1.5"
        << "slow:films_dumped" << true << false << QStringList {copy_1_5, films_dump};
    QTest::newRow("1.5, names dump written")
        << "1.5"
        << "slow:names_dumped" << true << false << QStringList {copy_1_5, films_dump, names_dump};
    QTest::newRow("1.5, rows being replayed")
        << "1.5"
        << "slow:films_filled:10000" << true << false << QStringList {copy_1_5, films_dump, names_dump};
    QTest::newRow("1.5, names table made")
        << "1.5"
        << "slow:names_recreated" << true << false << QStringList {copy_1_5, films_dump, names_dump};
    QTest::newRow("1.5, replay committed")
        << "1.5"
        << "slow:committed" << true << true << QStringList {copy_1_5, films_dump, names_dump};
}

// A 20,000-title file in a folder of its own is being converted when the
// process is killed at a given step. Right after, the file holds either its
// old layout or the whole new one; the next start of the program finishes
// the work: every row with its Id and sort key, and the names of a 1.5 file.
void tst_upgrade::killed_conversion_is_done_again()
{
    QFETCH(QString, version);
    QFETCH(QString, step);
    QFETCH(bool, id_twice);
    QFETCH(bool, converted);
    QFETCH(QStringList, files_there);
    constexpr int titles = 20000;
    test_folder folder;
    const QString database = folder.database_path();
    const bool with_names = version == "1.5";
    QList<QVariantList> rows;
    QStringList expected;
    const QString types[] = {"DVD", "BLURAY", "COMBO", "COMBO+DIGITAL"};
    for (int i = 0; i < titles; ++i) {
        const QString type = types[i % 4];
        const QString title = QString("Title %1 of the shelf").arg(i, 5, 10, QChar('0'));
        const bool lent = i % 7 == 0;
        const int combo = type.startsWith("COMBO") ? 1 : 0;
        QVariantList row {
            3 * i + 1, type, title, lent ? QVariant(1) : QVariant(""), "", lent ? QVariant("Paul") : null_text,
            null_text};
        if (!with_names)
            row << combo;
        rows << row;
        expected << QString("%1,'%2','%3',%4,0,'%5','',%6,'%7'")
                        .arg(3 * i + 1)
                        .arg(type, title)
                        .arg(lent ? 1 : 0)
                        .arg(lent ? "Paul" : "")
                        .arg(with_names ? 0 : combo)
                        .arg(title.toUpper());
    }
    if (id_twice) {
        QVariantList twice {1, "DVD", "Lost twin", "", "", null_text, null_text};
        if (!with_names)
            twice << 0;
        rows << twice;
    }
    const int old_rows = rows.size();
    const QList<QVariantList> names {{"Paul"}, {"Anne"}, {"Zoé"}};
    const auto films_table = [id_twice](const QString &table) { return id_twice ? without_key(table) : table; };
    if (with_names) {
        QVERIFY(old_database::build(database, {films_table(old_database::films_without_combo), old_database::names_1_5},
                                    films_insert_without_combo, rows));
        QVERIFY(old_database::build(database, {}, "INSERT INTO emprunteurs (noms) VALUES (?);", names));
    } else {
        QVERIFY(old_database::build(database, {films_table(old_database::films_1_7)}, films_insert_1_7, rows));
    }
    write_version(folder, version);

    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    if (step == "start") {
        // The program itself, killed once its conversion began: its safety
        // copy shows beside the file, whole or still being written.
        const QString program = folder.file("/kinoshelf");
        QVERIFY(QFile::copy(KINO_BINARY_DIR "/kinoshelf", program));
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(program, {});
        QVERIFY(child.waitForStarted());
        const QString copy = QFileInfo(database).fileName() + (with_names ? "1_7.old*" : "1_9.old*");
        QVERIFY(QTest::qWaitFor([&] { return !QDir(folder.path()).entryList({copy}, QDir::Files).isEmpty(); }, 60000));
    } else {
        // The child says the step's name once it stands there, and waits.
        child.start(KINO_BINARY_DIR "/upgrade_child", {folder.path(), step});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        while (!said.endsWith('\n') && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        QCOMPARE(said, step.toUtf8() + '\n');
        const QStringList there = QDir(folder.path()).entryList(QDir::Files);
        for (const QString &file : files_there)
            QVERIFY2(there.contains(file), qPrintable(file + " is missing: " + there.join(' ')));
        if (!files_there.contains("base_films_sql"))
            QVERIFY(!there.contains("base_films_sql"));
    }
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // All or nothing: the old layout, or the new one with every row.
    const QStringList tables = old_database::tables(database);
    const bool has_sort_key = old_database::rows(database,
                                                 "SELECT COUNT(*) FROM pragma_table_info('films') "
                                                 "WHERE name = 'sort_title';")
        == QList<QVariantList>({{1}});
    if (step != "start")
        QCOMPARE(has_sort_key, converted);
    QCOMPARE(old_database::rows(database, "SELECT COUNT(*) FROM films;"),
             QList<QVariantList>({{has_sort_key ? titles : old_rows}}));
    QVERIFY2(!tables.contains("kinoshelf_old_films"), qPrintable(tables.join(' ')));
    if (has_sort_key) {
        QCOMPARE(old_database::films_literals(database), expected);
        QCOMPARE(tables, QStringList({"borrowers", "films"}).mid(with_names ? 0 : 1));
    } else if (with_names) {
        QVERIFY(tables.contains("emprunteurs"));
        QCOMPARE(old_database::rows(database, "SELECT COUNT(*) FROM emprunteurs;"), QList<QVariantList>({{3}}));
    }
    QCOMPARE(old_database::rows(database, "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));

    const start_outcome outcome = start_program();

    // A file converted before the kill is not converted again: the row
    // lost then was told then.
    QStringList boxes;
    if (id_twice && !converted) {
        const QString dumps = with_names ? folder.file("/base_films_sql") + ", " + folder.file("/base_borrower_sql")
                                         : folder.file("/base_films_sql");
        boxes << rows_left_behind(1, old_rows + (with_names ? names.size() : 0), dumps,
                                  folder.file(with_names ? "/bdd.db1_7.old" : "/bdd.db1_9.old"));
    }
    QCOMPARE(outcome.boxes, boxes);
    QCOMPARE(old_database::films_literals(database), expected);
    QCOMPARE(outcome.list_titles.size(), titles);
    QCOMPARE(old_database::rows(database, "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
    if (with_names) {
        QCOMPARE(old_database::tables(database), QStringList({"borrowers", "films"}));
        QCOMPARE(old_database::rows(database, "SELECT names FROM borrowers ORDER BY rowid;"),
                 QList<QVariantList>({{"Anne"}, {"Paul"}, {"Zoé"}}));
    }
}

// Another database file is configured: that file is converted and its copy
// is taken beside it; the default file is left alone.
void tst_upgrade::configured_file_gets_its_own_copy()
{
    test_folder folder;
    QVERIFY(QDir(folder.path()).mkdir("collection"));
    const QString configured = folder.file("/collection/films.db");
    QVERIFY(old_database::build(configured, {old_database::films_1_7}, films_insert_1_7,
                                {{5, "BLURAY", "Alien", 0, 1, "", "Anne", 0}}));
    QVERIFY(old_database::build(folder.database_path(), {old_database::films_1_7}));
    const QByteArray before = file_bytes(configured);
    folder.write_settings({{"Infos/Version", "1.8"}, {"Conf/Lang", "en"}, {"Base/File", configured}});

    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList());
    QCOMPARE(old_database::films_literals(configured), QStringList({"5,'BLURAY','Alien',0,1,'','Anne',0,'ALIEN'"}));
    QCOMPARE(file_bytes(configured + "1_9.old"), before);
    QVERIFY(!QFile::exists(folder.file("/bdd.db1_9.old")));
}

QTEST_MAIN(tst_upgrade)
#include "tst_upgrade.moc"

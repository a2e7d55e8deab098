#include "app/start_stop.h"
#include "file_bytes.h"
#include "modal_answers.h"
#include "old_database.h"
#include "test_folder.h"
#include "ui/main_window.h"
#include "ui/title_model.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTranslator>

namespace {

const QString update_failed
    = QStringLiteral("Database cannot be update, please use Reinit function to create a new one.");
const QString films_insert_1_7
    = QStringLiteral("INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo) "
                     "VALUES (?,?,?,?,?,?,?,?);");
const QString films_insert_without_combo
    = QStringLiteral("INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to) "
                     "VALUES (?,?,?,?,?,?,?);");
const QVariant null_text = QVariant(QMetaType::fromType<QString>());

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
        const title_model *model = window.list_model();
        for (int row = 0; row < model->stored_rows(); ++row) {
            const QString title = model->stored_text(row, title_model::title_column);
            if (model->is_row_hidden(row) || title.isEmpty())
                continue;
            outcome.list_titles << title;
            outcome.list_lent << model->stored_text(row, title_model::lent_column);
        }
    }
    outcome.boxes = answers.texts();
    return outcome;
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
    void current_version_touches_nothing();
    void unwritable_dump_changes_nothing_data();
    void unwritable_dump_changes_nothing();
    void rejected_line_is_reported_data();
    void rejected_line_is_reported();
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
                                {{4, "DVD", "Brazil", 1, null_text, "Zoé", null_text},
                                 {9, "COMBO", "Say \"hi\"", "", "", null_text, null_text}}));
    QVERIFY(
        old_database::build(database, {}, "INSERT INTO emprunteurs (noms) VALUES (?);", {{"Paul"}, {"Zoé"}, {"anne"}}));
    const QByteArray before = file_bytes(database);
    write_version(folder, version);

    progress_watch progress;
    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList());
    QCOMPARE(old_database::films_literals(database),
             QStringList({"4,'DVD','Brazil',1,0,'Zoé','',0,NULL", "9,'COMBO','Say \"hi\"',0,0,'','',0,NULL"}));
    QCOMPARE(old_database::rows(database, "SELECT names FROM borrowers ORDER BY rowid;"),
             QList<QVariantList>({{"anne"}, {"Paul"}, {"Zoé"}}));
    QCOMPARE(old_database::tables(database), QStringList({"borrowers", "films"}));
    QCOMPARE(outcome.list_titles.size(), 2);
    QCOMPARE(file_bytes(folder.file("/bdd.db1_7.old")), before);
    QVERIFY(!QFile::exists(folder.file("/base_films_sql")));
    QVERIFY(!QFile::exists(folder.file("/base_borrower_sql")));

    QCOMPARE(progress.shown, 1);
    QVERIFY(progress.painted_labels.contains("Update database : Table films"));
    QVERIFY(progress.painted_labels.contains("Update database : Table borrower"));
    QCOMPARE(progress.maximum, 5);
    QVERIFY(progress.painted_values.contains(4));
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

void tst_upgrade::current_version_touches_nothing()
{
    test_folder folder;
    const QString database = folder.database_path();
    // A file as this version writes it, titles indexed.
    QVERIFY(old_database::build(database,
                                {old_database::films_current, "CREATE INDEX films_by_title ON films(title);",
                                 "CREATE TABLE borrowers ( names  VARCHAR(20) );"},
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

void tst_upgrade::unwritable_dump_changes_nothing_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("blocked_file");
    QTest::addColumn<QString>("other_dump");
    QTest::newRow("1.8a, films dump") << "1.8a"
                                      << "/base_films_sql"
                                      << "";
    QTest::newRow("1.5, films dump") << "1.5"
                                     << "/base_films_sql"
                                     << "/base_borrower_sql";
    QTest::newRow("1.5, names dump") << "1.5"
                                     << "/base_borrower_sql"
                                     << "/base_films_sql";
    QTest::newRow("1.8a, safety copy") << "1.8a"
                                       << "/bdd.db1_9.old"
                                       << "/base_films_sql";
    QTest::newRow("1.5, safety copy") << "1.5"
                                      << "/bdd.db1_7.old"
                                      << "/base_films_sql";
}

// A folder in the place of a file the conversion writes before it changes
// anything keeps that file from being written.
void tst_upgrade::unwritable_dump_changes_nothing()
{
    QFETCH(QString, version);
    QFETCH(QString, blocked_file);
    QFETCH(QString, other_dump);
    test_folder folder;
    const QString database = folder.database_path();
    QVERIFY(old_database::build(database, {old_database::films_1_7, old_database::names_1_5}, films_insert_1_7,
                                {{1, "DVD", "Alien", 1, 0, "Paul", "", 0}}));
    QVERIFY(QDir(folder.path()).mkdir(blocked_file.mid(1)));
    const QByteArray before = file_bytes(database);
    write_version(folder, version);

    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList({update_failed}));
    QCOMPARE(file_bytes(database), before);
    if (!other_dump.isEmpty())
        QVERIFY(!QFile::exists(folder.file(other_dump)));
}

void tst_upgrade::rejected_line_is_reported_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("safety_copy");
    QTest::newRow("1.8a") << "1.8a"
                          << "/bdd.db1_9.old";
    QTest::newRow("1.5") << "1.5"
                         << "/bdd.db1_7.old";
}

// A damaged old file holds two rows with the same Id: the second cannot be
// inserted again. The others are carried over and the lost row is kept.
void tst_upgrade::rejected_line_is_reported()
{
    QFETCH(QString, version);
    QFETCH(QString, safety_copy);
    test_folder folder;
    const QString database = folder.database_path();
    QVERIFY(old_database::build(database,
                                {"CREATE TABLE films (Id INTEGER, type VARCHAR(15), title VARCHAR(100), "
                                 "dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), "
                                 "bluray_lent_to VARCHAR(20), is_combo INTEGER);",
                                 old_database::names_1_5, "INSERT INTO emprunteurs VALUES ('Paul');"},
                                films_insert_1_7,
                                {{1, "DVD", "Alien", 0, 0, "", "", 0},
                                 {1, "DVD", "Brazil", 0, 0, "", "", 0},
                                 {2, "DVD", "Casablanca", 0, 0, "", "", 0}}));
    const QByteArray before = file_bytes(database);
    write_version(folder, version);

    const start_outcome outcome = start_program();

    QCOMPARE(outcome.boxes, QStringList({update_failed}));
    QCOMPARE(old_database::rows(database, "SELECT title FROM films ORDER BY Id;"),
             QList<QVariantList>({{"Alien"}, {"Casablanca"}}));
    QVERIFY(file_bytes(folder.file("/base_films_sql")).contains("\"Brazil\""));
    QCOMPARE(file_bytes(folder.file(safety_copy)), before);
    if (version == "1.5") {
        QCOMPARE(old_database::rows(database, "SELECT names FROM borrowers;"), QList<QVariantList>({{"Paul"}}));
        QVERIFY(QFile::exists(folder.file("/base_borrower_sql")));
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

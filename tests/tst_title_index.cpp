// Every database the program works on finds titles through an index on
// films(title), whatever state the file was in when the program started.

#include "app/start_stop.h"
#include "common/constants.h"
#include "file_bytes.h"
#include "modal_answers.h"
#include "old_database.h"
#include "test_folder.h"
#include "ui/main_window.h"

#include <QAction>
#include <QTest>
#include <QTranslator>

namespace {

// The states a database file can be in before the check. The last one starts from the same file as
// layout_1_7 and is then emptied through the program itself.
enum class history { new_file, current_layout_without_index, layout_1_7, layout_1_5, reinitialised };

const QString films_insert_1_7
    = QStringLiteral("INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo) "
                     "VALUES (?,?,?,?,?,?,?,?);");
const QString films_insert_current
    = QStringLiteral("INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,"
                     "sort_title) VALUES (?,?,?,?,?,?,?,?,?);");

// How SQLite would find one title in the file now.
QString title_lookup_plan(const QString &path)
{
    // EXPLAIN QUERY PLAN returns one row per step, with the readable description in its fourth
    // column, hence value(3). A full read of the table shows up as a SCAN, a lookup through an
    // index as a SEARCH that names it.
    QStringList steps;
    const auto rows
        = old_database::rows(path, QStringLiteral("EXPLAIN QUERY PLAN SELECT type FROM films WHERE title IS 'Alien';"));
    for (const QVariantList &row : rows)
        steps << row.value(3).toString();
    return steps.join(QLatin1Char('\n'));
}

QString films_create_statement(const QString &path)
{
    // SQLite keeps the text of the CREATE statement in sqlite_master, so comparing it shows
    // whether a converted table has exactly the current layout. Without a films table the result
    // is a null string.
    const auto rows = old_database::rows(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='films';"));
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

} // namespace

class tst_title_index : public QObject
{
    Q_OBJECT

private slots:
    void titles_are_indexed_data();
    void titles_are_indexed();
};

void tst_title_index::titles_are_indexed_data()
{
    QTest::addColumn<history>("before");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("titles_after");

    QTest::newRow("new file") << history::new_file << "1.9" << 0;
    QTest::newRow("file of this version written without the index")
        << history::current_layout_without_index << "1.9" << 2;
    QTest::newRow("1.7 layout converted") << history::layout_1_7 << "1.8a" << 2;
    QTest::newRow("1.5 layout converted") << history::layout_1_5 << "1.5" << 2;
    QTest::newRow("reinitialised") << history::reinitialised << "1.9" << 0;
}

void tst_title_index::titles_are_indexed()
{
    QFETCH(history, before);
    QFETCH(QString, version);
    QFETCH(int, titles_after);

    test_folder folder;
    const QString database = folder.database_path();
    switch (before) {
    case history::new_file:
        write_file_bytes(database, QByteArray());
        break;
    case history::current_layout_without_index:
        // The rows are written past the program, so the sort keys "ALIEN" and "HEAT" have to be
        // supplied by hand.
        QVERIFY(old_database::build(
            database, {old_database::films_current}, films_insert_current,
            {{1, "DVD", "Alien", "", "", "", "", 0, "ALIEN"}, {2, "BLURAY", "Heat", "", "", "", "", 0, "HEAT"}}));
        break;
    case history::layout_1_7:
    case history::reinitialised:
        // "Alien" is lent to Paul here, which is why reinitialising this file asks a second
        // question.
        QVERIFY(
            old_database::build(database, {old_database::films_1_7}, films_insert_1_7,
                                {{1, "DVD", "Alien", 1, "", "Paul", "", 0}, {2, "COMBO", "Heat", "", "", "", "", 1}}));
        break;
    case history::layout_1_5:
        // This layout fills just three columns and brings a second table along; the conversion has
        // to supply the rest.
        QVERIFY(old_database::build(database, {old_database::films_without_combo, old_database::names_1_5},
                                    QStringLiteral("INSERT INTO films (Id,type,title) VALUES (?,?,?);"),
                                    {{1, "DVD", "Alien"}, {2, "COMBO", "Heat"}}));
        break;
    }
    // Checked before the program starts, so that an index found at the end must have been made by
    // the program.
    QVERIFY2(!title_lookup_plan(database).contains(QStringLiteral("INDEX")), "the fixture has no index yet");
    folder.write_settings({{QStringLiteral("Infos/Version"), version}, {QStringLiteral("Conf/Lang"), "en"}});

    {
        // The answering object exists before the program starts, so a message box raised during
        // the start or the conversion would be recorded. The check on texts() below demands that
        // there was none.
        modal_answers answers;
        QTranslator translator;
        start_stop starter;
        const QString previous_version = starter.start(translator);
        MainWindow window(starter.language(), previous_version);
        QVERIFY2(answers.texts().isEmpty(), qPrintable(answers.texts().join('\n')));
        // The answers are queued before the action is triggered, because trigger() does not return
        // until the modal questions are closed. finished() then confirms that both were used.
        if (before == history::reinitialised) {
            answers.press(QMessageBox::Yes).press(QMessageBox::Yes); // the second: a title is lent
            window.findChild<QAction *>(QStringLiteral("action_reinitialise"))->trigger();
            QVERIFY(answers.finished());
        }
    }

    // The block above has destroyed the window, so this reads the file as the program left it. The
    // query asks for type, which an index on title alone does not hold, so the plan says "USING
    // INDEX" and not "USING COVERING INDEX".
    QVERIFY2(title_lookup_plan(database).contains(QStringLiteral("USING INDEX")),
             qPrintable(title_lookup_plan(database)));
    // SQLite stores the statement without its closing semicolon, so the last character of the
    // constant is taken off before comparing.
    QCOMPARE(films_create_statement(database), old_database::films_current.chopped(1));
    QCOMPARE(old_database::rows(database, QStringLiteral("SELECT count(*) FROM films;")).value(0).value(0).toInt(),
             titles_after);
    QCOMPARE(old_database::rows(database, QStringLiteral("PRAGMA integrity_check;")).value(0).value(0).toString(),
             QStringLiteral("ok"));
}

QTEST_MAIN(tst_title_index)
#include "tst_title_index.moc"

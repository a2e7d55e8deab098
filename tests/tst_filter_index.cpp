// The filter looks for a text of three letters or more among the candidates
// of the titles' letter index: what it shows is what LIKE over the whole
// titles table finds, whatever wrote the file and whatever the index folds.

#include "common/constants.h"
#include "store/sql_functions.h"
#include "store/title_indexes.h"
#include "store/title_search_index.h"
#include "test_folder.h"
#include "ui/display_menu.h"
#include "ui/main_window.h"
#include "titles/core/title_model.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>

namespace {

// Letters of both cases, letters LIKE does not fold (é and É, ï and Ï),
// the wildcards themselves in titles, a double quote, characters beyond
// U+FFFF, an empty title and one without a text.
const char *const titles[] = {
    "Alien",
    "ALIENS",
    "alien³",
    "Été",
    "ÉTÉ indien",
    "été",
    "Naïve",
    "NAÏVE",
    "100% Arabica",
    "100 Arabica",
    "Ratio 50_50",
    "Ratio 50-50",
    "Docteur \"Folamour\"",
    "Star \U0001F31F night",
    "Star night",
    "Brazil",
    "brazilian",
    "Heat",
    "",
};

const char *const texts[] = {"ali",          "ALI",  "Alien", "été",    "ÉTÉ", "Été",  "naï",   "NAÏ",   "ïve",
                             "0% A",         "100%", "0_5",   "50_50",  "a_i", "%ien", "ien%s", "r\"fo", "\"Fol",
                             "\U0001F31F n", "ar n", "razil", "zil_an", "e",   "al",   "zzz",   "%",     "___"};

// What LIKE over the titles table finds, in the filter's order, read on a
// connection of its own.
QStringList like_finds(const QString &path, const QString &text)
{
    QStringList found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("like"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT title FROM films WHERE title LIKE '%' || ? || '%' "
                                         "ORDER BY title COLLATE NOCASE, Id;"));
            query.addBindValue(text);
            query.exec();
            while (query.next())
                found << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("like"));
    return found;
}

// Runs statements as an older version of the program would: a connection
// of its own, knowing nothing of the index.
QString run_plainly(const QString &path, const QStringList &statements)
{
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(path);
        if (!db.open())
            failure = db.lastError().text();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (failure.isEmpty() && !query.exec(statement))
                failure = statement + QStringLiteral(": ") + query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    return failure;
}

QString first_row(const QString &path, const QString &statement)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next())
                value = query.value(0).toString();
            else
                value = query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return value;
}

bool index_in_place(const QString &path)
{
    bool in_place = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path);
        in_place = db.open() && title_indexes::complete(db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return in_place;
}

// FTS5's own check that its index holds exactly the rows it was given.
QString index_check(const QString &path)
{
    const QString failure = run_plainly(
        path, {QStringLiteral("INSERT INTO films_title_search(films_title_search) VALUES('integrity-check');")});
    return failure.isEmpty() ? QStringLiteral("ok") : failure;
}

} // namespace

class tst_filter_index : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void finds_as_like_data();
    void finds_as_like();
    void older_program_writes_data();
    void older_program_writes();
    void titles_table_made_again();
    void first_start_builds_indexes();

private:
    void make_catalogue();
    void open_window();
    // The titles the filter shows for a text typed into it.
    QStringList filter_shows(const QString &text);
    // Every text is found as LIKE finds it.
    void check_texts();

    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void tst_filter_index::init()
{
    m_folder = std::make_unique<test_folder>();
}

void tst_filter_index::cleanup()
{
    m_window.reset();
    m_folder.reset();
    display_menu::set_search_parts(display_menu::search_in_parts_above, display_menu::search_part_titles);
}

void tst_filter_index::make_catalogue()
{
    sql_functions database(nullptr, m_folder->database_path());
    database.run_query(request::recreate_films_table);
    for (const char *title : titles)
        database.run_query(request::insert_title, QString::fromUtf8(title), kino::type_dvd);
    database.run_query(request::execute_sql, QString(), QString(), QString(), QString(),
                       QStringLiteral("INSERT INTO films (type,title) VALUES ('DVD',NULL);"));
}

void tst_filter_index::open_window()
{
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(!m_window->list_model()->reading());
}

QStringList tst_filter_index::filter_shows(const QString &text)
{
    auto *line = m_window->findChild<QLineEdit *>(QStringLiteral("filter_line"));
    QSignalSpy shown_result(m_window->list_model(), &QAbstractItemModel::modelReset);
    line->setText(text);
    emit line->textEdited(text);
    // A search in slices shows its result once it has searched every title.
    if (!QTest::qWaitFor([&shown_result] { return !shown_result.isEmpty(); }))
        return {QStringLiteral("no result shown")};
    QStringList shown;
    const title_model *model = m_window->list_model();
    for (int r = 0; r < model->rowCount(); ++r)
        shown << model->index(r, title_model::title_column).data().toString();
    return shown;
}

void tst_filter_index::check_texts()
{
    for (const char *typed : texts) {
        const QString text = QString::fromUtf8(typed);
        const QStringList expected = like_finds(m_folder->database_path(), text);
        const QStringList shown = filter_shows(text);
        if (shown != expected)
            qWarning("filter text: %s", qPrintable(text));
        QCOMPARE(shown, expected);
    }
}

void tst_filter_index::finds_as_like_data()
{
    QTest::addColumn<int>("searched_in_slices_above");
    QTest::newRow("searched at once") << std::numeric_limits<int>::max();
    QTest::newRow("a catalogue searched in slices") << 0;
}

void tst_filter_index::finds_as_like()
{
    QFETCH(int, searched_in_slices_above);

    make_catalogue();
    display_menu::set_search_parts(searched_in_slices_above, 3);
    open_window();
    QVERIFY(index_in_place(m_folder->database_path()));
    check_texts();
    // The index is what serves texts of three letters between wildcards.
    QVERIFY(title_search_index::match_text(QStringLiteral("ali")) == QStringLiteral("\"ali\""));
    QVERIFY(title_search_index::match_text(QStringLiteral("a_i%al")).isEmpty());
    QCOMPARE(title_search_index::match_text(QStringLiteral("r\"fo%zil_an")), QStringLiteral("\"r\"\"fo\" \"zil\""));
}

void tst_filter_index::older_program_writes_data()
{
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("a title added") << QStringList {
        QStringLiteral("INSERT INTO films (type,title,sort_title) VALUES ('DVD','Alien resurrection','ALIEN');")};
    QTest::newRow("a title renamed") << QStringList {
        QStringLiteral("UPDATE films SET title='Brazilia' WHERE title='Heat';")};
    QTest::newRow("a title lent, its name kept")
        << QStringList {QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to='Anne' WHERE title='Alien';")};
    QTest::newRow("an Id changed") << QStringList {QStringLiteral("UPDATE films SET Id=Id+1000 WHERE title='Naïve';")};
    QTest::newRow("titles deleted") << QStringList {QStringLiteral("DELETE FROM films WHERE title LIKE '%ali%';")};
    QTest::newRow("a row replaced in place")
        << QStringList {QStringLiteral("INSERT OR REPLACE INTO films (Id,type,title) "
                                       "SELECT Id,'DVD','Zalien' FROM films WHERE title='Brazil';")};
    QTest::newRow("every title deleted, then one added")
        << QStringList {QStringLiteral("DELETE FROM films;"),
                        QStringLiteral("INSERT INTO films (type,title,sort_title) VALUES ('DVD','Alien','ALIEN');")};
}

// An older version opens a file that has the index and changes it with its
// own statements: each one works, and the index follows it.
void tst_filter_index::older_program_writes()
{
    QFETCH(QStringList, statements);

    make_catalogue();
    open_window();
    m_window.reset();
    const QString path = m_folder->database_path();
    QVERIFY(index_in_place(path));
    QCOMPARE(run_plainly(path, statements), QString());
    QCOMPARE(index_check(path), QStringLiteral("ok"));
    QCOMPARE(first_row(path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    open_window();
    check_texts();
}

// An older version makes the titles table again (the triggers go with the
// old table): the index no longer follows the titles, and is not used
// until the next start builds it again from them.
void tst_filter_index::titles_table_made_again()
{
    make_catalogue();
    open_window();
    m_window.reset();
    const QString path = m_folder->database_path();
    QCOMPARE(run_plainly(path,
                         {QStringLiteral("DROP TABLE films;"),
                          QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), "
                                         "title VARCHAR(100), dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to "
                                         "VARCHAR(20), bluray_lent_to VARCHAR(20), is_combo INTEGER, sort_title "
                                         "VARCHAR(100));"),
                          // An Id the left index does not hold: found only by the titles table.
                          QStringLiteral("INSERT INTO films (Id,type,title,sort_title) VALUES (500,'DVD','Brazilian "
                                         "alien','BRAZILIAN ALIEN');")}),
             QString());
    QVERIFY(!index_in_place(path));
    {
        // A request with the file as the older version left it.
        sql_functions database(nullptr, path);
        database.run_query(request::select_found_order, QStringLiteral("ali"));
        QSqlQuery &query = database.get_query_result()->query;
        QVERIFY(query.next());
        QVERIFY(!query.next());
    }
    open_window();
    QVERIFY(index_in_place(path));
    QCOMPARE(index_check(path), QStringLiteral("ok"));
    check_texts();
}

// A file left by a version without the indexes gets them all at its first
// start, and the filter finds what it found.
void tst_filter_index::first_start_builds_indexes()
{
    make_catalogue();
    const QString path = m_folder->database_path();
    QCOMPARE(
        run_plainly(path,
                    {QStringLiteral("DROP INDEX films_by_title;"), QStringLiteral("DROP INDEX films_in_list_order;"),
                     QStringLiteral("DROP INDEX films_by_title_nocase;"),
                     QStringLiteral("DROP TRIGGER films_title_search_insert;"),
                     QStringLiteral("DROP TRIGGER films_title_search_delete;"),
                     QStringLiteral("DROP TRIGGER films_title_search_update;"),
                     QStringLiteral("DROP TABLE films_title_search;")}),
        QString());
    QVERIFY(!index_in_place(path));
    open_window();
    QVERIFY(index_in_place(path));
    QCOMPARE(index_check(path), QStringLiteral("ok"));
    check_texts();
}

QTEST_MAIN(tst_filter_index)
#include "tst_filter_index.moc"

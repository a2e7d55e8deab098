// The request catalogue against a real SQLite file in a temporary folder.

#include "common/constants.h"
#include "store/sql_functions.h"
#include "store/store_reports.h"
#include "store/title_groups.h"
#include "store/title_keys.h"
#include "store/work_events.h"
#include "test_folder.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTest>

#include <memory>

namespace {

// What the database object reports, as the main window would hear it.
class heard_reports : public store_reports
{
public:
    // Counts the calls only. Tests compare the count with an earlier value or with the zero that
    // init leaves.
    void database_changed() override { ++changes; }
    void request_failed(const QString &title, const QString &text) override
    {
        titles << title;
        texts << text;
    }

    int changes = 0;
    QStringList titles;
    QStringList texts;
};

// The lending columns stay QVariant because the tests tell NULL, empty text and a number apart, a
// difference that toString() alone would hide.
struct stored_row
{
    QString type;
    QString title;
    QVariant dvd_lent;
    QVariant bluray_lent;
    QVariant dvd_lent_to;
    QVariant bluray_lent_to;
    QVariant is_combo;
    QVariant sort_title;
};

} // namespace

// All tests work through one sql_functions object, whose result and statistics are reached by
// pointer. A request leaves its rows in m_result->query, where the next one puts its own, so a
// test reads what it needs before it runs another request.
class tst_requests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void new_file_gets_films_table();
    void titles_go_in_and_come_back_exactly_data();
    void titles_go_in_and_come_back_exactly();
    void search_matches_like_data();
    void search_matches_like();
    void search_without_match_leaves_no_rows();
    void lend_return_and_delete_change_every_row_of_a_title();
    void update_changes_only_the_row_with_the_id();
    void update_title_data();
    void update_title();
    void unknown_type_writes_nothing_but_marks_data();
    void unknown_type_writes_nothing_but_marks();
    void find_title_type_keeps_previous_value();
    void counts_fill_statistics();
    void groups_agree_everywhere_data();
    void groups_agree_everywhere();
    void search_lent_titles_has_six_columns();
    void borrower_names_sorted_without_case();
    void request_from_events_leaves_reader_its_rows();
    void removed_folder_warns_once_per_request();
    void failed_change_is_reported();

private:
    void insert(const QString &title, const QString &type = kino::type_dvd);
    QList<stored_row> rows(const QString &where = QString());
    QStringList titles_left_in_query(int column = 1);

    std::unique_ptr<test_folder> m_folder;
    // Declared before m_database, and so destroyed after it, because the database object keeps a
    // pointer to it.
    heard_reports m_heard;
    std::unique_ptr<sql_functions> m_database;
    // Both pointers belong to m_database and lose their target when it is reset; a test that
    // replaces the database must fetch them again.
    query_result *m_result = nullptr;
    statistics *m_statistics = nullptr;
};

// Runs before each test function and each data row, which gives every case a new file with an
// empty films table.
void tst_requests::init()
{
    m_folder = std::make_unique<test_folder>();
    m_database = std::make_unique<sql_functions>(&m_heard, m_folder->database_path());
    m_result = m_database->get_query_result();
    m_statistics = m_database->get_statistics();
    m_database->run_query(request::recreate_films_table);
    // Re-creating the table is itself reported as a change, so the reports are emptied afterwards.
    // Assigning a new value keeps the address that m_database was given.
    m_heard = heard_reports();
}

// The database goes first so that its file is no longer in use when the folder is removed.
void tst_requests::cleanup()
{
    m_database.reset();
    m_folder.reset();
}

// A failed QVERIFY returns from this helper only; the calling test is marked as failed but runs
// on.
void tst_requests::insert(const QString &title, const QString &type)
{
    m_database->run_query(request::insert_title, title, type);
    QVERIFY(m_result->succeeded);
}

// Reads the table directly, in the order of insertion, so that index 0 is the title inserted
// first. The selected columns must stay in the order of the fields of stored_row. The call
// replaces the rows of the request before it.
QList<stored_row> tst_requests::rows(const QString &where)
{
    // The four empty arguments skip title, type, borrower and id; execute_sql takes its statement
    // in the fifth place.
    m_database->run_query(request::execute_sql, {}, {}, {}, {},
                          QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                                         "is_combo,sort_title FROM films ")
                              + where + QStringLiteral(" ORDER BY Id;"));
    QList<stored_row> result;
    QSqlQuery &q = m_result->query;
    while (q.next())
        result.append({q.value(0).toString(), q.value(1).toString(), q.value(2), q.value(3), q.value(4), q.value(5),
                       q.value(6), q.value(7)});
    return result;
}

// Reads from the current position to the end, so a second call on the same rows returns nothing.
// Column 1 holds the title in the requests read with the default; column 0 holds the id or, for
// the borrower names, the name.
QStringList tst_requests::titles_left_in_query(int column)
{
    QStringList titles;
    while (m_result->query.next())
        titles.append(m_result->query.value(column).toString());
    return titles;
}

void tst_requests::new_file_gets_films_table()
{
    m_database->run_query(request::check_films_table);
    QVERIFY(m_result->table_exists);
    m_database->run_query(request::execute_sql, {}, {}, {}, {},
                          QStringLiteral("SELECT sql FROM sqlite_master WHERE name='films';"));
    // SQLite keeps the text of the statement that created a table, so the comparison below fixes
    // column names, order and declared types at once.
    QVERIFY(m_result->query.next());
    QCOMPARE(m_result->query.value(0).toString(),
             QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), "
                            "title VARCHAR(100), dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), "
                            "bluray_lent_to VARCHAR(20), is_combo INTEGER, sort_title VARCHAR(100))"));

    // After the drop the check must turn table_exists back to false, not leave the true of the
    // first check.
    m_database->run_query(request::execute_sql, {}, {}, {}, {}, QStringLiteral("DROP TABLE films;"));
    m_database->run_query(request::check_films_table);
    QVERIFY(!m_result->table_exists);
}

// Each title holds something that would upset a statement made by pasting text together, or a
// search that treats its text as a pattern. Both combo types must set is_combo to 1.
void tst_requests::titles_go_in_and_come_back_exactly_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("is_combo");

    QTest::newRow("double quote") << "Le \"Parrain\""
                                  << "DVD" << 0;
    QTest::newRow("apostrophe") << "Eté meurtrier (L')"
                                << "BLURAY" << 0;
    QTest::newRow("percent") << "100% Arabica"
                             << "COMBO" << 1;
    QTest::newRow("sql-looking text") << "x'); DROP TABLE films; --"
                                      << "COMBO+DIGITAL" << 1;
    QTest::newRow("accents") << "Eléphant à la mer"
                             << "DVD" << 0;
}

void tst_requests::titles_go_in_and_come_back_exactly()
{
    QFETCH(QString, title);
    QFETCH(QString, type);
    QFETCH(int, is_combo);

    insert(title, type);
    const QList<stored_row> stored = rows();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].title, title);
    QCOMPARE(stored[0].type, type);
    QCOMPARE(stored[0].is_combo.toInt(), is_combo);
    QCOMPARE(stored[0].dvd_lent.toString(), QString(""));
    // Needed beside the comparison above, because a NULL also reads as empty text. A new title has
    // empty text in dvd_lent but NULL in dvd_lent_to.
    QVERIFY(!stored[0].dvd_lent.isNull());
    QVERIFY(stored[0].dvd_lent_to.isNull());
    QCOMPARE(stored[0].sort_title.toString(), make_sort_title(title));

    m_database->run_query(request::select_title, title);
    QCOMPARE(titles_left_in_query(), QStringList {title});

    // With the type of the row, the DVD, the Blu-ray or both are lent; select_lent_titles must
    // find the title in each of these cases.
    m_database->run_query(request::lend_title, title, type, QStringLiteral("Paul"));
    m_database->run_query(request::select_lent_titles);
    QCOMPARE(titles_left_in_query(), QStringList {title});
    m_database->run_query(request::return_title, title, type);
    m_database->run_query(request::select_lent_titles);
    QVERIFY(titles_left_in_query().isEmpty());
}

void tst_requests::search_matches_like_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QStringList>("found");

    // Stored: "Parrain (Le)", "ÉTÉ", "été", "50% off", "A_B", "AxB", "Say \"hi\""
    QTest::newRow("ascii letters without case") << "par" << QStringList {"Parrain (Le)"};
    // The order follows the character values, which puts É and é after the ASCII letters. Ordered
    // by sort_title, where "Été" becomes "ETE", they would come before "Parrain (Le)".
    QTest::newRow("percent matches everything")
        << "%" << QStringList {"50% off", "A_B", "AxB", "Parrain (Le)", "Say \"hi\"", "ÉTÉ", "été"};
    // The underscore is a LIKE wildcard and is not escaped, so "A_B" also finds "AxB".
    QTest::newRow("underscore matches one character") << "A_B" << QStringList {"A_B", "AxB"};
    // LIKE in SQLite ignores case for ASCII letters only, so É and é remain different characters.
    QTest::newRow("small accent does not find capital") << "é" << QStringList {"été"};
    QTest::newRow("capital accent does not find small") << "É" << QStringList {"ÉTÉ"};
    // It matches the blank before "(Le)"; a fragment trimmed on the way would make the next row
    // find "AxB".
    QTest::newRow("trailing blank is significant") << "Parrain " << QStringList {"Parrain (Le)"};
    QTest::newRow("blank that no title has") << "AxB " << QStringList {};
    QTest::newRow("double quote literal") << "\"hi\"" << QStringList {"Say \"hi\""};
}

void tst_requests::search_matches_like()
{
    QFETCH(QString, fragment);
    QFETCH(QStringList, found);

    // Inserted in another order than the one expected, so the order of the rows has to come from
    // the request.
    for (const char *title : {"Parrain (Le)", "ÉTÉ", "été", "50% off", "A_B", "AxB", "Say \"hi\""})
        insert(QString::fromUtf8(title));
    m_database->run_query(request::search_titles, fragment);
    // The count is known before the first row is read, and counting must leave all rows to be read
    // below.
    QCOMPARE(m_result->count, found.size());
    QCOMPARE(titles_left_in_query(), found);
}

// The first search leaves a count of 1 and a row behind, so the second has to clear both and
// cannot pass on a fresh state.
void tst_requests::search_without_match_leaves_no_rows()
{
    insert(QStringLiteral("Alien"));
    m_database->run_query(request::search_titles, QStringLiteral("Alien"));
    QCOMPARE(m_result->count, 1);
    m_database->run_query(request::search_titles, QStringLiteral("zzz"));
    QCOMPARE(m_result->count, 0);
    QVERIFY(!m_result->query.next());
}

void tst_requests::lend_return_and_delete_change_every_row_of_a_title()
{
    insert(QStringLiteral("Twin"), kino::type_combo);
    insert(QStringLiteral("Twin"), kino::type_combo);
    insert(QStringLiteral("twin"), kino::type_combo);

    // The type passed in, not the stored one, decides which discs are lent: the rows are COMBO,
    // the request says COMBO+DIGITAL, and both discs go out. Titles match with their case, so
    // "twin" stays untouched.
    m_database->run_query(request::lend_title, QStringLiteral("Twin"), kino::type_combo_digital,
                          QStringLiteral("Anne"));
    QList<stored_row> stored = rows();
    for (int i : {0, 1}) {
        QCOMPARE(stored[i].dvd_lent.toInt(), 1);
        QCOMPARE(stored[i].bluray_lent.toInt(), 1);
        QCOMPARE(stored[i].dvd_lent_to.toString(), QStringLiteral("Anne"));
        QCOMPARE(stored[i].bluray_lent_to.toString(), QStringLiteral("Anne"));
    }
    QCOMPARE(stored[2].dvd_lent.toString(), QString(""));

    // Returning with the DVD type frees that side alone; the Blu-ray stays lent to Anne.
    m_database->run_query(request::return_title, QStringLiteral("Twin"), kino::type_dvd);
    stored = rows();
    for (int i : {0, 1}) {
        QCOMPARE(stored[i].dvd_lent.toInt(), 0);
        QCOMPARE(stored[i].dvd_lent_to.toString(), QString(""));
        QCOMPARE(stored[i].bluray_lent.toInt(), 1);
    }

    // Deleting goes by the title alone and takes both copies, whereas update_title picks a single
    // row by its id.
    m_database->run_query(request::delete_title, QStringLiteral("Twin"));
    stored = rows();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].title, QStringLiteral("twin"));
}

void tst_requests::update_changes_only_the_row_with_the_id()
{
    insert(QStringLiteral("Twin"));
    insert(QStringLiteral("Twin"));
    m_database->run_query(request::select_title_with_id, QStringLiteral("Twin"));
    QStringList ids = titles_left_in_query(0);
    QCOMPARE(ids.size(), 2);

    // Both rows carry the same title, so only the id can tell them apart. The sort title must be
    // worked out again from the new title, here "ETE" from "Été".
    m_database->run_query(request::update_title, QStringLiteral("Été"), kino::type_bluray, {}, ids[1]);
    const QList<stored_row> stored = rows();
    QCOMPARE(stored[0].title, QStringLiteral("Twin"));
    QCOMPARE(stored[1].title, QStringLiteral("Été"));
    QCOMPARE(stored[1].type, kino::type_bluray);
    QCOMPARE(stored[1].sort_title.toString(), QStringLiteral("ETE"));
}

void tst_requests::update_title_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("borrower");
    // Expected lending columns as text: dvd_lent, bluray_lent, dvd_lent_to, bluray_lent_to, is_combo
    QTest::addColumn<QStringList>("expected");

    // The stored title starts as a combo lent to Paul on both discs.
    QTest::newRow("combo with borrower") << "COMBO"
                                         << "Anne" << QStringList {"1", "1", "Anne", "Anne", "1"};
    QTest::newRow("combo without borrower keeps loan") << "COMBO+DIGITAL"
                                                       << "" << QStringList {"1", "1", "Paul", "Paul", "1"};
    // A borrower rewrites the whole loan: the disc of the new type goes to Anne, and the flag and
    // name of the other disc become empty.
    QTest::newRow("dvd with borrower") << "DVD"
                                       << "Anne" << QStringList {"1", "", "Anne", "", "0"};
    // An empty borrower leaves the four lending columns as they were, even the Blu-ray loan of a
    // title that is now a DVD. Only is_combo follows the new type.
    QTest::newRow("dvd without borrower keeps loan") << "DVD"
                                                     << "" << QStringList {"1", "1", "Paul", "Paul", "0"};
    QTest::newRow("bluray with borrower") << "BLURAY"
                                          << "Anne" << QStringList {"", "1", "", "Anne", "0"};
    QTest::newRow("bluray without borrower") << "BLURAY"
                                             << "" << QStringList {"1", "1", "Paul", "Paul", "0"};
}

void tst_requests::update_title()
{
    QFETCH(QString, type);
    QFETCH(QString, borrower);
    QFETCH(QStringList, expected);

    insert(QStringLiteral("Pack"), kino::type_combo);
    m_database->run_query(request::lend_title, QStringLiteral("Pack"), kino::type_combo, QStringLiteral("Paul"));
    m_database->run_query(request::select_title_with_id, QStringLiteral("Pack"));
    // value(0) gives an empty string if no row was found, so the test fails in its comparisons
    // instead of reading past the end of the list.
    const QString id = titles_left_in_query(0).value(0);

    m_database->run_query(request::update_title, QStringLiteral("Pack 2"), type, borrower, id);
    const stored_row row = rows().value(0);
    QCOMPARE(row.title, QStringLiteral("Pack 2"));
    QCOMPARE(row.type, type);
    // The parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE((QStringList {row.dvd_lent.toString(), row.bluray_lent.toString(), row.dvd_lent_to.toString(),
                           row.bluray_lent_to.toString(), row.is_combo.toString()}),
             expected);
}

void tst_requests::unknown_type_writes_nothing_but_marks_data()
{
    // The request travels as an int, which a data column can hold without declaring a meta type,
    // and is cast back in the test.
    QTest::addColumn<int>("code");
    QTest::newRow("update") << int(request::update_title);
    QTest::newRow("lend") << int(request::lend_title);
    QTest::newRow("return") << int(request::return_title);
}

void tst_requests::unknown_type_writes_nothing_but_marks()
{
    QFETCH(int, code);
    insert(QStringLiteral("Alien"));
    m_database->run_query(request::select_title_with_id, QStringLiteral("Alien"));
    const QString id = titles_left_in_query(0).value(0);
    const QList<stored_row> before = rows();
    // Taken after the insert, which reports a change of its own.
    const int changes = m_heard.changes;

    // Types are compared with their case, so "dvd" is unknown. The row must stay as it was, yet
    // database_changed is still called once, as the comparison below expects.
    m_database->run_query(static_cast<request>(code), QStringLiteral("Alien"), QStringLiteral("dvd"),
                          QStringLiteral("Paul"), id);
    QCOMPARE(m_heard.changes, changes + 1);
    const QList<stored_row> after = rows();
    QCOMPARE(after.size(), 1);
    QCOMPARE(after[0].title, before[0].title);
    QCOMPARE(after[0].dvd_lent, before[0].dvd_lent);
    QCOMPARE(after[0].dvd_lent_to, before[0].dvd_lent_to);
}

// A title that is not found leaves found_type alone: after the search for "Nothing" it still holds
// the BLURAY of "Alien". The value is therefore no proof that the title exists.
void tst_requests::find_title_type_keeps_previous_value()
{
    insert(QStringLiteral("Alien"), kino::type_bluray);
    m_database->run_query(request::find_title_type, QStringLiteral("Alien"));
    QCOMPARE(m_result->found_type, kino::type_bluray);
    m_database->run_query(request::find_title_type, QStringLiteral("Nothing"));
    QCOMPARE(m_result->found_type, kino::type_bluray);
    m_database->run_query(request::find_title_type, QStringLiteral("alien"));
    QCOMPARE(m_result->found_type, kino::type_bluray);
}

// The three type counts share out the titles, 2 + 1 + 2 = 5, with COMBO+DIGITAL counted as a
// combo. The lent count runs across them and counts titles, so "D" adds one although only its DVD
// is out.
void tst_requests::counts_fill_statistics()
{
    insert(QStringLiteral("A"), kino::type_dvd);
    insert(QStringLiteral("B"), kino::type_dvd);
    insert(QStringLiteral("C"), kino::type_bluray);
    insert(QStringLiteral("D"), kino::type_combo);
    insert(QStringLiteral("E"), kino::type_combo_digital);
    m_database->run_query(request::lend_title, QStringLiteral("C"), kino::type_bluray, QStringLiteral("Paul"));
    m_database->run_query(request::lend_title, QStringLiteral("D"), kino::type_dvd, QStringLiteral("Paul"));

    m_database->run_query(request::count_all_titles);
    m_database->run_query(request::count_by_category);
    QCOMPARE(m_statistics->total, QStringLiteral("5"));
    QCOMPARE(m_statistics->dvd, QStringLiteral("2"));
    QCOMPARE(m_statistics->bluray, QStringLiteral("1"));
    QCOMPARE(m_statistics->combo, QStringLiteral("2"));
    QCOMPARE(m_statistics->lent, QStringLiteral("2"));

    m_database->run_query(request::select_combo_titles);
    QCOMPARE(titles_left_in_query(), (QStringList {"D", "E"}));
}

void tst_requests::groups_agree_everywhere_data()
{
    QTest::addColumn<QString>("columns"); // type, dvd_lent, bluray_lent as SQL literals
    QTest::addColumn<int>("groups");

    QTest::newRow("DVD, lent") << "'DVD', 1, 0" << (title_group::dvd | title_group::lent);
    // The flag columns are declared INTEGER, so SQLite stores 1.0 as 1 but keeps 1.5 and 'yes' as
    // they are. A title counts as lent only if one of its flags equals 1.
    QTest::newRow("BLURAY, lent as 1.0") << "'BLURAY', 0, 1.0" << (title_group::bluray | title_group::lent);
    // A single group needs the cast to match the int column; groups joined with | are an int
    // already.
    QTest::newRow("COMBO, flags NULL") << "'COMBO', NULL, NULL" << int(title_group::combo);
    QTest::newRow("COMBO+DIGITAL, lent") << "'COMBO+DIGITAL', '', 1" << (title_group::combo | title_group::lent);
    QTest::newRow("lower-case type") << "'dvd', 1, NULL" << int(title_group::lent);
    // The type must match exactly, so the trailing blank puts the title in no group at all.
    QTest::newRow("type with a blank") << "'COMBO ', 0, 0" << 0;
    QTest::newRow("no type") << "NULL, 0, 1" << int(title_group::lent);
    QTest::newRow("flag as text") << "'DVD', 'yes', 'x'" << int(title_group::dvd);
    QTest::newRow("flag of 2") << "'BLURAY', 2, 0" << int(title_group::bluray);
    QTest::newRow("flag of 1.5") << "'DVD', 0, 1.5" << int(title_group::dvd);
}

// The groups of a title as the list's order gives them, as the list works
// them out from a changed row, and as the display modes and the statistics
// select and count them: one rule.
void tst_requests::groups_agree_everywhere()
{
    QFETCH(QString, columns);
    QFETCH(int, groups);

    // The literals go into the statement as they stand, with the title put in after the type:
    // "'DVD', 1, 0" becomes VALUES ('DVD','Title', 1, 0).
    m_database->run_query(request::execute_sql, {}, {}, {}, {},
                          QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent) VALUES (")
                              + columns.section(QLatin1Char(','), 0, 0) + QStringLiteral(",'Title',")
                              + columns.section(QLatin1Char(','), 1) + QStringLiteral(");"));
    QVERIFY(m_result->succeeded);

    m_database->run_query(request::select_list_order);
    QVERIFY(m_result->query.next());
    // Here the database works out the groups and returns them as one number, one bit for each
    // group.
    QCOMPARE(m_result->query.value(1).toInt(), groups);

    m_database->run_query(request::select_list_rows_of_title, QStringLiteral("Title"));
    QVERIFY(m_result->query.next());
    // A reference to the shared query, so the groups must be worked out before the next request
    // replaces the row.
    const QSqlQuery &row = m_result->query;
    QCOMPARE(int(title_group::of(row.value(0).toString(), row.value(2), row.value(3))), groups);

    // The order must match that of the counts below, because the expected counts are built from
    // this list.
    const QList<QPair<unsigned char, request>> selections {{title_group::dvd, request::select_dvd_titles},
                                                           {title_group::bluray, request::select_bluray_titles},
                                                           {title_group::combo, request::select_combo_titles},
                                                           {title_group::lent, request::select_lent_titles}};
    for (const auto &[group, code] : selections) {
        m_database->run_query(code);
        QCOMPARE(titles_left_in_query(), (groups & group) ? QStringList {QStringLiteral("Title")} : QStringList());
    }
    m_database->run_query(request::count_by_category);
    const QStringList counts {m_statistics->dvd, m_statistics->bluray, m_statistics->combo, m_statistics->lent};
    QStringList expected;
    // For a lent COMBO+DIGITAL the expected counts are 0, 0, 1 and 1.
    for (const auto &selection : selections)
        expected << QString::number((groups & selection.first) ? 1 : 0);
    QCOMPARE(counts, expected);
    m_database->run_query(request::search_lent_titles, QStringLiteral("Tit"));
    QCOMPARE(titles_left_in_query(), (groups & title_group::lent) ? QStringList {QStringLiteral("Title")} : QStringList());
}

void tst_requests::search_lent_titles_has_six_columns()
{
    insert(QStringLiteral("Alien"));
    insert(QStringLiteral("Aliens"));
    m_database->run_query(request::lend_title, QStringLiteral("Aliens"), kino::type_dvd, QStringLiteral("Paul"));
    // The fragment fits both titles, so a count of 1 shows that the search leaves out the one that
    // is not lent.
    m_database->run_query(request::search_lent_titles, QStringLiteral("lien"));
    QCOMPARE(m_result->count, 1);
    QVERIFY(m_result->query.next());
    // The values are read by position, which makes the number and order of the columns part of the
    // request's contract.
    QCOMPARE(m_result->query.record().count(), 6);
    QCOMPARE(m_result->query.value(1).toString(), QStringLiteral("Aliens"));
    QCOMPARE(m_result->query.value(4).toString(), QStringLiteral("Paul"));
}

void tst_requests::borrower_names_sorted_without_case()
{
    m_database->run_query(request::check_borrowers_table);
    // A new database has no borrowers table; init creates only the one for films.
    QVERIFY(!m_result->table_exists);
    m_database->run_query(request::recreate_borrowers_table);
    m_database->run_query(request::check_borrowers_table);
    QVERIFY(m_result->table_exists);
    for (const char *name : {"DAVID", "Daniel", "anne"})
        m_database->run_query(request::insert_borrower_name, {}, {}, QString::fromLatin1(name));
    m_database->run_query(request::select_borrower_names);
    // Ordered by character values, the capitals would come first and give DAVID, Daniel, anne.
    QCOMPARE(titles_left_in_query(0), (QStringList {"anne", "Daniel", "DAVID"}));
}

void tst_requests::removed_folder_warns_once_per_request()
{
    // A database in a folder of its own, which disappears while the program runs.
    const QString folder = m_folder->file(QStringLiteral("/data"));
    QVERIFY(QDir().mkpath(folder));
    // The old object is destroyed before the new one takes its place, and the two pointers are
    // fetched again from the new one.
    m_database.reset();
    m_database = std::make_unique<sql_functions>(&m_heard, folder + QStringLiteral("/bdd.db"));
    m_result = m_database->get_query_result();
    m_statistics = m_database->get_statistics();
    m_database->run_query(request::recreate_films_table);
    m_database->run_query(request::count_all_titles);
    QCOMPARE(m_statistics->total, QStringLiteral("0"));
    QVERIFY(QDir(folder).removeRecursively());

    // Drops the reports of the set-up, so that the two titles below come from the two requests
    // after the removal.
    m_heard = heard_reports();
    m_database->run_query(request::count_all_titles);
    m_database->run_query(request::select_all_titles);
    QCOMPARE(m_heard.titles, (QStringList {"Opening database failed", "Opening database failed"}));
    QVERIFY(m_heard.texts[0].startsWith(
        QStringLiteral("An error has occured when try to open database.\nReturn error is :\n")));
    QVERIFY(m_heard.texts[0].size() > 64); // the driver's own error text follows
    QCOMPARE(m_statistics->total, QStringLiteral("0"));
    // A request that could not open the database must not leave rows of an earlier one to be read.
    QVERIFY(!m_result->query.next());
}

void tst_requests::failed_change_is_reported()
{
    // The drop made through execute_sql is not reported as a change either, which is why the count
    // further down is still 0.
    m_database->run_query(request::execute_sql, {}, {}, {}, {}, QStringLiteral("DROP TABLE films;"));
    m_database->run_query(request::insert_title, QStringLiteral("Alien"), kino::type_dvd);
    QCOMPARE(m_heard.titles, QStringList {QStringLiteral("Kinoshelf - Warning")});
    QVERIFY(m_heard.texts[0].startsWith(QStringLiteral("Database cannot be modified.\nReturn error is :\n")));
    // The driver's text follows the fixed opening and names the missing table.
    QVERIFY(m_heard.texts[0].contains(QStringLiteral("films")));
    // A failed change is no change of the file.
    QCOMPARE(m_heard.changes, 0);

    // The drop of a missing table while re-creating it stays silent.
    m_database->run_query(request::recreate_films_table);
    m_database->run_query(request::check_films_table);
    QVERIFY(m_result->table_exists);
    QCOMPARE(m_heard.titles.size(), 1);
    // Dropping and creating the table count together as one change.
    QCOMPARE(m_heard.changes, 1);
}

// A reader lets events run in the middle of its rows, as a progress window
// does, and a tooltip asks for the loans of a title meanwhile: the tooltip
// gets its answer, the reader every one of its rows, and the program says
// loudly that a reader let events run while its rows were unread (the
// tests stop there at once; here it is said only).
void tst_requests::request_from_events_leaves_reader_its_rows()
{
    const QStringList titles = {"Alien", "Brazil", "Casino", "Dune", "Heat"};
    for (const QString &title : titles)
        insert(title);
    m_database->run_query(request::lend_title, QStringLiteral("Casino"), kino::type_dvd, QStringLiteral("Anne"));
    QVERIFY(m_result->succeeded);

    // The variable is taken away while the reader is interrupted and put back afterwards; isNull()
    // tells a variable that was not set from one set to an empty value.
    const QByteArray strict = qgetenv("KINOSHELF_STRICT_QUERY");
    qunsetenv("KINOSHELF_STRICT_QUERY");
    m_database->run_query(request::select_all_titles);
    // This is the same object that the inner request fills through m_result, so the reader's rows
    // must be back in it when the loop next calls next().
    QSqlQuery &reader = m_result->query;
    QStringList read;
    QStringList tooltip_rows;
    while (reader.next()) {
        read << reader.value(1).toString();
        // Interrupts after "Brazil", with three titles still unread.
        if (read.size() != 2)
            continue;
        // Marks the time during which events run. It ends with this block, before the reader goes
        // on.
        const work_events::running events;
        // Has to come before the request that causes the message. Qt Test fails the test if the
        // message does not appear, so this line is itself the check that the program speaks up.
        QTest::ignoreMessage(
            QtCriticalMsg,
            QRegularExpression(
                QStringLiteral("request %1 started by events").arg(static_cast<int>(request::select_title_loans))));
        m_database->run_query(request::select_title_loans, QStringLiteral("Casino"));
        QVERIFY(m_result->succeeded);
        while (m_result->query.next())
            tooltip_rows << m_result->query.value(0).toString();
    }
    if (!strict.isNull())
        qputenv("KINOSHELF_STRICT_QUERY", strict);

    QCOMPARE(read, titles);
    QVERIFY(!tooltip_rows.isEmpty());
    // Once read to the end, the next request takes the query without a word.
    const work_events::running events;
    // Events count as running here too, but the reader has reached its end, so the request has no
    // unread rows to protect.
    m_database->run_query(request::count_all_titles);
    QCOMPARE(m_statistics->total, QStringLiteral("5"));
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_requests)
#include "tst_requests.moc"

/*
 * Checks the deletion of titles by its two ways in: the search form with its result list, and the
 * Remove entry of the main list's context menu. A case seeds films, picks some of them in one of
 * the two places, queues answers for the questions about lent titles and then confirms. It
 * compares the rows left in the database, the titles and selection of the main list, and the
 * questions asked. Answers must be queued before the step that opens the box, and a last rejection
 * in the queue is there for a box that should not come.
 */
#include "tst_title_fixture.h"

namespace {

// Shared by the search form, the result form and the question about a lent title.
const QString delete_title = QStringLiteral("Kinoshelf - Delete title");
const QString remove_entry = QStringLiteral("Remove");

using cell_list = QList<QPair<int, int>>; // (row, column) of the main list

// The question shows the title in capitals, so the caller passes "ALIEN 3" for the stored "Alien
// 3".
QString lent_question(const QString &upper_title)
{
    return "Title " + upper_title + " is set as lent.\nDo you want to delete it?";
}

// Keeps the order of the films given, which has to be the order in which they were seeded.
QStringList rows_of(const QList<film> &films)
{
    QStringList rows;
    for (const film &f : films)
        rows.append(f.text());
    return rows;
}

// Opens the delete result form for the fragment; null when it did not open.
QListView *open_result_list(title_fixture &program, const QString &fragment)
{
    program.trigger("action_delete");
    // A warning about an empty result opens during this call. The form is looked up only
    // afterwards, because the search form and the result form have the same caption.
    search_in_form(delete_title, fragment);
    QWidget *form = visible_form(delete_title);
    return form ? result_list_of(form) : nullptr;
}

} // namespace

class tst_title_delete : public QObject
{
    Q_OBJECT

private slots:
    void three_picked_second_lent_data();
    void three_picked_second_lent();
    void two_rows_of_one_title();
    void title_spelled_like_a_column_data();
    void title_spelled_like_a_column();
    void nothing_picked_in_result_list();
    void no_match_data();
    void no_match();
    void whole_line_counts_once();
    void row_selected_after_context_menu_data();
    void row_selected_after_context_menu();
    void context_menu_without_selection();
    void context_menu_after_cancelled_forms_data();
    void context_menu_after_cancelled_forms();
};

void tst_title_delete::three_picked_second_lent_data()
{
    // The answer to the one question expected, about the lent title among the three picked.
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the lent title") << false;
    QTest::newRow("Yes deletes it too") << true;
}

void tst_title_delete::three_picked_second_lent()
{
    QFETCH(bool, yes);

    title_fixture program;
    const film lent = dvd_lent_to("Alien 3", "Paul");
    const film other = unlent(kino::type_dvd, "Autre");
    program.seed({unlent(kino::type_dvd, "Alien"), lent, unlent(kino::type_bluray, "Aliens"), other});

    QListView *list = open_result_list(program, "alien");
    QVERIFY(list);
    // The fragment matches anywhere in the title and in either case, so "alien" finds three of the
    // four films.
    QCOMPARE(texts_of(list), (QStringList {"Alien", "Alien 3", "Aliens"}));
    select_in_list(list, {0, 1, 2});
    modal_answers answers;
    // One question is expected. A second box would be rejected and then show up as an extra entry
    // in texts().
    answers.press(yes ? QMessageBox::Yes : QMessageBox::No).reject();
    press(visible_form(delete_title), "OK");

    QCOMPARE(answers.texts(), QStringList {lent_question("ALIEN 3")});
    QCOMPARE(answers.titles(), QStringList {delete_title});
    // "No" spares the lent title only: "Alien" and "Aliens", picked along with it, are deleted in
    // both rows of data.
    const QList<film> left = yes ? QList<film> {other} : QList<film> {lent, other};
    QCOMPARE(program.stored(), rows_of(left));
    QCOMPARE(program.shown_titles().size(), left.size());
    QVERIFY(!visible_form(delete_title));
}

void tst_title_delete::two_rows_of_one_title()
{
    title_fixture program;
    const film other = unlent(kino::type_dvd, "Autre");
    // One title on two discs, both lent, so that a deletion by title meets two stored rows.
    program.seed({dvd_lent_to("Brazil", "Ann"), {kino::type_bluray, "Brazil", "", "1", "", "Bob"}, other});

    QListView *list = open_result_list(program, "Brazil");
    QVERIFY(list);
    QCOMPARE(texts_of(list), (QStringList {"Brazil", "Brazil"}));
    select_in_list(list, {0, 1});
    // The first pick asks once per stored row and deletes both; the second
    // finds nothing left and asks nothing.
    modal_answers answers;
    // Two questions are expected; the rejection is for a third, which would come if the second
    // pick were handled like the first.
    answers.press(QMessageBox::Yes).press(QMessageBox::Yes).reject();
    press(visible_form(delete_title), "OK");

    QCOMPARE(answers.texts(), (QStringList {lent_question("BRAZIL"), lent_question("BRAZIL")}));
    QCOMPARE(program.stored(), rows_of({other}));
}

void tst_title_delete::title_spelled_like_a_column_data()
{
    QTest::addColumn<bool>("from_context_menu");
    QTest::newRow("result list") << false;
    QTest::newRow("context menu") << true;
}

void tst_title_delete::title_spelled_like_a_column()
{
    QFETCH(bool, from_context_menu);

    title_fixture program;
    // "title" is also the name of a column of the films table. Were the picked title read as that
    // column, the condition would compare it with itself, hold for every row and take these four
    // films too.
    const QList<film> kept {unlent(kino::type_dvd, "type"), unlent(kino::type_dvd, "Id"),
                            unlent(kino::type_dvd, "Titles"), unlent(kino::type_dvd, "Autre")};
    program.seed(QList<film> {unlent(kino::type_dvd, "title")} + kept);

    if (from_context_menu) {
        program.select_titles({"title"});
        program.choose_in_context_menu(remove_entry);
    } else {
        QListView *list = open_result_list(program, "title");
        QVERIFY(list);
        // The search finds "Titles" as well, because it contains the fragment, but the deletion
        // must match the whole title.
        QCOMPARE(texts_of(list), (QStringList {"title", "Titles"}));
        select_in_list(list, {0});
        press(visible_form(delete_title), "OK");
    }
    QCOMPARE(program.stored(), rows_of(kept));
}

void tst_title_delete::nothing_picked_in_result_list()
{
    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_bluray, "Aliens")});
    program.trigger("action_dvd"); // a refresh would show both again

    QVERIFY(open_result_list(program, "Alien"));
    press(visible_form(delete_title), "OK");

    QVERIFY(!visible_form(delete_title));
    QCOMPARE(program.stored().size(), 2);
    // "Aliens" is a Blu-ray and stays hidden by the DVD mode, which shows that the list was not
    // refreshed.
    QCOMPARE(program.shown_titles(), QStringList {"Alien"});
    QVERIFY(!program.window().is_database_modified());
}

void tst_title_delete::no_match_data()
{
    QTest::addColumn<QString>("fragment");
    // The texts of the boxes expected; an empty fragment ends the search without a word.
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("no title matches") << "zzz" << QStringList {"There is no result matching your research"};
    QTest::newRow("empty fragment") << "" << QStringList();
}

void tst_title_delete::no_match()
{
    QFETCH(QString, fragment);
    QFETCH(QStringList, warnings);

    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien")});
    modal_answers answers;
    // Queued before the search starts, since the warning comes up inside open_result_list. With
    // the empty fragment it stays unused.
    answers.press(QMessageBox::Ok);
    QVERIFY(!open_result_list(program, fragment));

    QCOMPARE(answers.texts(), warnings);
    if (!warnings.isEmpty())
        QCOMPARE(answers.captions(), QStringList {"Kinoshelf - Warning"});
    QVERIFY(!any_form_visible());
    QCOMPARE(program.stored().size(), 1);
}

void tst_title_delete::whole_line_counts_once()
{
    title_fixture program;
    // A title that reads like the type cell of the selected line.
    const film named_dvd = unlent(kino::type_bluray, "DVD");
    program.seed({dvd_lent_to("Brazil", "Ann"), named_dvd});
    // The main list has its own order, so the row is looked up instead of taken from the seeding.
    const int row = static_cast<int>(program.shown_titles().indexOf("Brazil"));
    // Four cells of one line stand for one title. Were each cell taken as a title, the type cell
    // "DVD" would delete the other film.
    program.select_cells({{row, 0}, {row, 1}, {row, 2}, {row, 3}});

    modal_answers answers;
    answers.press(QMessageBox::Yes).reject();
    program.choose_in_context_menu(remove_entry);

    // A single question shows that the line was handled once, not once for each selected cell.
    QCOMPARE(answers.texts(), QStringList {lent_question("BRAZIL")});
    QCOMPARE(program.stored(), rows_of({named_dvd}));
}

void tst_title_delete::row_selected_after_context_menu_data()
{
    // The order matters: the row of the last cell is the one expected to be selected after the
    // deletion.
    QTest::addColumn<cell_list>("cells");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QList<int>>("selected");

    // One letter for each row: A is row 0, F is row 5, H is row 7.
    const QStringList all {"A", "B", "C", "D", "E", "F", "G", "H"};
    // Cell (5, 1) holds F. Once F is gone, G has moved up into row 5, and that row is selected.
    QTest::newRow("last cell on row 5") << cell_list {{5, 1}} << QStringList {"A", "B", "C", "D", "E", "G", "H"}
                                        << QList<int> {5};
    // Row 0 asks for nothing more than every refresh does: its first row.
    QTest::newRow("last cell on row 0") << cell_list {{3, 1}, {0, 1}} << QStringList {"B", "C", "E", "F", "G", "H"}
                                        << QList<int> {0};
    // Only column 1 names a title to delete, so F goes and D stays. The last cell still decides
    // the selection, which falls on row 3.
    QTest::newRow("last cell outside the title column")
        << cell_list {{5, 1}, {3, 0}} << QStringList {"A", "B", "C", "D", "E", "G", "H"} << QList<int> {3};
    // Columns 0 and 2 name no title, so nothing is deleted.
    QTest::newRow("only cells outside the title column") << cell_list {{5, 0}, {3, 2}} << all << QList<int> {3, 5};
}

void tst_title_delete::row_selected_after_context_menu()
{
    QFETCH(cell_list, cells);
    QFETCH(QStringList, left);
    QFETCH(QList<int>, selected);

    title_fixture program;
    QList<film> films;
    for (const char *title : {"A", "B", "C", "D", "E", "F", "G", "H"})
        films.append(unlent(kino::type_dvd, title));
    program.seed(films);
    program.select_cells(cells);
    program.choose_in_context_menu(remove_entry);

    QCOMPARE(program.shown_titles(), left);
    QList<int> rows = program.selected_rows();
    // The selection may list its rows in another order than the expected one, so they are sorted
    // before the comparison.
    std::sort(rows.begin(), rows.end());
    // Without a deletion nothing is refreshed; the cells stay selected but
    // no whole row is.
    if (left.size() == films.size())
        QCOMPARE(rows, QList<int>());
    else
        QCOMPARE(rows, selected);
}

void tst_title_delete::context_menu_without_selection()
{
    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_bluray, "Aliens")});
    program.trigger("action_dvd");
    // A refresh selects the first row, so the selection has to be emptied; otherwise Remove would
    // have "Alien" to delete.
    program.select_cells({});
    program.choose_in_context_menu(remove_entry);

    QCOMPARE(program.stored().size(), 2);
    QCOMPARE(program.shown_titles(), QStringList {"Alien"});
}

void tst_title_delete::context_menu_after_cancelled_forms_data()
{
    // Chooses which of the two forms is cancelled; in the result form "Alien" is picked first.
    QTest::addColumn<bool>("cancel_result_form");
    QTest::newRow("search form cancelled") << false;
    QTest::newRow("result form cancelled with a pick") << true;
}

void tst_title_delete::context_menu_after_cancelled_forms()
{
    QFETCH(bool, cancel_result_form);

    title_fixture program;
    const film alien = unlent(kino::type_dvd, "Alien");
    program.seed({alien, unlent(kino::type_dvd, "Brazil")});

    if (cancel_result_form) {
        QListView *list = open_result_list(program, "Alien");
        QVERIFY(list);
        select_in_list(list, {0});
    } else {
        program.trigger("action_delete");
    }
    // Both forms answer to the same caption, so one line cancels whichever is open.
    press(visible_form(delete_title), "Cancel");
    QVERIFY(!any_form_visible());

    program.select_titles({"Brazil"});
    program.choose_in_context_menu(remove_entry);

    // Only "Brazil", selected in the main list, may go. If the cancelled form's pick were still
    // remembered, "Alien" would be deleted too.
    QCOMPARE(program.stored(), rows_of({alien}));
    QCOMPARE(program.shown_titles(), QStringList {"Alien"});
}

QTEST_MAIN(tst_title_delete)
#include "tst_title_delete.moc"

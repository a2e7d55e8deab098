/*
 * Drives the title search through its form and reads the main list back. A data row pairs a typed
 * fragment with the titles it has to find, and an empty expectation stands for a warning box over
 * an unchanged list. Answers to boxes are queued before the form is submitted, because a modal box
 * holds up the call that raises it.
 */
#include "tst_title_fixture.h"

namespace {

const QString search_title = QStringLiteral("Kinoshelf - Search title");

// An empty title (left by an older version) is found by "%" but not by "_".
const QList<film> catalogue {
    unlent(kino::type_dvd, "Parrain (Le)"),
    unlent(kino::type_bluray, "Spartacus"),
    unlent(kino::type_dvd, "Amélie"),
    unlent(kino::type_dvd, "Amelie"),
    unlent(kino::type_combo, "Docteur \"Folamour\""),
    unlent(kino::type_dvd, "Focus point"),
    unlent(kino::type_dvd, "Zèbre"),
    unlent(kino::type_dvd, "Zebu"),
    unlent(kino::type_dvd, ""),
};

} // namespace

class tst_title_search : public QObject
{
    Q_OBJECT

private slots:
    void fragment_data();
    void fragment();
    void empty_fragment_does_nothing();
};

void tst_title_search::fragment_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QStringList>("found"); // empty: the no-match warning

    QTest::newRow("par, in and after a word") << "par" << QStringList {"Parrain (Le)", "Spartacus"};
    QTest::newRow("capitals find small letters") << "PAR" << QStringList {"Parrain (Le)", "Spartacus"};
    // Ordered by the title itself, so Zebu comes before Zèbre here while
    // the full list puts Zèbre first.
    QTest::newRow("percent finds everything")
        << "%" << QStringList {"",          "Amelie", "Amélie", "Docteur \"Folamour\"", "Focus point", "Parrain (Le)",
                               "Spartacus", "Zebu",   "Zèbre"};
    QTest::newRow("underscore needs one character")
        << "_" << QStringList {"Amelie", "Amélie", "Docteur \"Folamour\"", "Focus point", "Parrain (Le)", "Spartacus",
                               "Zebu",   "Zèbre"};
    // Spartacus ends in "cus" but has no blank after it, so this row fails if the fragment is
    // trimmed before the search.
    QTest::newRow("trailing blank counts") << "cus " << QStringList {"Focus point"};
    QTest::newRow("accented letter finds only itself") << "é" << QStringList {"Amélie"};
    QTest::newRow("double quote") << "\"" << QStringList {"Docteur \"Folamour\""};
    // The article is stored behind the title, as in "Parrain (Le)", so the words in spoken order
    // are not a substring of it.
    QTest::newRow("article typed in front") << "Le Parrain" << QStringList();
    QTest::newRow("nothing matches") << "zzz" << QStringList();
}

void tst_title_search::fragment()
{
    QFETCH(QString, fragment);
    QFETCH(QStringList, found);

    title_fixture program;
    program.seed(catalogue);
    // Read before the search, as the list that a fragment without a match has to leave in place.
    const QStringList full_list = program.shown_titles();
    QCOMPARE(full_list.size(), catalogue.size());

    program.trigger("action_search");
    modal_answers answers;
    answers.press(QMessageBox::Ok);
    search_in_form(search_title, fragment);

    QVERIFY(!visible_form(search_title));
    if (found.isEmpty()) {
        QCOMPARE(answers.texts(), QStringList {"There is no title matching your request"});
        QCOMPARE(answers.titles(), QStringList {"Kinoshelf - Warning"});
        QCOMPARE(program.shown_titles(), full_list);
    } else {
        QCOMPARE(answers.answered(), 0);
        QCOMPARE(program.shown_titles(), found);
    }
    // Searching narrows what is shown, not what is stored: the nine seeded rows are still there.
    QCOMPARE(program.stored().size(), catalogue.size());
}

void tst_title_search::empty_fragment_does_nothing()
{
    title_fixture program;
    program.seed(catalogue);
    // The list left by this action is the reference, so the check is on keeping the current list,
    // not on showing the full one.
    program.trigger("action_dvd");
    const QStringList dvd_list = program.shown_titles();

    program.trigger("action_search");
    modal_answers guard;
    // Closes a box that should not come, so that the test fails on the count below instead of
    // hanging.
    guard.reject();
    search_in_form(search_title, QString());

    QCOMPARE(guard.answered(), 0);
    QVERIFY(!visible_form(search_title));
    QCOMPARE(program.shown_titles(), dvd_list);
}

QTEST_MAIN(tst_title_search)
#include "tst_title_search.moc"

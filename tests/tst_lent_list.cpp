/*
 * Checks lending by way of a list: "Add to lent list" collects the selected titles, and
 * action_lent_list later lends them all to one borrower. The collected list lives between the two
 * calls, so several selections add up, and a run uses it up whether the name is given or
 * cancelled. Dialog answers are queued in modal_answers before the action is triggered, since the
 * boxes open inside that call. Some tests queue one answer more than they expect: an answer left
 * over proves that no further box opened. Longer lists also show a progress window, which is
 * observed from within a dialog step while the run is still going on.
 */
#include "lending_fixture.h"
#include "modal_answers.h"

#include <QInputDialog>
#include <QProgressBar>

namespace {

const QString add_to_list = QStringLiteral("Add to lent list");
const QString progress_title = QStringLiteral("Kinoshelf - Lent titles");

// What the progress window showed while a box of the run was open.
struct progress_seen
{
    // The defaults stay in place when no progress window is found; -1 cannot be mistaken for a
    // real minimum or value of 0.
    bool visible = false;
    int minimum = -1;
    int maximum = -1;
    int value = -1;
};

modal_answers::step note_progress_then_choose(progress_seen &seen, const QString &disc)
{
    // The step runs in the middle of the lending, the one moment when the test can look at the
    // progress window. It writes into the caller's object, which has to outlive the run.
    return [&seen, disc](QDialog *dialog) {
        // The search gives null when no such window is visible. That is no failure here, as short
        // lists expect it.
        if (auto *bar = visible_progress_bar(progress_title)) {
            seen = {true, bar->minimum(), bar->maximum(), bar->value()};
            QCOMPARE(bar->orientation(), Qt::Horizontal);
        }
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        input->setTextValue(disc);
        input->accept();
    };
}

// Titles run from "Film 1" to "Film count"; a count of 0 gives an empty list.
QList<title_row> dvd_titles(int count)
{
    QList<title_row> titles;
    for (int i = 1; i <= count; ++i)
        titles.append({kino::type_dvd, QStringLiteral("Film %1").arg(i)});
    return titles;
}

} // namespace

class tst_lent_list : public QObject
{
    Q_OBJECT

private slots:
    void whole_line_adds_its_title_once();
    void same_title_twice_asks_the_second_time();
    void progress_window_from_six_titles_data();
    void progress_window_from_six_titles();
    void empty_list_does_nothing();
    void cancelled_name_empties_the_list();
    void cancelled_disc_skips_one_title();
};

void tst_lent_list::whole_line_adds_its_title_once()
{
    // Brazil's borrower cell shows a name that is also a title.
    lending_scene scene({{kino::type_dvd, "Alien"}, {kino::type_dvd, "Brazil", "Casino"}, {kino::type_dvd, "Casino"}},
                        keeping_off);
    // Looked up by title, so the test does not depend on how the list is sorted.
    const int row = scene.row_of("Brazil");
    // The four cells of one line give four chances to add something: Brazil must go in once, and
    // the borrower cell "Casino" must not be taken for the title Casino.
    scene.select_cells({{row, 0}, {row, 1}, {row, 2}, {row, 3}});
    const int refreshes_before = scene.refreshes();
    scene.choose_in_context_menu(add_to_list);
    QCOMPARE(scene.refreshes(), refreshes_before); // adding shows nothing

    modal_answers answers;
    // Brazil is already lent, so the name box is followed by the question. The reject stays unused
    // unless a further title was collected.
    answers.type_and_accept("Paul").press(QMessageBox::Yes).reject(); // a third box: Brazil twice
    scene.trigger("action_lent_list");

    QCOMPARE(answers.answered(), 2);
    QCOMPARE(scene.loan("Brazil"), (stored_loan {1, 0, "Paul", QString()}));
    QCOMPARE(scene.loan("Casino"), stored_loan {});
    QCOMPARE(scene.loan("Alien"), stored_loan {});
}

void tst_lent_list::same_title_twice_asks_the_second_time()
{
    lending_scene scene({{kino::type_dvd, "Alien"}}, keeping_off);
    scene.select_titles({"Alien"});
    scene.choose_in_context_menu(add_to_list);
    // The second call must add the title again and not drop it as a duplicate.
    scene.choose_in_context_menu(add_to_list);

    const int refreshes_before = scene.refreshes();
    modal_answers answers;
    // Only one question is queued: the first pass lends the free title, and the second finds it
    // lent by the first. Each loan must therefore be stored before the next title is looked at.
    answers.type_and_accept("Paul").press(QMessageBox::Yes);
    scene.trigger("action_lent_list");
    QVERIFY(answers.finished());
    QCOMPARE(answers.last_text(),
             QString("<strong>Alien</strong> is already lent. Do you want to change the name "
                     "of the borrower"));
    QCOMPARE(scene.loan("Alien"), (stored_loan {1, 0, "Paul", QString()}));
    QCOMPARE(scene.refreshes() - refreshes_before, 1);
    QCOMPARE(scene.cell(scene.row_of("Alien"), title_model::borrower_column), QString("Paul"));

    // The list was emptied by lending it.
    answers.reject();
    // The count stays at 2, so the waiting reject was not used and no name box opened.
    scene.trigger("action_lent_list");
    QCOMPARE(answers.answered(), 2);
}

void tst_lent_list::progress_window_from_six_titles_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shown");

    // The window appears from six titles on: 5 is the last count without it and 6 the first with
    // it.
    QTest::newRow("five titles") << 5 << false;
    QTest::newRow("six titles") << 6 << true;
    QTest::newRow("seven titles") << 7 << true;
}

void tst_lent_list::progress_window_from_six_titles()
{
    QFETCH(int, count);
    QFETCH(bool, shown);

    // The last title is a combo, so its disc box opens while the window shows.
    QList<title_row> titles = dvd_titles(count - 1);
    // Takes the count to its full value, one combo after count - 1 DVDs.
    titles.append({kino::type_combo, "Zorro"});
    lending_scene scene(titles, keeping_off);
    QStringList names;
    for (const title_row &t : titles)
        names.append(t.title);
    scene.select_titles(names);
    scene.choose_in_context_menu(add_to_list);

    progress_seen seen;
    modal_answers answers;
    // The disc box comes up only for the combo, so this step looks at the progress window once, at
    // the last title.
    answers.type_and_accept("Paul").then(note_progress_then_choose(seen, "BLURAY"));
    scene.trigger("action_lent_list");
    QVERIFY(answers.finished());

    QCOMPARE(seen.visible, shown);
    if (shown) {
        QCOMPARE(seen.minimum, 0);
        QCOMPARE(seen.maximum, count);
        // The value counts the titles already done: with 6 titles it reads 5 out of 6 while Zorro
        // waits for its disc.
        QCOMPARE(seen.value, count - 1); // the last title is being handled
    }
    // The window has to be gone once the run is over, for the long lists too.
    QVERIFY(!visible_progress_bar(progress_title));
    for (int i = 0; i < count - 1; ++i)
        QCOMPARE(scene.loan(names.at(i)), (stored_loan {1, 0, "Paul", QString()}));
    QCOMPARE(scene.loan("Zorro"), (stored_loan {0, 1, QString(), "Paul"}));
}

void tst_lent_list::empty_list_does_nothing()
{
    lending_scene scene({{kino::type_dvd, "Alien"}}, keeping_off);
    scene.select_titles({"Alien"}); // selected, but never added
    const int refreshes_before = scene.refreshes();
    modal_answers answers;
    // A name box opened by mistake would take this answer and raise the count above 0.
    answers.reject();
    scene.trigger("action_lent_list");

    QCOMPARE(answers.answered(), 0);
    QCOMPARE(scene.refreshes(), refreshes_before);
    QCOMPARE(scene.loan("Alien"), stored_loan {});
}

void tst_lent_list::cancelled_name_empties_the_list()
{
    lending_scene scene({{kino::type_dvd, "Alien"}}, keeping_off);
    scene.select_titles({"Alien"});
    scene.choose_in_context_menu(add_to_list);

    modal_answers answers;
    // The first reject cancels the name; the second is there to be left over, since the next run
    // must find the list empty.
    answers.reject().reject();
    scene.trigger("action_lent_list");
    QCOMPARE(answers.answered(), 1);
    scene.trigger("action_lent_list");
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(scene.loan("Alien"), stored_loan {});
    QVERIFY(!scene.window().is_database_modified());
}

void tst_lent_list::cancelled_disc_skips_one_title()
{
    lending_scene scene({{kino::type_combo, "Alien"}, {kino::type_dvd, "Brazil"}}, keeping_off);
    scene.select_titles({"Alien"});
    scene.choose_in_context_menu(add_to_list);
    // A new selection adds to the list and does not replace what Alien left there.
    scene.select_titles({"Brazil"});
    scene.choose_in_context_menu(add_to_list);

    modal_answers answers;
    // The reject answers the disc box of the combo Alien. Brazil is a single disc and needs no
    // box, so it is lent with the name already given.
    answers.type_and_accept("Paul").reject();
    scene.trigger("action_lent_list");
    QVERIFY(answers.finished());

    QCOMPARE(scene.loan("Alien"), stored_loan {});
    QCOMPARE(scene.loan("Brazil"), (stored_loan {1, 0, "Paul", QString()}));
}

QTEST_MAIN(tst_lent_list)
#include "tst_lent_list.moc"

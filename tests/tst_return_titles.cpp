/*
 * Drives the return of lent titles through the real widgets, from the form behind Ctrl+B and from
 * the "Back" entry of the context menu. A test stores its titles in a local lending_scene, queues
 * in modal_answers what the dialogs are to be told, and then triggers the action. The answers have
 * to be queued first, since the checks right after the action already count the boxes answered.
 * What came back is judged by the stored loan and, in places, by the refresh count, the box texts
 * and the selection.
 */
#include "lending_fixture.h"
#include "modal_answers.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {

// The fragment form and the result list are both looked up by this window title; only the widget
// type asked for tells them apart.
const QString back_title = QStringLiteral("Kinoshelf - Title back");
const QString not_lent = QStringLiteral("Title (or disc) is not lent.");

// The question shows the title in capitals, so "Alien" is expected as "Title : ALIEN is available
// in ...". Stored titles keep their case.
QString return_question(const QString &title)
{
    return QStringLiteral("Title : ") + title.toUpper()
        + QStringLiteral(" is available in Bluray and DVD\nWhich disc do you want to choose?");
}

// The DVD borrower comes first. The text is compared exactly, so the space before BLURAY counts.
QString two_people(const QString &dvd, const QString &bluray)
{
    return QStringLiteral("Combo seems to be lent at two different person.\nDVD : ") + dvd
        + QStringLiteral("\n BLURAY : ") + bluray;
}

// The step runs later, when the dialog is up, so disc is captured by value. A failed QVERIFY or
// QCOMPARE in here leaves only the lambda: the test is marked as failed, but the dialog is not
// accepted by this step.
modal_answers::step choose_disc(const QString &disc)
{
    return [disc](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        // All three choices are expected in this order even if just one disc is out, which is why
        // the data below can pick a disc that is not lent.
        QCOMPARE(input->comboBoxItems(), (QStringList {"DVD", "BLURAY", "COMBO"}));
        QVERIFY(!input->isComboBoxEditable());
        // With a combo box that can't be edited, setTextValue only selects an existing item, so
        // disc must be one of the three names.
        input->setTextValue(disc);
        input->accept();
    };
}

// Ctrl+B, the fragment and OK: the result list, or null when no form came.
QListView *open_lent_titles(lending_scene &scene, const QString &fragment)
{
    scene.trigger("action_back");
    // Null here means that the action raised a box instead of the form, as it does when nothing is
    // lent.
    auto *field = visible_form_widget<QLineEdit>(back_title);
    if (!field)
        return nullptr;
    QTest::keyClicks(field, fragment);
    // The first push button in child order has to be OK; a button created before it would be
    // pressed instead.
    field->window()->findChildren<QPushButton *>().first()->click();
    return visible_form_widget<QListView>(back_title);
}

// Selects the entries of these rows and presses OK.
void return_entries(QListView *list, const QList<int> &rows)
{
    // Rows count within the result list as shown, not within the main table or the order of
    // storing.
    select_in_list(list, rows);
    list->window()->findChildren<QPushButton *>().first()->click();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, where there is one. No scene is shared, so the tests don't depend on their order.
class tst_return_titles : public QObject
{
    Q_OBJECT

private slots:
    void entry_and_return_data();
    void entry_and_return();
    void fragment_narrows_the_entries();
    void combo_choices_data();
    void combo_choices();
    void context_menu_back_data();
    void context_menu_back();
    void nothing_lent_gives_the_about_box();
    void no_lent_title_matches();
    void arrow_in_a_title();
    void count_of_the_last_refresh_opens_the_form();
};

void tst_return_titles::entry_and_return_data()
{
    QTest::addColumn<title_row>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("disc"); // the pick for a combo, else empty
    // The fields are DVD out, Blu-ray out, DVD borrower, Blu-ray borrower: {0, 1, QString(),
    // "Bob"} means that only the Blu-ray is still with Bob.
    QTest::addColumn<stored_loan>("after");

    QTest::newRow("DVD") << title_row {"DVD", "Alien", "Anna"} << "Alien -> lent to : Anna" << QString()
                         << stored_loan {0, 0, QString(), QString()};
    // The third field of a title_row is the DVD borrower and the fourth the Blu-ray borrower,
    // hence the empty string before Bob.
    QTest::newRow("BLURAY") << title_row {"BLURAY", "Alien", QString(), "Bob"} << "Alien -> lent to : Bob" << QString()
                            << stored_loan {0, 0, QString(), QString()};
    // One person holding both discs is listed twice, not merged into one name.
    QTest::newRow("combo, both out") << title_row {"COMBO", "Alien", "Anna", "Anna"} << "Alien -> lent to : Anna, Anna"
                                     << "COMBO" << stored_loan {0, 0, QString(), QString()};
    QTest::newRow("combo, two people") << title_row {"COMBO", "Alien", "Anna", "Bob"} << "Alien -> lent to : Anna, Bob"
                                       << "DVD" << stored_loan {0, 1, QString(), "Bob"};
    // COMBO+DIGITAL has to be handled like a plain combo, and the disc is asked for although only
    // one is out.
    QTest::newRow("combo, DVD out") << title_row {"COMBO+DIGITAL", "Alien", "Anna"} << "Alien -> lent to : Anna"
                                    << "DVD" << stored_loan {0, 0, QString(), QString()};
    QTest::newRow("combo, Blu-ray out") << title_row {"COMBO", "Alien", QString(), "Bob"} << "Alien -> lent to : Bob"
                                        << "BLURAY" << stored_loan {0, 0, QString(), QString()};
}

void tst_return_titles::entry_and_return()
{
    QFETCH(title_row, stored);
    QFETCH(QString, entry);
    QFETCH(QString, disc);
    QFETCH(stored_loan, after);

    // Brazil is not lent, so it must stay out of the list even though the empty fragment matches
    // it.
    lending_scene scene({stored, {kino::type_dvd, "Brazil"}}, keeping_off);
    QListView *list = open_lent_titles(scene, QString()); // empty: every lent title
    QVERIFY(list);
    QCOMPARE(texts_of(list), QStringList {entry});
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    modal_answers answers;
    if (!disc.isEmpty())
        answers.then(choose_disc(disc));
    catch_unexpected_boxes(answers);
    // Counted after the form is open, so the difference covers the return alone.
    const int refreshes_before = scene.refreshes();
    // Kept from before the click and read at the end, so OK must hide the form rather than delete
    // it.
    QWidget *form = list->window();
    return_entries(list, {0});

    QCOMPARE(answers.answered(), disc.isEmpty() ? 0 : 1);
    if (!disc.isEmpty())
        QCOMPARE(answers.texts().first(), return_question("Alien"));
    QCOMPARE(scene.loan("Alien"), after);
    QCOMPARE(scene.refreshes() - refreshes_before, 1);
    QVERIFY(!form->isVisible());
}

void tst_return_titles::fragment_narrows_the_entries()
{
    // Matching ignores case, so "ALIEN" finds both "Alien" and "aliens". "Alien 3" matches but is
    // not lent, and Brazil is lent but doesn't match, so neither may be listed.
    lending_scene scene({{kino::type_dvd, "Alien", "Anna"},
                         {kino::type_dvd, "aliens", "Bob"},
                         {kino::type_dvd, "Alien 3"},
                         {kino::type_bluray, "Brazil", QString(), "Carl"}},
                        keeping_off);
    QListView *list = open_lent_titles(scene, "ALIEN");
    QVERIFY(list);
    QCOMPARE(texts_of(list), (QStringList {"Alien -> lent to : Anna", "aliens -> lent to : Bob"}));

    modal_answers answers;
    // A spare answer: should a box come up after all, it is rejected and counted, and the check
    // for 0 answers fails.
    answers.reject();
    return_entries(list, {0, 1});
    QCOMPARE(answers.answered(), 0);
    QCOMPARE(scene.loan("Alien"), stored_loan {});
    QCOMPARE(scene.loan("aliens"), stored_loan {});
    QCOMPARE(scene.loan("Brazil"), (stored_loan {0, 1, QString(), "Carl"}));
}

void tst_return_titles::combo_choices_data()
{
    QTest::addColumn<QString>("dvd_borrower");
    QTest::addColumn<QString>("bluray_borrower");
    QTest::addColumn<QString>("disc"); // empty: the pick is cancelled
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<stored_loan>("after");

    const stored_loan back {0, 0, QString(), QString()};
    QTest::newRow("both to A, COMBO") << "Anna"
                                      << "Anna"
                                      << "COMBO" << QStringList() << back;
    QTest::newRow("both to A, DVD") << "Anna"
                                    << "Anna"
                                    << "DVD" << QStringList() << stored_loan {0, 1, QString(), "Anna"};
    // Borrowers are compared without regard to case, so "Anna" and "anna" are one person and the
    // whole combo comes back without a warning.
    QTest::newRow("A and a, COMBO") << "Anna"
                                    << "anna"
                                    << "COMBO" << QStringList() << back;
    // Returning both discs at once needs a single borrower. Here two warnings follow each other
    // and both loans stay as they were.
    QTest::newRow("A and B, COMBO") << "Anna"
                                    << "Bob"
                                    << "COMBO" << QStringList {two_people("Anna", "Bob"), not_lent}
                                    << stored_loan {1, 1, "Anna", "Bob"};
    // Different borrowers are no obstacle when a single disc is picked: Bob's Blu-ray comes back
    // and Anna keeps the DVD.
    QTest::newRow("A and B, BLURAY") << "Anna"
                                     << "Bob"
                                     << "BLURAY" << QStringList() << stored_loan {1, 0, "Anna", QString()};
    QTest::newRow("DVD only, BLURAY") << "Anna" << QString() << "BLURAY" << QStringList {not_lent}
                                      << stored_loan {1, 0, "Anna", QString()};
    // COMBO needs both discs out; with one missing, even the DVD that is lent stays with Anna.
    QTest::newRow("DVD only, COMBO") << "Anna" << QString() << "COMBO" << QStringList {not_lent}
                                     << stored_loan {1, 0, "Anna", QString()};
    QTest::newRow("pick cancelled") << "Anna"
                                    << "Anna" << QString() << QStringList() << stored_loan {1, 1, "Anna", "Anna"};
}

void tst_return_titles::combo_choices()
{
    QFETCH(QString, dvd_borrower);
    QFETCH(QString, bluray_borrower);
    QFETCH(QString, disc);
    QFETCH(QStringList, warnings);
    QFETCH(stored_loan, after);

    lending_scene scene({{kino::type_combo, "Alien", dvd_borrower, bluray_borrower}}, keeping_off);
    QListView *list = open_lent_titles(scene, "Alien");
    QVERIFY(list);

    modal_answers answers;
    if (disc.isEmpty())
        answers.reject();
    else
        answers.then(choose_disc(disc));
    // The disc question takes the first answer, then each expected warning takes one OK.
    for (int i = 0; i < warnings.size(); ++i)
        answers.accept();
    catch_unexpected_boxes(answers);
    return_entries(list, {0});

    // Text 0 is the disc question, so the warnings start at 1. For "A and B, COMBO" three boxes
    // are answered and the last two are compared, order included.
    QCOMPARE(answers.texts().mid(1), warnings);
    for (int i = 1; i < answers.answered(); ++i) {
        QCOMPARE(answers.captions().at(i), QString("Kinoshelf - Warning"));
        QCOMPARE(answers.titles().at(i), QString("Kinoshelf - Title back"));
    }
    QCOMPARE(scene.loan("Alien"), after);
}

void tst_return_titles::context_menu_back_data()
{
    QTest::addColumn<title_row>("stored");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<stored_loan>("after");

    QTest::newRow("lent DVD") << title_row {"DVD", "Brazil", "Anna"} << QString() << QStringList()
                              << stored_loan {0, 0, QString(), QString()};
    QTest::newRow("unlent DVD") << title_row {"DVD", "Brazil"} << QString() << QStringList {not_lent} << stored_loan {};
    QTest::newRow("unlent BLURAY") << title_row {"BLURAY", "Brazil"} << QString() << QStringList {not_lent}
                                   << stored_loan {};
    // The disc is asked for before the loan is checked, so even an unlent combo brings the
    // question first and the warning second.
    QTest::newRow("unlent combo") << title_row {"COMBO", "Brazil"} << "DVD" << QStringList {not_lent} << stored_loan {};
    QTest::newRow("combo Blu-ray out") << title_row {"COMBO", "Brazil", QString(), "Bob"} << "BLURAY" << QStringList()
                                       << stored_loan {0, 0, QString(), QString()};
}

void tst_return_titles::context_menu_back()
{
    QFETCH(title_row, stored);
    QFETCH(QString, disc);
    QFETCH(QStringList, warnings);
    QFETCH(stored_loan, after);

    // Brazil sits between two other titles, so a selection that falls back to the first or last
    // row after the refresh would be noticed.
    lending_scene scene({{kino::type_dvd, "Alien"}, stored, {kino::type_dvd, "Casino"}}, keeping_off);
    const int row = scene.row_of("Brazil");
    // Two cells of one row still stand for one title: one question at most, one warning at most
    // and a single refresh.
    scene.select_cells({{row, title_model::type_column}, {row, title_model::title_column}});
    // A row that expects a warning expects nothing to change: no refresh, and the database not
    // marked as modified.
    const bool changes = warnings.isEmpty();
    const int refreshes_before = scene.refreshes();

    modal_answers answers;
    if (!disc.isEmpty())
        answers.then(choose_disc(disc));
    for (int i = 0; i < warnings.size(); ++i)
        answers.accept();
    catch_unexpected_boxes(answers);
    scene.choose_in_context_menu(QStringLiteral("Back"));

    QCOMPARE(answers.texts().mid(disc.isEmpty() ? 0 : 1), warnings);
    QCOMPARE(scene.loan("Brazil"), after);
    QCOMPARE(scene.refreshes() - refreshes_before, changes ? 1 : 0);
    QCOMPARE(scene.window().is_database_modified(), changes);
    if (changes) {
        // The refresh must leave the returned title selected.
        const QModelIndexList selected = scene.window().selected_indexes();
        QVERIFY(!selected.isEmpty());
        QCOMPARE(selected.last().row(), row);
    }
}

void tst_return_titles::nothing_lent_gives_the_about_box()
{
    lending_scene scene({{kino::type_dvd, "Alien"}}, keeping_off);
    modal_answers answers;
    answers.accept();
    // The box comes straight from the action, before any fragment can be typed.
    scene.trigger("action_back");
    QVERIFY(answers.finished());
    QCOMPARE(answers.last_text(), QString("There is no lent titles"));
    QVERIFY(!visible_form_widget<QLineEdit>(back_title));
}

void tst_return_titles::no_lent_title_matches()
{
    lending_scene scene({{kino::type_dvd, "Alien", "Anna"}, {kino::type_dvd, "Brazil"}}, keeping_off);
    modal_answers answers;
    answers.accept();
    QListView *list = open_lent_titles(scene, "Brazil"); // stored, but not lent
    QVERIFY(answers.finished());
    QVERIFY(!list);
    QCOMPARE(answers.last_text(), QString("There is not such title among lent titles"));
    QCOMPARE(answers.captions().last(), QString("Kinoshelf - Warning"));
    QCOMPARE(answers.titles().last(), QString("Kinoshelf - Title back"));
}

void tst_return_titles::arrow_in_a_title()
{
    // "Up" is another stored title, lent too: only the chosen one comes back.
    lending_scene scene({{kino::type_dvd, "Up -> Down", "Anna"},
                         {kino::type_dvd, "Up", "Bob"},
                         {kino::type_dvd, "Left -> Right", "Carl"}},
                        keeping_off);
    // Titles may hold the same arrow that parts title and borrower in an entry. Cutting "Up ->
    // Down -> lent to : Anna" at the first arrow would give "Up" and return Bob's disc instead.
    QListView *list = open_lent_titles(scene, " -> ");
    QVERIFY(list);
    QCOMPARE(texts_of(list), (QStringList {"Left -> Right -> lent to : Carl", "Up -> Down -> lent to : Anna"}));
    modal_answers answers;
    answers.reject();
    // The list is in title order, not in the order of storing, so row 1 is "Up -> Down".
    return_entries(list, {1});
    QCOMPARE(answers.answered(), 0);
    QCOMPARE(scene.loan("Up -> Down"), stored_loan {});
    QCOMPARE(scene.loan("Up"), (stored_loan {1, 0, "Bob", QString()}));

    // From the main list the whole title is taken as well.
    scene.select_titles({"Left -> Right"});
    scene.choose_in_context_menu(QStringLiteral("Back"));
    // The rejection queued above is still unused, so 0 also proves that the context menu raised no
    // box.
    QCOMPARE(answers.answered(), 0);
    QCOMPARE(scene.loan("Left -> Right"), stored_loan {});
    QCOMPARE(scene.loan("Up"), (stored_loan {1, 0, "Bob", QString()}));
}

void tst_return_titles::count_of_the_last_refresh_opens_the_form()
{
    // Nothing is lent at the start, a state in which the action gives only a box. Lending to Paul
    // in the same session has to be enough for the form to open.
    lending_scene scene({{kino::type_dvd, "Alien"}}, keeping_off);
    modal_answers answers;
    answers.type_and_accept("Paul");
    scene.select_titles({"Alien"});
    scene.choose_in_context_menu(QStringLiteral("Lent to"));
    QVERIFY(answers.finished());

    QListView *list = open_lent_titles(scene, QString());
    QVERIFY(list);
    QCOMPARE(texts_of(list), QStringList {"Alien -> lent to : Paul"});
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_return_titles)
#include "tst_return_titles.moc"

/*
 * Runs lending from the context menu entry "Lent to" and checks both the dialogs shown and the
 * loans stored. A lending_scene supplies a window over a few rows and the setting for keeping
 * borrower names, while modal_answers holds a queue of steps, one for each dialog expected. The
 * queue must be filled before choose_in_context_menu, because the boxes are modal and are answered
 * inside that call. The dialogs come in a fixed order: name box, then a disc box for a combo, then
 * a question if the disc is already out. Afterwards the tests compare the recorded texts and
 * titles by box index, the loan of the row and sometimes the table of kept names.
 */
#include "lending_fixture.h"
#include "modal_answers.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextDocumentFragment>

namespace {

// The menu entry and texts must match the user interface letter for letter, since they are used to
// find the entry and are compared whole.
const QString lent_to = QStringLiteral("Lent to");
const QString name_label = QStringLiteral("What is the borrower name ?");
const QString lend_title = QStringLiteral("Kinoshelf - Lent title");

// What the name box offered when it opened.
struct name_offer
{
    // Both fields are read before anything is typed, so they show the proposal and not the answer.
    QStringList items;
    QString current;
};

// Notes what the name box offers, then types the name and confirms.
modal_answers::step offer_then_type(name_offer &offer, const QString &typed)
{
    // The step runs later, when the box opens, so the caller's name_offer must still exist then;
    // the typed text is copied into the step instead.
    return [&offer, typed](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        offer.items = input->comboBoxItems();
        offer.current = input->textValue();
        // An editable combo box keeps its QLineEdit as a child, which findChild reaches through
        // the dialog; a box without a field to type in fails the check that follows.
        QLineEdit *line = input->findChild<QLineEdit *>();
        QVERIFY(line);
        // A proposed name would otherwise stay in front of the typed one: with "Paul" offered,
        // typing "Bruno" could give "PaulBruno".
        line->selectAll();
        line->del();
        QTest::keyClicks(line, typed);
        input->accept();
    };
}

// The title is put in capitals by QString::toUpper, which also raises accented letters: "Léon" is
// expected as "Title LÉON is available in Bluray and DVD".
QString combo_question(const QString &title)
{
    return QStringLiteral("Title ") + title.toUpper()
        + QStringLiteral(" is available in Bluray and DVD\nWhich disc(s) do you lent?");
}

// The title goes in without any escaping, so this fits titles free of HTML characters, such as
// "Alien". A title with & or < is compared as rendered text in question_shows_the_title_as_stored.
QString lent_question_text(const QString &title)
{
    return QStringLiteral("<strong>") + title
        + QStringLiteral("</strong> is already lent. Do you want to change the name of the borrower");
}

} // namespace

// QtTest runs the private slots in the order declared, initTestCase first. A slot with a companion
// ending in _data runs once for each row that the companion adds.
class tst_lend_titles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void first_lending_without_keeping_offers_the_last_name();
    void kept_names_open_on_the_last_one();
    void new_name_is_stored_once_whatever_its_case();
    void no_settings_file_keeps_names();
    void typed_name_data();
    void typed_name();

    void combo_disc_choice_data();
    void combo_disc_choice();
    void already_lent_question_data();
    void already_lent_question();
    void question_shows_the_title_as_stored();
    void cancelled_disc_choice_skips_one_title();
    void context_menu_selects_the_last_row();
    void no_title_cell_lends_nothing();
};

void tst_lend_titles::initTestCase()
{
    // Steps look for child widgets and press buttons, which they can do only when Qt draws the
    // dialogs itself. The attribute has to be set before the first dialog is made.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// With keeping off, the second box still proposes the name given for the first title, so the last
// name has to live in the running window and not in the borrowers table.
void tst_lend_titles::first_lending_without_keeping_offers_the_last_name()
{
    lending_scene scene({{kino::type_dvd, "Alien"}, {kino::type_dvd, "Brazil"}}, keeping_off);

    name_offer first;
    modal_answers answers;
    // Typed in lower case on purpose: the loan checked below expects "Paul", with the first letter
    // raised.
    answers.then(offer_then_type(first, "paul"));
    scene.select_titles({"Alien"});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());
    // One empty entry is expected here, which is not the same as the empty list expected in
    // no_settings_file_keeps_names.
    QCOMPARE(first.items, QStringList {QString()});
    QCOMPARE(first.current, QString());
    QCOMPARE(answers.titles().first(), lend_title);
    // A stored_loan reads as DVD lent, Blu-ray lent, DVD borrower, Blu-ray borrower. For a DVD
    // only the first and third are filled.
    QCOMPARE(scene.loan("Alien"), (stored_loan {1, 0, "Paul", QString()}));

    name_offer second;
    // The queue has run out at this point and is simply extended, so finished() speaks for the
    // second box from here on.
    answers.then(offer_then_type(second, "Paul"));
    scene.select_titles({"Brazil"});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());
    QCOMPARE(second.items, QStringList {"Paul"});
    QCOMPARE(second.current, QString("Paul"));
    QCOMPARE(scene.loan("Brazil"), (stored_loan {1, 0, "Paul", QString()}));

    // Nothing is remembered while keeping is off; the table is not even made.
    QVERIFY(!scene.has_borrowers_table());
}

void tst_lend_titles::kept_names_open_on_the_last_one()
{
    // The names are picked so that the two ways of sorting differ. By character code "DAVID" comes
    // before "Daniel", as A is below a; without regard to case "Daniel" comes first, as n is below
    // v.
    lending_scene scene({{kino::type_dvd, "Alien"}, {kino::type_dvd, "Brazil"}}, keeping_on,
                        {"DAVID", "Bruno", "Daniel"});

    name_offer first;
    name_offer second;
    modal_answers answers;
    answers.then(offer_then_type(first, "Bruno")).then(offer_then_type(second, "Bruno"));
    scene.select_titles({"Alien"});
    scene.choose_in_context_menu(lent_to);
    // The second title is lent in a run of its own, because the name is asked once for a run and
    // only a new run opens the box again.
    scene.select_titles({"Brazil"});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());

    // Sorted without regard to case; nothing current before a name was given.
    QCOMPARE(first.items, (QStringList {"Bruno", "Daniel", "DAVID"}));
    QCOMPARE(first.current, QString());
    // "Bruno" was already known, so giving it must change which name is current but not the list.
    QCOMPARE(second.items, first.items);
    QCOMPARE(second.current, QString("Bruno"));
    // The table keeps the order in which the names were given; the sorting belongs to the offer
    // alone.
    QCOMPARE(scene.stored_borrowers(), (QStringList {"DAVID", "Bruno", "Daniel"}));
}

void tst_lend_titles::new_name_is_stored_once_whatever_its_case()
{
    lending_scene scene({{kino::type_dvd, "Alien"}, {kino::type_dvd, "Brazil"}, {kino::type_dvd, "Casino"}}, keeping_on,
                        {"Anna", "Bruno"});

    name_offer third;
    modal_answers answers;
    // Two spellings that differ only in case: the first is stored as "Claire", and the second must
    // find it and add nothing.
    answers.type_and_accept("claire").type_and_accept("CLAIRE");
    answers.then(offer_then_type(third, "Claire"));
    // One run for each title, so that the name box opens three times and uses up the three steps
    // in turn.
    for (const char *title : {"Alien", "Brazil", "Casino"}) {
        scene.select_titles({title});
        scene.choose_in_context_menu(lent_to);
    }
    QVERIFY(answers.finished());

    QCOMPARE(scene.stored_borrowers(), (QStringList {"Anna", "Bruno", "Claire"}));
    // A second entry for "CLAIRE" would appear in this third offer, as it is read after both
    // spellings were accepted.
    QCOMPARE(third.items, (QStringList {"Anna", "Bruno", "Claire"}));
    // The loans keep their own spelling even where the table holds one: only the first letter is
    // raised, so "CLAIRE" stays in capitals.
    QCOMPARE(scene.loan("Alien").dvd_borrower, QString("Claire"));
    QCOMPARE(scene.loan("Brazil").dvd_borrower, QString("CLAIRE")); // as typed, once normalised
    QCOMPARE(scene.loan("Casino").dvd_borrower, QString("Claire"));
}

void tst_lend_titles::no_settings_file_keeps_names()
{
    lending_scene scene({{kino::type_dvd, "Alien"}}, {});
    // Guards the premise of the test: if the scene wrote a settings file, the result would tell
    // nothing about the default.
    QVERIFY(!QFile::exists(scene.folder().file(kino::settings_file)));

    name_offer offer;
    modal_answers answers;
    answers.then(offer_then_type(offer, "Nina"));
    scene.select_titles({"Alien"});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());

    // The table is made the first time the names are needed.
    QCOMPARE(offer.items, QStringList());
    // The name is kept although no setting asked for it, so a missing file must count as keeping
    // on.
    QCOMPARE(scene.stored_borrowers(), QStringList {"Nina"});
}

void tst_lend_titles::typed_name_data()
{
    // An empty warning means that the name is accepted at once. Where a warning is given, the
    // borrower is "Zoe", the name given when the box comes back.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("borrower");

    const QString too_long = QStringLiteral("Borrower name have to be less than 20 characters.");
    const QString empty = QStringLiteral("You don't enter a correct name (empty)");
    // The two sides of the limit: 20 characters pass and 21 are refused. The expected name has the
    // same length, one X and nineteen x.
    QTest::newRow("20 characters") << QString(20, 'x') << QString() << QString("X" + QString(19, 'x'));
    QTest::newRow("21 characters") << QString(21, 'x') << too_long << QString("Zoe");
    QTest::newRow("20 with blanks around")
        << QString("  " + QString(16, 'y') + "  ") << QString() << QString("Y" + QString(15, 'y'));
    // Nothing typed and blanks only lead to the same warning, so blanks must be cut before the
    // name is tested for being empty.
    QTest::newRow("empty") << QString() << empty << QString("Zoe");
    QTest::newRow("blanks only") << QString("   ") << empty << QString("Zoe");
    // Three changes at once: the blanks go, the accent is dropped and the first letter is raised,
    // which makes "Emilie" out of "  émilie ".
    QTest::newRow("accent and blanks") << QString("  émilie ") << QString() << QString("Emilie");
    // Both kinds of quotes have to reach the table unchanged, though they also delimit text in
    // SQL.
    QTest::newRow("quote kept") << QString("o'hara \"jr\"") << QString() << QString("O'hara \"jr\"");
}

void tst_lend_titles::typed_name()
{
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(QString, borrower);

    lending_scene scene({{kino::type_dvd, "Alien"}}, keeping_on);
    modal_answers answers;
    answers.then([typed](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        input->setTextValue(typed); // also what keys cannot type here, like é
        input->accept();
    });
    // A refused name brings two more boxes: the warning, which is accepted, and the name box
    // again, answered with "zoe".
    if (!warning.isEmpty())
        answers.accept().type_and_accept("zoe");
    scene.select_titles({"Alien"});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());

    if (!warning.isEmpty()) {
        // The boxes are numbered from 0 in the order they opened: 0 is the first name box, 1 the
        // warning and 2 the name box again.
        QCOMPARE(answers.texts().at(1), warning);
        QCOMPARE(answers.captions().at(1), QString("Kinoshelf - Warning"));
        QCOMPARE(answers.titles().at(1), QString("Kinoshelf - Lent title")); // over the name box's carrier
        QCOMPARE(answers.texts().at(2), name_label); // asked again
    }
    QCOMPARE(scene.loan("Alien"), (stored_loan {1, 0, borrower, QString()}));
    // A refused name must leave no trace in the table either, so "Zoe" is its only entry after a
    // warning.
    QCOMPARE(scene.stored_borrowers(), QStringList {borrower});
}

void tst_lend_titles::combo_disc_choice_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<stored_loan>("loan");

    // The choice alone decides which half of the loan is filled, and the two combo types must
    // behave alike.
    QTest::newRow("combo, DVD") << kino::type_combo << "DVD" << stored_loan {1, 0, "Paul", QString()};
    QTest::newRow("combo, BLURAY") << kino::type_combo << "BLURAY" << stored_loan {0, 1, QString(), "Paul"};
    QTest::newRow("combo, both") << kino::type_combo << "COMBO" << stored_loan {1, 1, "Paul", "Paul"};
    QTest::newRow("digital, both") << kino::type_combo_digital << "COMBO" << stored_loan {1, 1, "Paul", "Paul"};
    QTest::newRow("digital, BLURAY") << kino::type_combo_digital << "BLURAY" << stored_loan {0, 1, QString(), "Paul"};
}

void tst_lend_titles::combo_disc_choice()
{
    QFETCH(QString, type);
    QFETCH(QString, choice);
    QFETCH(stored_loan, loan);

    lending_scene scene({{type, "Léon"}}, keeping_off);
    QStringList offered;
    modal_answers answers;
    // The name is asked before the disc, which makes the disc box number 1 in the recorded texts.
    answers.type_and_accept("Paul");
    answers.then([&offered, choice](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        offered = input->comboBoxItems();
        // Without an editable field the answer can only be one of the offered entries, so the
        // lending code gets no other disc name from this box.
        QVERIFY(!input->isComboBoxEditable());
        QCOMPARE(input->textValue(), QString("DVD"));
        QCOMPARE(input->windowTitle(), lend_title);
        // In a box that cannot be edited, setTextValue selects the entry with this text; a text
        // missing from the list would leave "DVD" selected.
        input->setTextValue(choice);
        input->accept();
    });
    scene.select_titles({"Léon"});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());

    QCOMPARE(answers.texts().at(1), combo_question("Léon"));
    QCOMPARE(offered, (QStringList {"DVD", "BLURAY", "COMBO"}));
    QCOMPARE(scene.loan("Léon"), loan);
}

void tst_lend_titles::already_lent_question_data()
{
    // A title_row gives type, title, DVD borrower and Blu-ray borrower. A borrower named here
    // means that this disc is already out when the test starts.
    QTest::addColumn<title_row>("stored");
    QTest::addColumn<QString>("choice"); // empty for a single-disc title
    QTest::addColumn<bool>("asked");
    // When asked is false the answer is still queued but must stay unused.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<stored_loan>("loan");

    const auto yes = QMessageBox::Yes;
    const auto no = QMessageBox::No;
    QTest::newRow("DVD out, yes") << title_row {"DVD", "Alien", "Anna"} << QString() << true << yes
                                  << stored_loan {1, 0, "Paul", QString()};
    QTest::newRow("DVD out, no") << title_row {"DVD", "Alien", "Anna"} << QString() << true << no
                                 << stored_loan {1, 0, "Anna", QString()};
    QTest::newRow("Blu-ray out, yes") << title_row {"BLURAY", "Alien", QString(), "Anna"} << QString() << true << yes
                                      << stored_loan {0, 1, QString(), "Paul"};
    QTest::newRow("nothing out") << title_row {"DVD", "Alien"} << QString() << false << yes
                                 << stored_loan {1, 0, "Paul", QString()};
    // The question concerns the chosen disc only: the DVD goes to Paul without asking, and Anna
    // keeps the Blu-ray.
    QTest::newRow("combo: other disc out") << title_row {"COMBO", "Alien", QString(), "Anna"} << "DVD" << false << yes
                                           << stored_loan {1, 1, "Paul", "Anna"};
    QTest::newRow("combo: same disc out") << title_row {"COMBO", "Alien", QString(), "Anna"} << "BLURAY" << true << no
                                          << stored_loan {0, 1, QString(), "Anna"};
    // Both discs asked for: the question comes when either disc is out.
    QTest::newRow("both: DVD out, yes") << title_row {"COMBO", "Alien", "Anna"} << "COMBO" << true << yes
                                        << stored_loan {1, 1, "Paul", "Paul"};
    // No refuses the whole choice: the Blu-ray was free, yet it is not lent to Paul either.
    QTest::newRow("both: DVD out, no") << title_row {"COMBO", "Alien", "Anna"} << "COMBO" << true << no
                                       << stored_loan {1, 0, "Anna", QString()};
    QTest::newRow("both: Blu-ray out, yes") << title_row {"COMBO", "Alien", QString(), "Anna"} << "COMBO" << true << yes
                                            << stored_loan {1, 1, "Paul", "Paul"};
    QTest::newRow("both: Blu-ray out, no") << title_row {"COMBO", "Alien", QString(), "Anna"} << "COMBO" << true << no
                                           << stored_loan {0, 1, QString(), "Anna"};
    // Two borrowers still bring a single question, and one Yes replaces both names.
    QTest::newRow("both: two people, yes") << title_row {"COMBO+DIGITAL", "Alien", "Anna", "Bob"} << "COMBO" << true
                                           << yes << stored_loan {1, 1, "Paul", "Paul"};
    QTest::newRow("both: none out") << title_row {"COMBO", "Alien"} << "COMBO" << false << yes
                                    << stored_loan {1, 1, "Paul", "Paul"};
}

void tst_lend_titles::already_lent_question()
{
    QFETCH(title_row, stored);
    QFETCH(QString, choice);
    QFETCH(bool, asked);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(stored_loan, loan);

    lending_scene scene({stored}, keeping_off);
    modal_answers answers;
    answers.type_and_accept("Paul");
    if (!choice.isEmpty())
        answers.choose_and_accept(choice);
    // The name box counts as one, and the disc box, which opens only for a combo, as the second.
    const int boxes_before_question = choice.isEmpty() ? 1 : 2;
    // Queued in each case, so that the queue tells whether the question came: an unused step
    // leaves finished() false, which is what rows with asked set to false expect.
    answers.press(answer);
    scene.select_titles({"Alien"});
    scene.choose_in_context_menu(lent_to);

    QCOMPARE(answers.finished(), asked);
    if (asked) {
        QCOMPARE(answers.last_text(), lent_question_text("Alien"));
        QCOMPARE(answers.titles().last(), lend_title);
    } else {
        // finished() alone would also be false if the run had stopped early, so the number of
        // boxes answered is checked as well.
        QCOMPARE(answers.answered(), boxes_before_question);
    }
    QCOMPARE(scene.loan("Alien"), loan);
}

void tst_lend_titles::question_shows_the_title_as_stored()
{
    // Holds characters with a meaning in HTML. Put into the question as it is, "<Jerry>" would be
    // read as a tag and vanish from the text.
    const QString title = QStringLiteral("Tom & <Jerry>");
    lending_scene scene({{kino::type_dvd, title, "Anna"}}, keeping_off);
    QString shown;
    modal_answers answers;
    answers.type_and_accept("Paul").then([&shown](QDialog *dialog) {
        // Qt gives the text label of a QMessageBox this object name.
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // Turning the rich text into plain text compares what the user reads, whichever way the
        // characters were escaped.
        shown = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        qobject_cast<QMessageBox *>(dialog)->button(QMessageBox::Yes)->click();
    });
    scene.select_titles({title});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());

    QCOMPARE(shown, title + " is already lent. Do you want to change the name of the borrower");
    // The stored title has to be found in its plain form as well: an escaped one would match no
    // row, and Anna would remain.
    QCOMPARE(scene.loan(title).dvd_borrower, QString("Paul"));
}

void tst_lend_titles::cancelled_disc_choice_skips_one_title()
{
    // The combo stands between two single discs, so the test shows that titles both before and
    // after the cancelled one are lent.
    lending_scene scene({{kino::type_dvd, "Alien"}, {kino::type_combo, "Brazil"}, {kino::type_bluray, "Casino"}},
                        keeping_off);
    // Only the difference counts, since building the scene may already have refreshed the list.
    const int refreshes_before = scene.refreshes();
    modal_answers answers;
    // One name serves the three titles; the only other box is Brazil's disc choice, which is
    // cancelled.
    answers.type_and_accept("Paul").reject();
    scene.select_titles({"Alien", "Brazil", "Casino"});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());

    QCOMPARE(answers.texts().at(1), combo_question("Brazil"));
    QCOMPARE(scene.loan("Alien"), (stored_loan {1, 0, "Paul", QString()}));
    QCOMPARE(scene.loan("Brazil"), stored_loan {});
    QCOMPARE(scene.loan("Casino"), (stored_loan {0, 1, QString(), "Paul"}));
    // The list is refreshed once for the run, not once for each title lent.
    QCOMPARE(scene.refreshes() - refreshes_before, 1);
    QCOMPARE(scene.cell(scene.row_of("Casino"), title_model::borrower_column), QString("Paul"));
}

void tst_lend_titles::context_menu_selects_the_last_row()
{
    // Rows count from 0, so row 1 is A2 and row 4 is A5.
    lending_scene scene({{kino::type_dvd, "A1"},
                         {kino::type_dvd, "A2"},
                         {kino::type_dvd, "A3"},
                         {kino::type_dvd, "A4"},
                         {kino::type_dvd, "A5"},
                         {kino::type_dvd, "A6"}},
                        keeping_off);
    modal_answers answers;
    answers.type_and_accept("Paul");
    // The last collected cell lies on row 4, outside the title column.
    scene.select_cells({{1, title_model::title_column}, {4, title_model::title_column}, {4, 3}});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());

    // Both titles are lent although the last cell collected, in column 3, is not a title cell.
    QCOMPARE(scene.loan("A2").dvd_borrower, QString("Paul"));
    QCOMPARE(scene.loan("A5").dvd_borrower, QString("Paul"));
    const QModelIndexList selected = scene.window().selected_indexes();
    // Without this check the loop would pass on an empty selection.
    QVERIFY(!selected.isEmpty());
    for (const QModelIndex &index : selected)
        QCOMPARE(index.row(), 4);
}

void tst_lend_titles::no_title_cell_lends_nothing()
{
    lending_scene scene({{kino::type_dvd, "Alien"}}, keeping_off);
    const int refreshes_before = scene.refreshes();
    modal_answers answers;
    answers.type_and_accept("Paul");
    // Comes after the expected answer, since steps are used in the order they were added.
    catch_unexpected_boxes(answers);
    // Cells from three columns, none of them the title column.
    scene.select_cells({{0, 0}, {0, 2}, {0, 3}});
    scene.choose_in_context_menu(lent_to);

    // The name is still asked, as the box opens before it is known that there is nothing to lend.
    QCOMPARE(answers.answered(), 1);
    QCOMPARE(scene.loan("Alien"), stored_loan {});
    QCOMPARE(scene.refreshes(), refreshes_before);
    // A run that lends nothing must not mark the database as changed.
    QVERIFY(!scene.window().is_database_modified());
}

// QTEST_MAIN supplies main() with the application object. The moc output is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_lend_titles)
#include "tst_lend_titles.moc"

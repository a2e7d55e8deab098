/*
 * Drives the update form from both ways into it: the context menu of the main list, and the result
 * list reached through action_modify. The usual path is to seed films, open the form, change
 * titles or types, queue the answers to the boxes, press OK and compare the stored rows as text.
 * The answers come before OK because the boxes are modal and are raised while OK is being handled.
 * Together the tests pin which rows are loaded, when nothing is written, where borrowers go when
 * the type changes, and how an overlong title is asked for again.
 */
#include "tst_title_fixture.h"

#include <QInputDialog>

// Lets a film be a column of test data and be fetched again; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(film)

namespace {

const QString update_title = QStringLiteral("Kinoshelf - Update title");
const QString modify_entry = QStringLiteral("Modify");
// Compared word for word with the text of the box, line break included, so it has to change
// together with the program's wording.
const QString lent_question
    = QStringLiteral("Title is lent. Do you want to update it anyway?\n(Borrower name will be keep)");
// A marker among the replies, not a text to type: too_long_title rejects the input box when it
// meets it.
const QString cancel = QStringLiteral("<cancel>");

// The lent flags follow from the borrowers, DVD before Blu-ray: "Paul" and "" give the flags "1"
// and "", so a flag cannot disagree with its name.
film combo_lent_to(const QString &type, const QString &title, const QString &dvd_borrower,
                   const QString &bluray_borrower)
{
    return {type,         title,          dvd_borrower.isEmpty() ? "" : "1", bluray_borrower.isEmpty() ? "" : "1",
            dvd_borrower, bluray_borrower};
}

// A lent title that no row of a test is about: it must come out unchanged.
const film bystander = dvd_lent_to("Autre", "Zoe");

// Opens the update form on these titles of the main list, by its context menu.
QWidget *open_update_form(title_fixture &program, const QStringList &titles)
{
    // The order of the titles matters, since the rows of the form follow the order of selection.
    // Callers check the returned form before they use it, as there may be none.
    program.select_titles(titles);
    program.choose_in_context_menu(modify_entry);
    return visible_form(update_title);
}

} // namespace

class tst_title_update : public QObject
{
    Q_OBJECT

private slots:
    void seven_titles_give_six_rows();
    void type_choices_data();
    void type_choices();
    void ok_untouched_writes_nothing();
    void borrower_carried_over_data();
    void borrower_carried_over();
    void too_long_title_data();
    void too_long_title();
    void from_the_result_list();
    void result_list_without_match();
    void context_menu_after_cancelled_result_form();
};

void tst_title_update::seven_titles_give_six_rows()
{
    title_fixture program;
    QList<film> films;
    for (const char *title : {"A", "B", "C", "D", "E", "F", "G", "H"})
        films.append(unlent(kino::type_dvd, title));
    program.seed(films);

    // G is selected first though it is seventh in the list, which tells selection order from list
    // order. F is selected seventh and gets no row; H is not selected at all.
    QWidget *form = open_update_form(program, {"G", "A", "B", "C", "D", "E", "F"});
    QVERIFY(form);
    QStringList loaded;
    for (QLineEdit *field : fields_of(form))
        loaded.append(field->text());
    QCOMPARE(loaded, (QStringList {"G", "A", "B", "C", "D", "E"}));
    QCOMPARE(choosers_of(form).size(), 6);
    const QRect anchor = program.window().geometry();
    // The share of the window height is cut to a whole number before it is multiplied: a window
    // 650 high gives 84.5, cut to 84, so 420 and not 422.
    QCOMPARE(form->height(), static_cast<int>(0.13 * anchor.height()) * 5);
    press(form, "Cancel");
    QVERIFY(!visible_form(update_title));
    QVERIFY(!program.window().is_database_modified());
}

// The stored type comes first, so an untouched chooser keeps it. The other three follow in the
// order BLURAY, DVD, COMBO, COMBO+DIGITAL.
void tst_title_update::type_choices_data()
{
    QTest::addColumn<QString>("stored_type");
    QTest::addColumn<QStringList>("choices");

    QTest::newRow("DVD") << "DVD" << QStringList {"DVD", "BLURAY", "COMBO", "COMBO+DIGITAL"};
    QTest::newRow("BLURAY") << "BLURAY" << QStringList {"BLURAY", "DVD", "COMBO", "COMBO+DIGITAL"};
    QTest::newRow("COMBO") << "COMBO" << QStringList {"COMBO", "BLURAY", "DVD", "COMBO+DIGITAL"};
    QTest::newRow("COMBO+DIGITAL") << "COMBO+DIGITAL" << QStringList {"COMBO+DIGITAL", "BLURAY", "DVD", "COMBO"};
    // An unknown type leaves the chooser empty, while the title is still loaded into its field.
    QTest::newRow("none of the four") << "VHS" << QStringList();
}

void tst_title_update::type_choices()
{
    QFETCH(QString, stored_type);
    QFETCH(QStringList, choices);

    title_fixture program;
    program.seed({unlent(stored_type, "Brazil")});
    const QStringList before = program.stored();
    QWidget *form = open_update_form(program, {"Brazil"});
    QVERIFY(form);
    QCOMPARE(fields_of(form).first()->text(), QStringLiteral("Brazil"));
    QCOMPARE(items_of(choosers_of(form).first()), choices);
    // Even a type without choices writes nothing: there is nothing to write.
    press(form, "OK");
    QCOMPARE(program.stored(), before);
}

void tst_title_update::ok_untouched_writes_nothing()
{
    title_fixture program;
    // Two of the films are lent, so the test also shows that OK asks no question when a lent title
    // is left as it was.
    QList<film> films {bystander, combo_lent_to(kino::type_combo, "Brazil", "Paul", "Anne"),
                       unlent(kino::type_bluray, "Casino"), unlent(kino::type_dvd, "Dune"),
                       // stored as typed long ago, never normalised
                       unlent(kino::type_dvd, "le mépris")};
    program.seed(films);
    QCOMPARE(program.shown_titles(), (QStringList {"Autre", "Brazil", "Casino", "Dune", "le mépris"}));
    const QStringList before = program.stored();

    // The last selected cell is on row 3.
    QWidget *form = open_update_form(program, {"Brazil", "le mépris", "Autre", "Dune"});
    QVERIFY(form);
    // Checked before OK, so that the row found selected at the end must come from the redisplay.
    QCOMPARE(program.selected_rows(), QList<int>()); // title cells only, no whole row
    modal_answers guard;
    guard.reject();
    press(form, "OK");

    QCOMPARE(guard.answered(), 0);
    // Typed anew, "le mépris" would have its article moved behind it; equal rows show that an
    // untouched title is not rewritten.
    QCOMPARE(program.stored(), before);
    QVERIFY(!program.window().is_database_modified());
    // Redisplayed, with the row of the last selected cell selected.
    QCOMPARE(program.shown_titles().size(), films.size());
    // Rows count from 0 in the shown order: Autre, Brazil, Casino, Dune. Dune was selected last,
    // so row 3 it is, not the row of the first selected title.
    QCOMPARE(program.selected_rows(), QList<int> {3});
}

// Each row gives a stored film, the edits made in the form, the answer to the lent question and
// the film expected afterwards. A film lists type, title, DVD flag, Blu-ray flag, DVD borrower and
// Blu-ray borrower.
void tst_title_update::borrower_carried_over_data()
{
    QTest::addColumn<film>("stored");
    QTest::addColumn<QString>("new_title"); // empty: the field is left alone
    QTest::addColumn<QString>("new_type");
    QTest::addColumn<QString>("answer"); // "yes", "no" or "" for no question
    QTest::addColumn<film>("updated");

    const QString dvd = kino::type_dvd;
    const QString bluray = kino::type_bluray;
    const QString combo = kino::type_combo;
    const QString digital = kino::type_combo_digital;
    const film lent_dvd = dvd_lent_to("Brazil", "Paul");
    const film combo_two = combo_lent_to(combo, "Brazil", "Paul", "Anne");

    // The loan follows the medium: Paul and his flag move from the DVD fields to the Blu-ray ones,
    // and the DVD fields are emptied.
    QTest::newRow("lent DVD becomes BLURAY")
        << lent_dvd << "" << bluray << "yes" << film {bluray, "Brazil", "", "1", "", "Paul"};
    // A typed title is normalised before it is stored: the article goes behind in brackets and the
    // capitals are set, so "le brazil" becomes "Brazil (Le)".
    QTest::newRow("lent DVD renamed") << lent_dvd << "le brazil" << dvd << "yes"
                                      << film {dvd, "Brazil (Le)", "1", "", "Paul", ""};
    // With two borrowers, the one of the remaining medium is kept: Anne had the Blu-ray, so Paul
    // drops out. The next row is the mirror case.
    QTest::newRow("combo lent to two becomes BLURAY")
        << combo_two << "" << bluray << "yes" << film {bluray, "Brazil", "", "1", "", "Anne"};
    QTest::newRow("combo+digital lent to two becomes DVD") << combo_lent_to(digital, "Brazil", "Paul", "Anne") << ""
                                                           << dvd << "yes" << film {dvd, "Brazil", "1", "", "Paul", ""};
    QTest::newRow("combo lent to two renamed")
        << combo_two << "brasil" << combo << "yes" << combo_lent_to(combo, "Brasil", "Paul", "Anne");
    QTest::newRow("combo lent to two becomes combo+digital")
        << combo_two << "" << digital << "yes" << combo_lent_to(digital, "Brazil", "Paul", "Anne");
    // A single borrower ends up on both halves of the combo, even though the type stays the same:
    // Paul and nobody become Paul and Paul.
    QTest::newRow("combo with only its DVD lent, renamed")
        << combo_lent_to(combo, "Brazil", "Paul", "") << "brasil" << combo << "yes"
        << combo_lent_to(combo, "Brasil", "Paul", "Paul");
    // There is no DVD borrower to keep here, so the Blu-ray's borrower takes over the DVD fields.
    QTest::newRow("combo with only its Blu-ray lent becomes DVD")
        << combo_lent_to(combo, "Brazil", "", "Anne") << "" << dvd << "yes"
        << film {dvd, "Brazil", "1", "", "Anne", ""};
    QTest::newRow("No keeps a lent DVD") << lent_dvd << "" << bluray << "no" << lent_dvd;
    // No discards the whole edit of the row, the new title as well as the new type.
    QTest::newRow("No keeps a renamed combo") << combo_two << "brasil" << dvd << "no" << combo_two;
    // Changing just the type does not normalise the title, and a film that is not lent raises no
    // question.
    QTest::newRow("unlent DVD becomes COMBO, title kept as stored")
        << unlent(dvd, "le mépris") << "" << combo << "" << unlent(combo, "le mépris");
    // The bystander is lent under the title typed here. No question may come, as the film being
    // edited is not lent, and the bystander's row must stay as it is beside its namesake.
    QTest::newRow("renamed like another lent title")
        << unlent(dvd, "Brazil") << "Autre" << dvd << "" << unlent(dvd, "Autre");
    // A blank title cancels the row's update before any question: the type change is dropped too,
    // although the film is lent.
    QTest::newRow("title emptied to blanks") << lent_dvd << "   " << bluray << "" << lent_dvd;
}

void tst_title_update::borrower_carried_over()
{
    QFETCH(film, stored);
    QFETCH(QString, new_title);
    QFETCH(QString, new_type);
    QFETCH(QString, answer);
    QFETCH(film, updated);

    title_fixture program;
    program.seed({bystander, stored});
    QWidget *form = open_update_form(program, {stored.title});
    QVERIFY(form);
    if (!new_title.isEmpty())
        type_into(fields_of(form).first(), new_title);
    // Done for renames as well, where it picks the type the film already has.
    choose(choosers_of(form).first(), new_type);

    modal_answers answers;
    if (answer == "yes")
        answers.press(QMessageBox::Yes);
    else if (answer == "no")
        answers.press(QMessageBox::No);
    answers.reject(); // ends any box beyond the expected one
    press(form, "OK");

    const QStringList expected_questions = answer.isEmpty() ? QStringList() : QStringList {lent_question};
    QCOMPARE(answers.texts(), expected_questions);
    if (!answer.isEmpty())
        QCOMPARE(answers.titles(), QStringList {update_title});
    // Comparing both rows also catches an update that reaches the bystander.
    QCOMPARE(program.stored(), (QStringList {bystander.text(), updated.text()}));
    QVERIFY(!visible_form(update_title));
}

void tst_title_update::too_long_title_data()
{
    QTest::addColumn<QString>("stored_title");
    QTest::addColumn<QString>("typed"); // empty: the field is left alone
    QTest::addColumn<QString>("new_type");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("updated_title"); // empty: the row is unchanged

    // One character more than the 100-character title from which stored_102 comes. That one has 1
    // + 95 + 6 = 102 characters once " (Les)" stands behind it.
    const QString x101(101, 'x');
    // What a 100-character title starting with an article is stored as.
    const QString stored_102 = "X" + QString(95, 'x') + " (Les)";
    QTest::newRow("typed 101, re-entry cancelled") << "Brazil" << x101 << "DVD" << QStringList {cancel} << "";
    QTest::newRow("typed 101, shortened") << "Brazil" << x101 << "DVD" << QStringList {"la zorro"} << "Zorro (La)";
    // A reply is checked like the first entry: 120 characters bring the warning and the input box
    // back, and "zorro" then ends the round.
    QTest::newRow("typed 101, still too long, then shortened")
        << "Brazil" << x101 << "DVD" << QStringList {QString(120, 'y'), "zorro"} << "Zorro";
    // The length check covers untouched titles too, so a title that grew past the limit when its
    // article was moved is asked about on OK.
    QTest::newRow("stored 102 untouched, re-entry cancelled") << stored_102 << ""
                                                              << "DVD" << QStringList {cancel} << "";
    // Cancelling the re-entry gives up the type change as well; the film stays a DVD.
    QTest::newRow("stored 102 untouched, type changed, re-entry cancelled") << stored_102 << ""
                                                                            << "BLURAY" << QStringList {cancel} << "";
    QTest::newRow("stored 102 untouched, shortened") << stored_102 << ""
                                                     << "DVD" << QStringList {"les x"} << "X (Les)";
    QTest::newRow("stored 102 untouched, re-entered as blanks") << stored_102 << ""
                                                                << "DVD" << QStringList {"  "} << "";
}

void tst_title_update::too_long_title()
{
    QFETCH(QString, stored_title);
    QFETCH(QString, typed);
    QFETCH(QString, new_type);
    QFETCH(QStringList, replies);
    QFETCH(QString, updated_title);

    title_fixture program;
    const film stored = unlent(kino::type_dvd, stored_title);
    program.seed({stored});
    QWidget *form = open_update_form(program, {stored_title});
    QVERIFY(form);
    if (!typed.isEmpty())
        type_into(fields_of(form).first(), typed);
    choose(choosers_of(form).first(), new_type);

    modal_answers answers;
    QStringList prefilled;
    // Each reply uses up two boxes: the warning, closed with Ok, and then the input box that takes
    // the new title.
    for (const QString &reply : replies) {
        answers.press(QMessageBox::Ok);
        // The step runs later, while OK is being handled. It therefore copies reply, which is gone
        // with its turn of the loop, but may refer to prefilled, which lives until the end of the
        // test.
        answers.then([reply, &prefilled](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            // Another kind of dialog leaves a marker text, so the comparison of the first entry
            // fails readably instead of using a null pointer.
            prefilled.append(input ? input->textValue() : QStringLiteral("<no input box>"));
            if (reply == cancel || !input) {
                dialog->reject();
                return;
            }
            type_into(input->findChild<QLineEdit *>(), reply);
            dialog->accept();
        });
    }
    answers.reject();
    press(form, "OK");

    // Two boxes for each reply and no further one: two replies make four.
    QCOMPARE(answers.answered(), 2 * replies.size());
    // The input box opens with the text that was refused, so it can be shortened rather than typed
    // again.
    QCOMPARE(prefilled.first(), typed.isEmpty() ? stored_title : typed);
    // Warnings stand at the even positions and input boxes at the odd ones, hence the step of two.
    for (int i = 0; i < answers.answered(); i += 2) {
        QCOMPARE(answers.texts().at(i), QStringLiteral("Length of title must be less than 100 characters."));
        QCOMPARE(answers.captions().at(i), QStringLiteral("Kinoshelf - Warning"));
        QCOMPARE(answers.titles().at(i), QStringLiteral("Kinoshelf - Update title"));
        QCOMPARE(answers.texts().at(i + 1), QStringLiteral("What is the new movie title :"));
    }
    // An unchanged row is expected with its stored type, whatever type was chosen in the form.
    const film expected = updated_title.isEmpty() ? stored : unlent(new_type, updated_title);
    QCOMPARE(program.stored(), QStringList {expected.text()});
}

void tst_title_update::from_the_result_list()
{
    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), dvd_lent_to("Aliens", "Paul"), unlent(kino::type_dvd, "Brazil")});

    program.trigger("action_modify");
    search_in_form(update_title, "alien");
    QWidget *result_form = visible_form(update_title);
    QVERIFY(result_form);
    QListView *list = result_list_of(result_form);
    QVERIFY(list);
    QCOMPARE(texts_of(list), (QStringList {"Alien", "Aliens"}));
    // Picked against the order of the list, so that the update form has to show Aliens before
    // Alien.
    select_in_list(list, {1, 0});
    press(result_form, "OK");

    QWidget *form = visible_form(update_title);
    QVERIFY(form);
    // Both forms carry the same window title, so finding one by title does not prove that the
    // second was opened; comparing the pointers does.
    QVERIFY(form != result_form);
    QStringList loaded;
    for (QLineEdit *field : fields_of(form))
        loaded.append(field->text());
    QCOMPARE(loaded, (QStringList {"Aliens", "Alien"}));
    // Changes Aliens, the lent film in the first row. Alien stays untouched, which is why a single
    // question is expected below.
    choose(choosers_of(form).at(0), kino::type_combo);
    modal_answers answers;
    answers.press(QMessageBox::Yes).reject();
    press(form, "OK");

    QCOMPARE(answers.texts(), QStringList {lent_question});
    // Paul had the DVD; after the change to a combo he is the borrower of both halves.
    QCOMPARE(program.stored(),
             (QStringList {unlent(kino::type_dvd, "Alien").text(),
                           combo_lent_to(kino::type_combo, "Aliens", "Paul", "Paul").text(),
                           unlent(kino::type_dvd, "Brazil").text()}));
    QVERIFY(!any_form_visible());
}

void tst_title_update::result_list_without_match()
{
    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien")});
    program.trigger("action_modify");
    modal_answers answers;
    // Queued before the search, since the warning comes while the search form is still being
    // handled.
    answers.press(QMessageBox::Ok);
    search_in_form(update_title, "zzz");

    QCOMPARE(answers.texts(), QStringList {"There is no result matching your pattern"});
    QCOMPARE(answers.captions(), QStringList {"Kinoshelf - Warning"});
    QCOMPARE(answers.titles(), QStringList {"Kinoshelf - Update title"});
    QVERIFY(!any_form_visible());
}

void tst_title_update::context_menu_after_cancelled_result_form()
{
    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_dvd, "Brazil")});
    program.trigger("action_modify");
    search_in_form(update_title, "Alien");
    QWidget *result_form = visible_form(update_title);
    QVERIFY(result_form);
    // Leaves a selection behind in the result list. The update form opened next from the context
    // menu must load Brazil alone and not take over Alien from the cancelled form.
    select_in_list(result_list_of(result_form), {0});
    press(result_form, "Cancel");
    QVERIFY(!any_form_visible());

    QWidget *form = open_update_form(program, {"Brazil"});
    QVERIFY(form);
    const QList<QLineEdit *> fields = fields_of(form);
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.first()->text(), QStringLiteral("Brazil"));
    press(form, "Cancel");
}

QTEST_MAIN(tst_title_update)
#include "tst_title_update.moc"

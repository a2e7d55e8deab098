/*
 * Drives lending by search through the real widgets: each test builds a lending_scene with its own
 * titles, triggers action_lent, types into the form's line edit and clicks its first button. The
 * search form and the result list share one window title, so they are told apart by the widget
 * they contain, QLineEdit or QListView. Replies to modal prompts are queued in modal_answers
 * before the click that raises them, because a modal dialog holds up the test until it closes.
 * Results are checked in the stored loans or in the warning text.
 */
#include "lending_fixture.h"
#include "modal_answers.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {

const QString lend_title = QStringLiteral("Kinoshelf - Lent title");
const QString lent_to = QStringLiteral("Lent to");

} // namespace

// Lending from the search form and its list of matching titles (Ctrl+L).
class tst_lend_search : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void result_list_lends_the_chosen_titles();
    void search_form_warnings_data();
    void search_form_warnings();
    void cancelled_result_form_leaves_the_context_menu_alone();
};

void tst_lend_search::initTestCase()
{
    // Native dialogs lie outside Qt's widget tree, where a test cannot find or answer them.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_lend_search::result_list_lends_the_chosen_titles()
{
    lending_scene scene({{kino::type_dvd, "Alien"},
                         {kino::type_dvd, "Aliens", "Anna"},
                         {kino::type_dvd, "Brazil"},
                         {kino::type_bluray, "Salie"}},
                        keeping_off);
    scene.trigger("action_lent");
    auto *field = visible_form_widget<QLineEdit>(lend_title);
    QVERIFY(field);
    // Upper case and mid-word on purpose: "LIE" has to match "Alien" at index 1 and "Salie" at
    // index 2, so neither a case-sensitive nor a prefix search would pass.
    QTest::keyClicks(field, "LIE");
    field->window()->findChildren<QPushButton *>().first()->click();

    auto *list = visible_form_widget<QListView>(lend_title);
    QVERIFY(list);
    QVERIFY(!visible_form_widget<QLineEdit>(lend_title)); // the search form has closed
    const QAbstractItemModel *model = list->model();
    QStringList listed;
    for (int r = 0; r < model->rowCount(); ++r)
        listed.append(model->index(r, 0).data().toString());
    QCOMPARE(listed, (QStringList {"Alien", "Aliens", "Salie"})); // lent titles too
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Select adds to the selection without clearing it, so rows 0 and 2 end up chosen together.
    // Row 1, "Aliens", is left out to show that Anna's loan survives.
    list->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select);
    // Whatever the main list shows selected does not count on this path.
    scene.select_titles({"Brazil"});
    QWidget *form = list->window();
    modal_answers answers;
    answers.type_and_accept("Paul");
    form->findChildren<QPushButton *>().first()->click();
    QVERIFY(answers.finished());

    QVERIFY(!form->isVisible());
    // The DVD and Blu-ray loans are stored separately: "Alien" fills the first flag and borrower,
    // "Salie" the second pair.
    QCOMPARE(scene.loan("Alien"), (stored_loan {1, 0, "Paul", QString()}));
    QCOMPARE(scene.loan("Salie"), (stored_loan {0, 1, QString(), "Paul"}));
    QCOMPARE(scene.loan("Aliens"), (stored_loan {1, 0, "Anna", QString()}));
    QCOMPARE(scene.loan("Brazil"), stored_loan {});
}

void tst_lend_search::search_form_warnings_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("warning");

    // With an empty fragment keyClicks sends no keys, so the form is submitted untouched.
    QTest::newRow("empty") << QString() << QString("Search pattern is not valid (empty)");
    QTest::newRow("no match") << QString("zz") << QString("There is no title matching your request");
}

void tst_lend_search::search_form_warnings()
{
    QFETCH(QString, fragment);
    QFETCH(QString, warning);

    lending_scene scene({{kino::type_dvd, "Alien"}}, keeping_off);
    scene.trigger("action_lent");
    auto *field = visible_form_widget<QLineEdit>(lend_title);
    QVERIFY(field);
    QTest::keyClicks(field, fragment);
    modal_answers answers;
    answers.accept();
    field->window()->findChildren<QPushButton *>().first()->click();
    QVERIFY(answers.finished());

    QCOMPARE(answers.last_text(), warning);
    QCOMPARE(answers.titles().last(), QString("Kinoshelf - Warning"));
    QVERIFY(!visible_form_widget<QListView>(lend_title));
}

void tst_lend_search::cancelled_result_form_leaves_the_context_menu_alone()
{
    lending_scene scene({{kino::type_dvd, "Alien"}, {kino::type_dvd, "Brazil"}}, keeping_off);
    scene.trigger("action_lent");
    auto *field = visible_form_widget<QLineEdit>(lend_title);
    QVERIFY(field);
    QTest::keyClicks(field, "Alien");
    field->window()->findChildren<QPushButton *>().first()->click();
    auto *list = visible_form_widget<QListView>(lend_title);
    QVERIFY(list);
    // This choice must die with the form. If it outlived Cancel, the later context menu loan could
    // land on "Alien" instead of "Brazil".
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    list->window()->findChildren<QPushButton *>().last()->click(); // Cancel

    modal_answers answers;
    answers.type_and_accept("Paul");
    scene.select_titles({"Brazil"});
    scene.choose_in_context_menu(lent_to);
    QVERIFY(answers.finished());

    QCOMPARE(scene.loan("Brazil").dvd_borrower, QString("Paul"));
    QCOMPARE(scene.loan("Alien"), stored_loan {});
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(tst_lend_search)
#include "tst_lend_search.moc"

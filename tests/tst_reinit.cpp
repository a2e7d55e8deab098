// Emptying the catalogue from the Database menu of the real main window.

#include "catalogue_fixture.h"
#include "common/constants.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QAction>
#include <QTest>

#include <memory>

namespace {

// Both questions are compared with the boxes character for character, including the blank before
// the line break, so a change of wording in the window has to be made here too.
const QString first_question = QStringLiteral("Do you want to reinit database ? \n (You loose all datas)");
const QString second_question = QStringLiteral("There is some lent titles !!\n Do you want to reinitialise anyway ?");

// Stands for closing the box instead of pressing one of its buttons.
constexpr int close_box = 0;

// Only the Blu-ray of the combo is lent, so one disc out is enough to bring the second question.
// The titles must match stored_catalogue, in the same order.
QVector<fixture_title> catalogue(bool with_loan)
{
    return {
        {QStringLiteral("Alien"), kino::type_dvd, {}},
        {QStringLiteral("Heat"), kino::type_combo,
         with_loan ? QVector<QPair<QString, QString>> {{kino::type_bluray, "Paul"}}
                   : QVector<QPair<QString, QString>> {}},
    };
}

const QStringList stored_catalogue {QStringLiteral("Alien"), QStringLiteral("Heat")};

// The titles the list shows, read from the rows it has not hidden.
QStringList listed_titles(MainWindow &window)
{
    return listed_column(window, title_model::title_column);
}

// Queues the answers in the order in which the boxes will open. QMessageBox::NoButton is 0, so
// close_box cannot be mistaken for a real button. For {Yes} the queue is Yes, then the spare No; a
// surplus box would add its text to texts() and fail the comparison.
void answer(modal_answers &answers, const QList<int> &buttons)
{
    for (int button : buttons) {
        if (button == close_box)
            answers.then([](QDialog *box) { box->reject(); });
        else
            answers.press(static_cast<QMessageBox::StandardButton>(button));
    }
    // Catches any further box; the tests count the answered ones.
    answers.press(QMessageBox::No);
}

} // namespace

// Each test fills the database file, opens a window on it, queues the answers and only then
// triggers the action. The window lives in an inner block, so it is gone before the file is read
// back.
class tst_reinit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void questions_decide_data();
    void questions_decide();
    void borrower_names_stay();
    void uncounted_statistics_ask_once();

private:
    void trigger_reinitialise(MainWindow &window);

    std::unique_ptr<test_folder> m_folder;
};

// Qt Test calls this before each test function and each data row, so no case starts from a
// catalogue that another has emptied.
void tst_reinit::init()
{
    m_folder = std::make_unique<test_folder>();
}

void tst_reinit::cleanup()
{
    m_folder.reset();
}

void tst_reinit::trigger_reinitialise(MainWindow &window)
{
    // The action is found by its object name, which must therefore stay the same in the window.
    auto *action = window.findChild<QAction *>(QStringLiteral("action_reinitialise"));
    QVERIFY(action);
    // The boxes open and are answered inside this call, so the answers must be queued before it
    // and the callers can check the outcome straight after it.
    action->trigger();
}

void tst_reinit::questions_decide_data()
{
    QTest::addColumn<bool>("with_loan");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("emptied");

    const QStringList one {first_question};
    const QStringList two {first_question, second_question};
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("no at the first question") << false << QList<int> {no} << one << false;
    QTest::newRow("first question closed") << false << QList<int> {close_box} << one << false;
    // The loan plays no part until the first question has been answered with Yes.
    QTest::newRow("lent title, no at the first question") << true << QList<int> {no} << one << false;
    QTest::newRow("nothing lent, yes") << false << QList<int> {yes} << one << true;
    QTest::newRow("lent title, no at the second question") << true << QList<int> {yes, no} << two << false;
    QTest::newRow("lent title, second question closed") << true << QList<int> {yes, close_box} << two << false;
    QTest::newRow("lent title, yes at both") << true << QList<int> {yes, yes} << two << true;
}

void tst_reinit::questions_decide()
{
    QFETCH(bool, with_loan);
    QFETCH(QList<int>, buttons);
    QFETCH(QStringList, questions);
    QFETCH(bool, emptied);

    fill_catalogue(m_folder->database_path(), catalogue(with_loan));
    {
        MainWindow window(kino::lang_en, kino::app_version);
        modal_answers answers;
        answer(answers, buttons);
        trigger_reinitialise(window);

        QCOMPARE(answers.texts(), questions);
        for (const QString &carrier_title : answers.titles())
            QCOMPARE(carrier_title, QStringLiteral("Kinoshelf - Reinitialisation"));
        // A refusal must also leave the modified mark unset, not just keep the titles.
        QCOMPARE(window.is_database_modified(), emptied);
        QCOMPARE(listed_titles(window), emptied ? QStringList() : stored_catalogue);
    }
    QCOMPARE(stored_titles(m_folder->database_path()), emptied ? QStringList() : stored_catalogue);
}

void tst_reinit::borrower_names_stay()
{
    const QStringList names {QStringLiteral("Anne"), QStringLiteral("Paul")};
    fill_catalogue(m_folder->database_path(), catalogue(true), names);
    {
        MainWindow window(kino::lang_en, kino::app_version);
        modal_answers answers;
        // Exactly two answers and no spare, so finished() also tells that both boxes came.
        answers.press(QMessageBox::Yes).press(QMessageBox::Yes);
        trigger_reinitialise(window);
        QVERIFY(answers.finished());
    }
    QCOMPARE(stored_titles(m_folder->database_path()), QStringList());
    QCOMPARE(stored_borrower_names(m_folder->database_path()), names);
}

void tst_reinit::uncounted_statistics_ask_once()
{
    // An empty lent count (never counted) brings no second question, even
    // with a lent title.
    fill_catalogue(m_folder->database_path(), catalogue(true));
    {
        MainWindow window(kino::lang_en, kino::app_version);
        // Cleared once the window is built, in the statistics it uses itself. A second question
        // would get the spare No, and the titles would then still be in the file.
        window.database()->get_statistics()->lent.clear();
        modal_answers answers;
        answer(answers, {QMessageBox::Yes});
        trigger_reinitialise(window);
        QCOMPARE(answers.texts(), QStringList {first_question});
    }
    QCOMPARE(stored_titles(m_folder->database_path()), QStringList());
}

QTEST_MAIN(tst_reinit)
#include "tst_reinit.moc"

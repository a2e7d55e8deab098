// Another window of Kinoshelf, or another program, at work on the same
// catalogue while this one asks its questions and writes.

#include "lending_fixture.h"
#include "modal_answers.h"

#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QSqlError>

#include <functional>
#include <optional>

namespace {

// %1 takes the title. The whole text is compared, so the wording has to follow the program's.
const QString gone_text
    = QStringLiteral("No longer in the catalogue, so left out:\n%1\nAnother window of Kinoshelf or another program has "
                     "removed or renamed it since the list was shown. The list now shows the catalogue as it is.");

// One statement through a connection of its own that does not wait for a
// lock: true when it was written.
bool write_elsewhere(const QString &path, const QString &statement, const QVariantList &values = {})
{
    // A named connection of its own leaves the program's connection alone, and SQLite treats the
    // two as separate users of the file.
    const QString name = QStringLiteral("other_writer");
    bool written = false;
    {
        // The handle and the query have to be gone before removeDatabase(), or Qt warns that the
        // connection is still in use; hence the inner block.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        // With a timeout of 0 a locked file fails at once instead of being retried. The result
        // therefore tells whether somebody held a lock at that very moment.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (database.open()) {
            QSqlQuery query(database);
            query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            // No transaction is opened here, so SQLite commits the statement by itself and the
            // change is visible to others on return.
            written = query.exec();
            if (!written)
                qWarning("the other writer failed: %s", qPrintable(query.lastError().text()));
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}

// True means that the statement ran; a title that is not there also gives true, since deleting no
// row is not an error.
bool remove_elsewhere(const QString &path, const QString &title)
{
    return write_elsewhere(path, QStringLiteral("DELETE FROM films WHERE title = ?;"), {title});
}

// Another reader in the middle of a transaction: while it lives, the program
// can read and prepare its changes, but no change of it can be committed.
class reader_in_transaction
{
public:
    // A failure is not reported here but kept in m_reading, so the test has to check reading()
    // before relying on the lock.
    explicit reader_in_transaction(const QString &path)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        // The transaction alone takes no lock yet: SQLite begins it deferred, until the first
        // statement that reads.
        m_reading = database.open() && database.transaction();
        QSqlQuery query(database);
        // Fetching the row makes the connection take its read lock. The query ends with the
        // constructor, but the open transaction keeps the lock.
        m_reading = m_reading && query.exec(QStringLiteral("SELECT count(*) FROM films;")) && query.next();
    }
    ~reader_in_transaction()
    {
        {
            // Fetched by name with false, so a closed connection is not opened again just to be
            // ended. The rollback lets the waiting writers go on.
            QSqlDatabase database = QSqlDatabase::database(name, false);
            database.rollback();
            database.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // A copy would end the same named connection a second time.
    reader_in_transaction(const reader_in_transaction &) = delete;
    reader_in_transaction &operator=(const reader_in_transaction &) = delete;

    bool reading() const { return m_reading; }

private:
    // One fixed name means that two of these objects must not live at the same time.
    static inline const QString name = QStringLiteral("other_reader");
    bool m_reading = false;
};

// The button of a visible form, by its text.
QPushButton *form_button(const QString &form_title, const QString &text)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // The title has to match exactly. Dialogs are passed over because a box may carry the same
        // title as the form.
        if (!w->isVisible() || w->windowTitle() != form_title || w->inherits("QDialog"))
            continue;
        const auto buttons = w->findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            if (button->text() == text)
                return button;
        }
    }
    // Null if no form with this title shows such a button, so the caller has to check.
    return nullptr;
}

// The actions a user starts from the list's context menu on one title.
enum class action { lend, give_back, remove, update };

// Starts the action on the title; the boxes it brings are answered by
// `answers`, which the row has filled.
void start(lending_scene &scene, action what, const QString &title)
{
    // The context menu works on the selection, so the title is selected first.
    scene.select_titles({title});
    switch (what) {
    case action::lend:
        scene.choose_in_context_menu(QStringLiteral("Lent to"));
        break;
    case action::give_back:
        scene.choose_in_context_menu(QStringLiteral("Back"));
        break;
    case action::remove:
        scene.choose_in_context_menu(QStringLiteral("Remove"));
        break;
    // Updating goes through a form: the type is changed to Blu-ray and OK pressed, and the boxes
    // of the action follow from that click. If the form or its button is missing, nothing is
    // pressed and the checks in the test fail.
    case action::update: {
        scene.choose_in_context_menu(QStringLiteral("Modify"));
        auto *chooser = visible_form_widget<QComboBox>(QStringLiteral("Kinoshelf - Update title"));
        QPushButton *ok = form_button(QStringLiteral("Kinoshelf - Update title"), QStringLiteral("OK"));
        if (chooser && ok) {
            chooser->setCurrentText(kino::type_bluray);
            ok->click();
        }
        break;
    }
    }
}

// What the title holds once the action has been written.
stored_loan after(action what)
{
    // The first number and name belong to the DVD, the second ones to the Blu-ray.
    switch (what) {
    case action::lend:
        return {1, 0, QStringLiteral("Paul"), QString()};
    case action::give_back: // both discs of the combo
        return {0, 0, QString(), QString()};
    // This is what the scene reports for a title that is not in the catalogue, so it differs from
    // a title that is there but not lent.
    case action::remove:
        return {-1, -1, QStringLiteral("<no such title>"), QString()};
    // The loan follows the new type: a DVD lent to Anna, {1, 0, "Anna", ""}, becomes a Blu-ray
    // lent to Anna.
    case action::update:
        return {0, 1, QString(), QStringLiteral("Anna")};
    }
    return {};
}

} // namespace

// Lets QtTest carry the enum in a data column. The macro has to stand outside any namespace, so it
// comes after the unnamed one.
Q_DECLARE_METATYPE(action)

class tst_other_writers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void borrower_name_goes_with_its_loan_data();
    void borrower_name_goes_with_its_loan();
    void question_box_holds_no_lock_data();
    void question_box_holds_no_lock();
    void title_gone_elsewhere_data();
    void title_gone_elsewhere();
};

void tst_other_writers::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// remembered is the stored list of borrower names afterwards. It may gain a name only together
// with a written loan.
void tst_other_writers::borrower_name_goes_with_its_loan_data()
{
    QTest::addColumn<bool>("other_reader");
    QTest::addColumn<bool>("title_chosen");
    QTest::addColumn<stored_loan>("loan");
    QTest::addColumn<QStringList>("remembered");
    QTest::addColumn<int>("boxes");

    // The name is typed as "claire" and stored as "Claire", both in the loan and in the list.
    QTest::newRow("loan written") << false << true << stored_loan {1, 0, "Claire", QString()}
                                  << QStringList {"Anna", "Claire"} << 1;
    // The commit waits for the reader, then fails and is said.
    QTest::newRow("loan rolled back") << true << true << stored_loan {} << QStringList {"Anna"} << 2;
    // With no title to lend, the loan stays empty and the list keeps just "Anna".
    QTest::newRow("no title chosen") << false << false << stored_loan {} << QStringList {"Anna"} << 1;
}

void tst_other_writers::borrower_name_goes_with_its_loan()
{
    QFETCH(bool, other_reader);
    QFETCH(bool, title_chosen);
    QFETCH(stored_loan, loan);
    QFETCH(QStringList, remembered);
    QFETCH(int, boxes);

    lending_scene scene({{kino::type_dvd, "Alien"}}, keeping_on, {"Anna"});
    // Optional, so that the reader exists only in the row that needs it and can be ended before
    // the function does.
    std::optional<reader_in_transaction> reader;
    if (other_reader) {
        // The lock has to be in place before the action starts, or the loan would be committed.
        reader.emplace(scene.folder().database_path());
        QVERIFY(reader->reading());
    }
    modal_answers answers;
    answers.type_and_accept(QStringLiteral("claire"));
    // Comes after the expected answers, so that it deals with whatever appears beyond them.
    catch_unexpected_boxes(answers);
    if (title_chosen)
        scene.select_titles({"Alien"});
    else
        scene.select_cells({{0, 0}, {0, 2}});
    scene.choose_in_context_menu(QStringLiteral("Lent to"));
    // The reader ends here, before the catalogue is checked.
    reader.reset();

    QCOMPARE(answers.answered(), boxes);
    if (other_reader)
        QVERIFY2(answers.last_text().startsWith(QStringLiteral("Database cannot be modified.")),
                 qPrintable(answers.last_text()));
    QCOMPARE(scene.loan("Alien"), loan);
    QCOMPARE(scene.stored_borrowers(), remembered);
}

// answers_before holds what is typed into earlier boxes, so that the last box is the one kept
// waiting while the other program writes.
void tst_other_writers::question_box_holds_no_lock_data()
{
    QTest::addColumn<action>("what");
    QTest::addColumn<title_row>("title");
    QTest::addColumn<QStringList>("answers_before"); // typed into the boxes before the one that waits

    QTest::newRow("deleting a lent title")
        << action::remove << title_row {kino::type_dvd, "Alien", "Anna"} << QStringList();
    QTest::newRow("updating a lent title")
        << action::update << title_row {kino::type_dvd, "Alien", "Anna"} << QStringList();
    // Lending asks for the name first and then, as the title is already lent, for a confirmation;
    // the second box is the one that waits.
    QTest::newRow("lending a lent title")
        << action::lend << title_row {kino::type_dvd, "Alien", "Anna"} << QStringList {"Paul"};
    // A combo holds two discs, so here the box is a choice of what comes back and not a yes/no
    // question.
    QTest::newRow("giving back a combo") << action::give_back << title_row {kino::type_combo, "Alien", "Anna", "Anna"}
                                         << QStringList();
}

// While the last box of the action waits, another program writes to the
// file without waiting; then the box is answered and the action is written.
void tst_other_writers::question_box_holds_no_lock()
{
    QFETCH(action, what);
    QFETCH(title_row, title);
    QFETCH(QStringList, answers_before);

    // "Brazil" is there for the other program to change, so its write does not touch the title of
    // the action.
    lending_scene scene({title, {kino::type_dvd, "Brazil"}}, keeping_off);
    const QString path = scene.folder().database_path();
    modal_answers answers;
    for (const QString &typed : answers_before)
        answers.type_and_accept(typed);
    // Stays false if the box never opens, so the test cannot pass without the write having been
    // tried.
    bool written_meanwhile = false;
    // Runs while the box is open. Had the program begun a write before asking, this write would
    // fail at once and return false.
    answers.then([&](QDialog *box) {
        written_meanwhile = write_elsewhere(path,
                                            QStringLiteral("UPDATE films SET title = 'Brazil (1985)' WHERE "
                                                           "title = 'Brazil';"));
        // A message box is confirmed with Yes. The other kind is the input dialog of the combo,
        // where the combo type gives back both discs.
        if (auto *question = qobject_cast<QMessageBox *>(box)) {
            question->button(QMessageBox::Yes)->click();
        } else {
            qobject_cast<QInputDialog *>(box)->setTextValue(kino::type_combo);
            box->accept();
        }
    });
    catch_unexpected_boxes(answers);
    start(scene, what, "Alien");

    QCOMPARE(answers.answered(), answers_before.size() + 1);
    QVERIFY(written_meanwhile);
    // An empty loan proves that the renamed title exists, since a missing one would be reported
    // with -1.
    QCOMPARE(scene.loan("Brazil (1985)"), stored_loan {});
    // The action was written as well, so neither writer undid the other's change.
    QCOMPARE(scene.loan("Alien"), after(what));
}

// while_asked needs a title that brings a question, so these rows use the lent one.
void tst_other_writers::title_gone_elsewhere_data()
{
    QTest::addColumn<action>("what");
    QTest::addColumn<title_row>("title");
    QTest::addColumn<bool>("while_asked"); // by the answer to the last question, else before the action

    const title_row lent {kino::type_dvd, "Alien", "Anna"};
    const title_row unlent {kino::type_dvd, "Alien"};
    // An unlent title brings no confirmation, so the name is the one thing asked before the
    // warning.
    QTest::newRow("lent, removed before") << action::lend << unlent << false;
    QTest::newRow("lent, removed while asked") << action::lend << lent << true;
    QTest::newRow("given back, removed before") << action::give_back << lent << false;
    QTest::newRow("deleted, removed while asked") << action::remove << lent << true;
    QTest::newRow("updated, removed before") << action::update << unlent << false;
    QTest::newRow("updated, removed while asked") << action::update << lent << true;
}

// The list still shows a title that another window removed: the action
// says so, writes nothing else, remembers no name, and shows the list again.
void tst_other_writers::title_gone_elsewhere()
{
    QFETCH(action, what);
    QFETCH(title_row, title);
    QFETCH(bool, while_asked);

    // "Brazil", lent to Bruno, is a bystander whose loan must come through unchanged.
    lending_scene scene({title, {kino::type_dvd, "Brazil", "Bruno"}}, keeping_on, {"Anna"});
    const QString path = scene.folder().database_path();
    // The title has to be in the list before it is removed elsewhere, otherwise there would be
    // nothing outdated to act on.
    QVERIFY(scene.row_of("Alien") >= 0);
    if (!while_asked)
        QVERIFY(remove_elsewhere(path, "Alien"));

    modal_answers answers;
    if (what == action::lend)
        answers.type_and_accept(QStringLiteral("Paul"));
    if (while_asked) {
        // The title is removed first and the question confirmed afterwards, so the program goes on
        // with a title that has just disappeared.
        answers.then([&](QDialog *question) {
            QVERIFY(remove_elsewhere(path, "Alien"));
            qobject_cast<QMessageBox *>(question)->button(QMessageBox::Yes)->click();
        });
    }
    answers.accept(); // the warning
    catch_unexpected_boxes(answers);
    // Taken just before the action, so that refreshes made while the scene was set up do not
    // count.
    const int refreshes = scene.refreshes();
    start(scene, what, "Alien");

    QCOMPARE(answers.texts().last(), gone_text.arg("Alien"));
    QCOMPARE(answers.titles().last(), QStringLiteral("Kinoshelf - Warning"));
    // Lending brings the name box and the warning, the other actions just the warning, and a
    // question adds one. Lent and removed while asked gives 2 + 1 = 3.
    QCOMPARE(answers.answered(), (what == action::lend ? 2 : 1) + (while_asked ? 1 : 0));
    // -1 means that the title has left the list, so the refresh really read the catalogue again.
    QCOMPARE(scene.row_of("Alien"), -1);
    QVERIFY(scene.refreshes() > refreshes);
    QCOMPARE(scene.loan("Brazil"), (stored_loan {1, 0, "Bruno", QString()}));
    // "Paul" was typed in the lending rows with name keeping on, but without a written loan he
    // must not be remembered.
    QCOMPARE(scene.stored_borrowers(), QStringList {"Anna"});
    QCOMPARE(read_database(path, QStringLiteral("PRAGMA integrity_check;")).value(0).value(0).toString(),
             QStringLiteral("ok"));
}

QTEST_MAIN(tst_other_writers)
#include "tst_other_writers.moc"

// Since when each disc is lent: every change that starts or ends a loan
// records it beside the titles, in the same transaction, and the lending
// cells of a lent title tell the date in their tooltip.

#include "lending_fixture.h"
#include "modal_answers.h"

#include "lending/core/loan_tooltip.h"
#include "store/loan_log.h"

#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QToolTip>
#include <QTranslator>

namespace {

// The search form and the list form of the "Lent" command are both looked up under this one title,
// so run_action tells them apart by the kind of widget it asks for: a line edit first, a list view
// afterwards.
const QString lend_form = QStringLiteral("Kinoshelf - Lent title");
const QString update_form = QStringLiteral("Kinoshelf - Update title");

// The date the loans of a catalogue are moved back to before an action:
// twelve days ago, in the morning.
QDateTime earlier_loan()
{
    // The fixed hour makes repeated calls on the same day give the same time, and date_name
    // depends on that when it compares the stored text for equality. The twelve days are also
    // written out in the expected texts as "(12 days ago)".
    return QDateTime(QDate::currentDate().addDays(-12), QTime(10, 30));
}

// A stored date as the test names it: "earlier" for the date loans were
// moved back to, "today" for one of today, the text itself otherwise.
QString date_name(const QString &stored)
{
    // An empty date means the loan is still open and stays empty. The other comparison takes in
    // the hour as well as the day, so a loan of twelve days ago at another time of day is not
    // called "earlier".
    if (stored.isEmpty() || stored == loan_log::stored_time(earlier_loan()))
        return stored.isEmpty() ? QString() : QStringLiteral("earlier");
    // Text that does not parse, or that lies on another day, is handed back unchanged, so a failed
    // comparison shows what the file really holds.
    const QDateTime time = QDateTime::fromString(stored, Qt::ISODate);
    return time.isValid() && time.date() == QDate::currentDate() ? QStringLiteral("today") : stored;
}

// Every loan row of the file, in the order written: "title disc borrower
// lent_on -> returned_on" with the dates named as above.
QStringList loan_rows(const QString &path)
{
    QStringList rows;
    // The expected lists depend on this order. Closing a loan updates its row in place, so a
    // closed loan still comes before the loan that replaced it.
    const auto stored = read_database(
        path, QStringLiteral("SELECT title,disc,borrower,lent_on,returned_on FROM kinoshelf_loans ORDER BY rowid;"));
    // An open loan ends in "-> " with nothing behind it, as in "Alien DVD Paul today -> "; the
    // trailing blank belongs to the expected text. The arguments go into one arg() call, so a
    // percent sign in a title is not taken for a later placeholder.
    for (const QVariantList &r : stored)
        rows.append(QStringLiteral("%1 %2 %3 %4 -> %5")
                        .arg(r[0].toString(), r[1].toString(), r[2].toString(), date_name(r[3].toString()),
                             date_name(r[4].toString())));
    return rows;
}

bool has_loans_table(const QString &path)
{
    // The schema is asked instead of the table, because a query on a table that is not there would
    // be an error and not an answer.
    return !read_database(path, QStringLiteral("SELECT name FROM sqlite_master WHERE name IS 'kinoshelf_loans';"))
                .isEmpty();
}

// The texts a lent row's LENT and BORROWER cells give on hovering and to
// screen readers; they must agree.
QString tooltip_of(lending_scene &scene, const QString &title)
{
    const title_model *model = scene.window().list_model();
    const int row = scene.row_of(title);
    // Actions that remove the title expect exactly this text, so a title gone from the list is a
    // result that can be compared.
    if (row < 0)
        return QStringLiteral("<not listed>");
    // Four texts are gathered, the hover text and the screen reader text of each of the two
    // columns.
    QStringList texts;
    for (int column : {int(title_model::lent_column), int(title_model::borrower_column)}) {
        const QModelIndex cell = model->index(row, column);
        texts << cell.data(Qt::ToolTipRole).toString() << cell.data(Qt::AccessibleDescriptionRole).toString();
    }
    // Equal texts shrink to one. Differing ones stay, LENT before BORROWER, joined by " | ";
    // loans_table_of_another_shape expects such a pair when the BORROWER cell adds what else the
    // borrower has.
    texts.removeDuplicates();
    return texts.join(QStringLiteral(" | "));
}

// A date as a reader expects it: "1 December 2026", "1er décembre 2026".
QString long_date(const QDate &date, QLocale::Language language)
{
    const QString text = QLocale(language).toString(date, QStringLiteral("d MMMM yyyy"));
    // Dropping one character is enough because the day is exactly 1: "1 octobre 2026" becomes "1er
    // octobre 2026". Days such as 11 keep their plain number.
    return language == QLocale::French && date.day() == 1 ? QStringLiteral("1er") + text.mid(1) : text;
}

// How long ago a loan of that date began, as the LENT and BORROWER cells say.
QString age_of(const QDate &lent_on, const QString &language)
{
    // The count goes by calendar days, not by hours, and is positive for a date in the past.
    const qint64 days = lent_on.daysTo(QDate::currentDate());
    const bool fr = language == kino::lang_fr;
    // A date still to come gives a negative count and reads as today, the same rule that the
    // "clock put back" row of loan_line expects. The tests with fixed dates in 2026 need it when
    // they run before those dates.
    if (days <= 0)
        return fr ? QStringLiteral("aujourd'hui") : QStringLiteral("today");
    if (days == 1)
        return fr ? QStringLiteral("il y a 1 jour") : QStringLiteral("1 day ago");
    return (fr ? QStringLiteral("il y a %1 jours") : QStringLiteral("%1 days ago")).arg(days);
}

// The text a cell gives on hovering, checked against what it gives to
// screen readers; "<differ>" when they do not agree.
QString cell_description(lending_scene &scene, const QString &title, int column)
{
    const QModelIndex cell = scene.window().list_model()->index(scene.row_of(title), column);
    const QVariant tooltip = cell.data(Qt::ToolTipRole);
    // The two roles are compared as variants, so a role that gives nothing also differs from one
    // that gives a text.
    if (tooltip != cell.data(Qt::AccessibleDescriptionRole))
        return QStringLiteral("<differ>");
    // A null value gets a visible name, so the expected columns can state that a cell has no
    // tooltip at all.
    return tooltip.isNull() ? QStringLiteral("<nothing>") : tooltip.toString();
}

// A loan written straight into the file's loans: "disc|borrower|lent_on|returned_on".
void add_loan(const QString &path, const QString &title, const QString &loan)
{
    // Empty parts are kept by the split. "DVD|Anne|2026-12-02T10:00:00|" gives a fourth part that
    // is empty, and an empty returned_on is what marks an open loan.
    const QStringList parts = loan.split(QLatin1Char('|'));
    // The film's Id and title are copied from its own row, so a title that is not in films inserts
    // nothing. The table name goes in through arg() because SQL cannot bind a name; the title is
    // bound last because its placeholder stands last, in the WHERE clause.
    read_database(path,
                  QStringLiteral("INSERT INTO %1 (film_id,title,disc,borrower,lent_on,returned_on) "
                                 "SELECT Id,title,?,?,?,? FROM films WHERE title IS ?;")
                      .arg(loan_log::table),
                  {parts.value(0), parts.value(1), parts.value(2), parts.value(3), title});
}

// The ways of changing a loan that the test tables can ask for in their "what" column. run_action
// needs a case for each value; without one it falls through to its final return and reports false.
enum class action {
    lend_by_menu,
    lend_by_search,
    lend_by_list,
    lend_combo,
    lend_to_another,
    return_dvd_of_combo,
    update_to_bluray,
    update_combo_to_dvd,
    delete_title,
    reinitialise
};

// The button is found by its exact text among all the buttons below the form, at any depth. The
// result is null when none reads "OK".
QPushButton *ok_of(QWidget *form)
{
    for (QPushButton *button : form->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("OK"))
            return button;
    }
    return nullptr;
}

// Does the action on `title` the way the user does, answering its boxes;
// false when a box or form did not come as expected.
bool run_action(lending_scene &scene, action what, const QString &title, modal_answers &answers)
{
    // In each case the answers are queued before the step that brings up the boxes, because that
    // step does not return while a modal box is open. Success here means that the forms were
    // found, not that the change was accepted; the callers check the boxes and the file
    // themselves.
    switch (what) {
    case action::lend_by_menu:
        answers.type_and_accept("Paul");
        catch_unexpected_boxes(answers);
        scene.select_titles({title});
        scene.choose_in_context_menu(QStringLiteral("Lent to"));
        return true;
    case action::lend_by_search: {
        scene.trigger("action_lent");
        auto *field = visible_form_widget<QLineEdit>(lend_form);
        // Returning false makes the caller's QVERIFY fail at once, where going on would use a null
        // widget.
        if (!field)
            return false;
        QTest::keyClicks(field, title);
        // OK on the search form leads on to the list of titles found, which is looked up next
        // under the same window title.
        ok_of(field->window())->click();
        auto *list = visible_form_widget<QListView>(lend_form);
        if (!list)
            return false;
        // The first row is taken without looking at its text, so the typed title must be the first
        // one the search finds. The tables using this case have a catalogue of one title.
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
        answers.type_and_accept("Paul");
        catch_unexpected_boxes(answers);
        ok_of(list->window())->click();
        return true;
    }
    case action::lend_by_list:
        scene.select_titles({title});
        scene.choose_in_context_menu(QStringLiteral("Add to lent list"));
        // Adding to the lent list asks nothing. The borrower is asked for when the list itself is
        // lent, so the name is queued between the two steps.
        answers.type_and_accept("Paul");
        catch_unexpected_boxes(answers);
        scene.trigger("action_lent_list");
        return true;
    case action::lend_combo:
        // Two boxes come here, the borrower's name and then which disc of the combo is lent.
        // Answering with the combo type lends both discs, which gives two loan rows.
        answers.type_and_accept("Paul").choose_and_accept(kino::type_combo);
        catch_unexpected_boxes(answers);
        scene.select_titles({title});
        scene.choose_in_context_menu(QStringLiteral("Lent to"));
        return true;
    case action::lend_to_another:
        // The Yes answers the question raised because the title is already lent to somebody else.
        // Without it the box would be left to catch_unexpected_boxes.
        answers.type_and_accept("Paul").press(QMessageBox::Yes);
        catch_unexpected_boxes(answers);
        scene.select_titles({title});
        scene.choose_in_context_menu(QStringLiteral("Lent to"));
        return true;
    case action::return_dvd_of_combo:
        // With both discs out, the return asks which one came back. A single DVD is returned
        // without a question, as history_after_lend_return_lend_again checks.
        answers.choose_and_accept(kino::type_dvd);
        catch_unexpected_boxes(answers);
        scene.select_titles({title});
        scene.choose_in_context_menu(QStringLiteral("Back"));
        return true;
    case action::update_to_bluray:
    // Both updates go through the same form and differ in the type chosen there.
    case action::update_combo_to_dvd: {
        scene.select_titles({title});
        scene.choose_in_context_menu(QStringLiteral("Modify"));
        QComboBox *chooser = visible_form_widget<QComboBox>(update_form);
        if (!chooser)
            return false;
        chooser->setCurrentIndex(
            chooser->findText(what == action::update_to_bluray ? kino::type_bluray : kino::type_dvd));
        // The question comes after OK on the form, so its answer is queued just before the click.
        answers.press(QMessageBox::Yes);
        catch_unexpected_boxes(answers);
        ok_of(chooser->window())->click();
        return true;
    }
    case action::delete_title:
        answers.press(QMessageBox::Yes);
        catch_unexpected_boxes(answers);
        scene.select_titles({title});
        scene.choose_in_context_menu(QStringLiteral("Remove"));
        return true;
    case action::reinitialise:
        // Reinitialising asks twice. It concerns the whole catalogue, so the title is not used and
        // a caller may pass an empty one.
        answers.press(QMessageBox::Yes).press(QMessageBox::Yes);
        catch_unexpected_boxes(answers);
        scene.trigger("action_reinitialise");
        return true;
    }
    // Reached when the value is none of the cases above.
    return false;
}

// Installs the program's French texts for the life of the object.
class french_texts
{
public:
    french_texts()
    {
        // A constructor cannot fail a test, so the result is kept and callers check it through
        // loaded(). The path is joined from string literals at compile time, and the .qm file must
        // have been built there before the test runs.
        m_loaded = m_translator.load(QStringLiteral(KINO_BINARY_DIR "/lang/Kinoshelf_fr.qm"));
        QCoreApplication::installTranslator(&m_translator);
    }
    // The body runs before the members are destroyed, so the translator still exists while the
    // application lets go of it.
    ~french_texts() { QCoreApplication::removeTranslator(&m_translator); }
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

} // namespace

// QTest::addColumn and QFETCH carry values as variants and need the enum declared as a metatype.
// The macro specialises a Qt template and so has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(action)

class tst_loan_dates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the others. It then runs the private slots in the order
    // declared, each once for every row that the slot of the same name ending in _data has added.
    void initTestCase();

    void each_change_records_its_loans_data();
    void each_change_records_its_loans();
    void tooltip_says_since_when_data();
    void tooltip_says_since_when();
    void loan_line_data();
    void loan_line();
    void history_tells_each_loan_data();
    void history_tells_each_loan();
    void history_after_lend_return_lend_again_data();
    void history_after_lend_return_lend_again();
    void new_file_has_no_loans_until_the_first();
    void lent_list_records_every_loan_data();
    void lent_list_records_every_loan();
    void refused_change_records_nothing_data();
    void refused_change_records_nothing();
    void loans_table_of_another_shape_data();
    void loans_table_of_another_shape();
};

void tst_loan_dates::initTestCase()
{
    // Dialogs of the platform are not Qt widgets, so the test could neither find nor answer them.
    // Qt's own are asked for instead.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_loan_dates::each_change_records_its_loans_data()
{
    QTest::addColumn<QList<title_row>>("catalogue");
    QTest::addColumn<action>("what");
    // How many boxes the action has to bring; a missing box fails the row as much as an extra one.
    QTest::addColumn<int>("boxes");
    // The whole loans table after the action, not just the rows that changed, so a stray record
    // fails the test too.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("tooltip");

    // The expected dates are worked out from the current day, as the program writes its loans with
    // the real clock.
    const QString earlier = long_date(earlier_loan().date(), QLocale::English);
    const QString today = long_date(QDate::currentDate(), QLocale::English);
    const QString lent_today = QStringLiteral("Lent to Paul on %1 (today)").arg(today);
    // Joined with + so that "%1" is still open for the borrower's name; the rows below fill it in
    // with arg().
    const QString lent_earlier_to = QStringLiteral("Lent to %1 on ") + earlier + QStringLiteral(" (12 days ago)");
    const title_row alien {kino::type_dvd, "Alien"};
    const title_row heat {kino::type_combo, "Heat"};
    // The two names behind the title are the borrowers of the DVD and of the Blu-ray, in that
    // order.
    const title_row heat_lent {kino::type_combo, "Heat", "Paul", "Paul"};

    QTest::newRow("lent to, from the list") << QList<title_row> {alien} << action::lend_by_menu << 1
                                            << QStringList {"Alien DVD Paul today -> "} << lent_today;
    QTest::newRow("lent, from the search form") << QList<title_row> {alien} << action::lend_by_search << 1
                                                << QStringList {"Alien DVD Paul today -> "} << lent_today;
    QTest::newRow("lent titles list") << QList<title_row> {alien} << action::lend_by_list << 1
                                      << QStringList {"Alien DVD Paul today -> "} << lent_today;
    // One row and one tooltip line per disc. The single arg() fills both places marked %1.
    QTest::newRow("both discs of a combo") << QList<title_row> {heat} << action::lend_combo << 2
                                           << QStringList {"Heat DVD Paul today -> ", "Heat BLURAY Paul today -> "}
                                           << QStringLiteral("DVD: %1\nBLURAY: %1").arg(lent_today);
    // Lending again first ends Anne's loan and then opens Paul's, so two rows remain and the
    // tooltip speaks of the open one alone.
    QTest::newRow("lent again to another borrower")
        << QList<title_row> {{kino::type_dvd, "Alien", "Anne"}} << action::lend_to_another << 2
        << QStringList {"Alien DVD Anne earlier -> today", "Alien DVD Paul today -> "} << lent_today;
    // Just the DVD's row is closed. The tooltip keeps the "BLURAY: " prefix because the title is
    // still a combo with one disc out.
    QTest::newRow("one disc of a combo back")
        << QList<title_row> {heat_lent} << action::return_dvd_of_combo << 1
        << QStringList {"Heat DVD Paul earlier -> today", "Heat BLURAY Paul earlier -> "}
        << QStringLiteral("BLURAY: ") + lent_earlier_to.arg("Paul");
    // The title was a Blu-ray all along: the loan moves with its date.
    QTest::newRow("update carries the borrower to the Blu-ray")
        << QList<title_row> {{kino::type_dvd, "Alien", "Paul"}} << action::update_to_bluray << 1
        << QStringList {"Alien BLURAY Paul earlier -> "} << lent_earlier_to.arg("Paul");
    // The DVD's loan goes on under its old date, while the loan of the disc that no longer exists
    // is closed today. The tooltip has no disc prefix any more, since the title is now a plain
    // DVD.
    QTest::newRow("update of a combo lent to two drops one")
        << QList<title_row> {{kino::type_combo, "Heat", "Paul", "Anne"}} << action::update_combo_to_dvd << 1
        << QStringList {"Heat DVD Paul earlier -> ", "Heat BLURAY Anne earlier -> today"}
        << lent_earlier_to.arg("Paul");
    // The loan outlives its title: it is closed and stays in the table, although the title is gone
    // from the list.
    QTest::newRow("lent title deleted") << QList<title_row> {{kino::type_dvd, "Alien", "Paul"}} << action::delete_title
                                        << 1 << QStringList {"Alien DVD Paul earlier -> today"}
                                        << QStringLiteral("<not listed>");
    // Three open loans from two titles are all closed in one action, the combo counting once for
    // each disc.
    QTest::newRow("reinitialise") << QList<title_row> {{kino::type_dvd, "Alien", "Paul"}, heat_lent}
                                  << action::reinitialise << 2
                                  << QStringList {"Alien DVD Paul earlier -> today", "Heat DVD Paul earlier -> today",
                                                  "Heat BLURAY Paul earlier -> today"}
                                  << QStringLiteral("<not listed>");
}

void tst_loan_dates::each_change_records_its_loans()
{
    QFETCH(QList<title_row>, catalogue);
    QFETCH(action, what);
    QFETCH(int, boxes);
    QFETCH(QStringList, rows);
    QFETCH(QString, tooltip);

    // Setting up the scene writes the loans with today's date, and the statement below moves them
    // back. With nothing lent there is no loans table yet, so that statement then changes nothing.
    lending_scene scene(catalogue, keeping_off);
    const QString path = scene.folder().database_path();
    // The catalogue's loans were made twelve days ago.
    read_database(path, QStringLiteral("UPDATE kinoshelf_loans SET lent_on=?;"),
                  {loan_log::stored_time(earlier_loan())});
    // The dates were changed in the file behind the window's back, so the window is told to read
    // again before the action starts.
    scene.window().refresh_after_change(0);

    modal_answers answers;
    QVERIFY(run_action(scene, what, catalogue.first().title, answers));
    QCOMPARE(answers.answered(), boxes);
    // A refused change is reported with "Database cannot be modified.", so a box with "cannot" in
    // it means that the action failed even if the number of boxes is right.
    QVERIFY2(answers.texts().filter(QStringLiteral("cannot")).isEmpty(), qPrintable(answers.texts().join('\n')));

    QCOMPARE(loan_rows(path), rows);
    // Read after the action without another refresh, so the action itself has to bring the window
    // up to date.
    QCOMPARE(tooltip_of(scene, catalogue.first().title), tooltip);
    QCOMPARE(read_database(path, QStringLiteral("PRAGMA integrity_check;")).value(0).value(0).toString(),
             QStringLiteral("ok"));
}

void tst_loan_dates::tooltip_says_since_when_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<title_row>("lent");
    QTest::addColumn<int>("days_ago"); // -1: lent before dates were kept
    QTest::addColumn<QString>("tooltip");

    const QDate twelve_days_ago = QDate::currentDate().addDays(-12);
    const QString en = long_date(twelve_days_ago, QLocale::English);
    const QString fr = long_date(twelve_days_ago, QLocale::French);
    // The plain DVD gives one line without a prefix; the combo has a different borrower on each
    // disc, so its lines cannot be mixed up unnoticed.
    const title_row dvd {kino::type_dvd, "Alien", "Paul"};
    const title_row combo {kino::type_combo, "Heat", "Paul", "Anne"};

    QTest::newRow("English, twelve days")
        << kino::lang_en << dvd << 12 << QStringLiteral("Lent to Paul on %1 (12 days ago)").arg(en);
    QTest::newRow("French, twelve days") << kino::lang_fr << dvd << 12
                                         << QStringLiteral("Prêté à Paul le %1 (il y a 12 jours)").arg(fr);
    QTest::newRow("English, yesterday") << kino::lang_en << dvd << 1
                                        << QStringLiteral("Lent to Paul on %1 (1 day ago)")
                                               .arg(long_date(QDate::currentDate().addDays(-1), QLocale::English));
    QTest::newRow("French, today")
        << kino::lang_fr << dvd << 0
        << QStringLiteral("Prêté à Paul le %1 (aujourd'hui)").arg(long_date(QDate::currentDate(), QLocale::French));
    QTest::newRow("English, date unknown")
        << kino::lang_en << dvd << -1 << QStringLiteral("Lent to Paul (date unknown)");
    QTest::newRow("French, date unknown")
        << kino::lang_fr << dvd << -1 << QStringLiteral("Prêté à Paul (date inconnue)");
    // Each disc gets a line of its own, the DVD first. The French row below also expects a blank
    // before the colon.
    QTest::newRow("English, combo with two borrowers")
        << kino::lang_en << combo << 12
        << QStringLiteral("DVD: Lent to Paul on %1 (12 days ago)\nBLURAY: Lent to Anne on %1 (12 days ago)").arg(en);
    QTest::newRow("French, combo, date unknown")
        << kino::lang_fr << combo << -1
        << QStringLiteral("DVD : Prêté à Paul (date inconnue)\nBLURAY : Prêté à Anne (date inconnue)");
}

void tst_loan_dates::tooltip_says_since_when()
{
    QFETCH(QString, language);
    QFETCH(title_row, lent);
    QFETCH(int, days_ago);
    QFETCH(QString, tooltip);

    // Installed before the window is built, so the window is made with the French texts. Being
    // declared before the scene, it is also destroyed after it.
    std::unique_ptr<french_texts> french;
    if (language == kino::lang_fr) {
        french = std::make_unique<french_texts>();
        QVERIFY(french->loaded());
    }
    // Brazil is not lent and serves further down as the title whose cells must stay silent.
    lending_scene scene({{kino::type_dvd, "Brazil"}, lent}, keeping_off, {}, false, language);
    const QString path = scene.folder().database_path();
    // Five past midnight shows that whole dates are counted: a loan of yesterday at 0:05 is well
    // over 24 hours old by noon and still reads "1 day ago". No refresh follows, so the tooltip
    // has to match the file as it is now.
    if (days_ago < 0)
        read_database(path, QStringLiteral("DROP TABLE kinoshelf_loans;")); // a file of an earlier version
    else
        read_database(path, QStringLiteral("UPDATE kinoshelf_loans SET lent_on=?;"),
                      {loan_log::stored_time(QDateTime(QDate::currentDate().addDays(-days_ago), QTime(0, 5)))});

    QCOMPARE(tooltip_of(scene, lent.title), tooltip);
    // Resting the mouse on the BORROWER cell shows it.
    QTableView *table = scene.window().title_table();
    // The cell has no usable place on the screen until the window is shown and laid out.
    scene.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window()));
    // visualRect gives viewport coordinates, which is why the event goes to the viewport and its
    // centre is mapped to the screen from there.
    const QRect cell = table->visualRect(table->model()->index(scene.row_of(lent.title), title_model::borrower_column));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), table->viewport()->mapToGlobal(cell.center()));
    // Sending the event directly replaces the wait for the system's hover delay, and it does not
    // depend on where the real pointer is.
    QApplication::sendEvent(table->viewport(), &hover);
    // Retried for a while, because the tip need not be up at the moment the event returns.
    QTRY_COMPARE(QToolTip::text(), tooltip);
    // The tip is global to the application; left open, it could be mistaken for that of the next
    // row.
    QToolTip::hideText();
    // A title not lent says nothing more.
    const title_model *model = scene.window().list_model();
    const int row = scene.row_of("Brazil");
    // All columns are asked, so the title cell must not invent a history for a title that was
    // never lent.
    for (int column = 0; column < title_model::column_count; ++column)
        QCOMPARE(model->index(row, column).data(Qt::ToolTipRole), QVariant());
    // Without a loans table there is no history either.
    if (days_ago < 0)
        QCOMPARE(model->index(scene.row_of(lent.title), title_model::title_column).data(Qt::ToolTipRole), QVariant());
    // Looking does not change the file.
    QCOMPARE(has_loans_table(path), days_ago >= 0);
}

void tst_loan_dates::loan_line_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDateTime>("lent_on");
    QTest::addColumn<QString>("line");

    // The dates can be fixed here because loan_line is given its "today", 15 December 2026: from 3
    // to 15 December makes 12 days.
    const QDateTime december_third(QDate(2026, 12, 3), QTime(18, 40));
    QTest::newRow("English") << kino::lang_en << december_third
                             << QStringLiteral("Lent to Paul on 3 December 2026 (12 days ago)");
    QTest::newRow("French") << kino::lang_fr << december_third
                            << QStringLiteral("Prêté à Paul le 3 décembre 2026 (il y a 12 jours)");
    // One minute before midnight on the day before is still a full "1 day ago", whatever the hour,
    // and the unit is in the singular.
    QTest::newRow("English, the day before") << kino::lang_en << QDateTime(QDate(2026, 12, 14), QTime(23, 59))
                                             << QStringLiteral("Lent to Paul on 14 December 2026 (1 day ago)");
    QTest::newRow("French, the day before") << kino::lang_fr << QDateTime(QDate(2026, 12, 14), QTime(23, 59))
                                            << QStringLiteral("Prêté à Paul le 14 décembre 2026 (il y a 1 jour)");
    // French writes the first of the month as an ordinal.
    QTest::newRow("French, the first") << kino::lang_fr << QDateTime(QDate(2026, 10, 1), QTime(9, 0))
                                       << QStringLiteral("Prêté à Paul le 1er octobre 2026 (il y a 75 jours)");
    // From 1 October to 15 December is 30 + 30 + 15 = 75 days. English leaves the first of the
    // month as a plain number.
    QTest::newRow("English, the first") << kino::lang_en << QDateTime(QDate(2026, 10, 1), QTime(9, 0))
                                        << QStringLiteral("Lent to Paul on 1 October 2026 (75 days ago)");
    // The eleventh begins with a 1 too but must not become an ordinal, so a check of the first
    // digit would fail here.
    QTest::newRow("French, the eleventh") << kino::lang_fr << QDateTime(QDate(2026, 12, 11), QTime(9, 0))
                                          << QStringLiteral("Prêté à Paul le 11 décembre 2026 (il y a 4 jours)");
    // The loan lies five days after the given today. A negative count must read as "today" and not
    // as "-5 days ago".
    QTest::newRow("clock put back") << kino::lang_en << QDateTime(QDate(2026, 12, 20), QTime(8, 0))
                                    << QStringLiteral("Lent to Paul on 20 December 2026 (today)");
}

void tst_loan_dates::loan_line()
{
    QFETCH(QString, language);
    QFETCH(QDateTime, lent_on);
    QFETCH(QString, line);

    std::unique_ptr<french_texts> french;
    if (language == kino::lang_fr) {
        french = std::make_unique<french_texts>();
        QVERIFY(french->loaded());
    }
    // The month names come from this locale and the words around them from the translator, so a
    // French line needs both.
    const QLocale locale = language == kino::lang_fr ? QLocale(QLocale::French) : QLocale(QLocale::English);
    // Called without a window or a file, so this test covers the wording and the counting of days
    // alone.
    QCOMPARE(loan_tooltip::loan_line("Paul", lent_on, QDate(2026, 12, 15), locale), line);
}

void tst_loan_dates::history_tells_each_loan_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("type");
    // Each entry is in the form add_loan takes: disc, borrower, date lent and date returned, the
    // last one empty while the loan is open.
    QTest::addColumn<QStringList>("loans"); // in the order written
    QTest::addColumn<QString>("tooltip");

    const QString en = kino::lang_en;
    const QString fr = kino::lang_fr;
    const QString dvd = kino::type_dvd;
    const QStringList october {"DVD|Paul|2026-10-03T10:00:00|2026-10-17T18:30:00"};
    QStringList seven;
    // The first arg() fills %1 with the plain month, the second fills both %2 with two digits.
    // Month 1 gives "DVD|B1|2026-01-10T10:00:00|2026-01-12T10:00:00".
    for (int month = 1; month <= 7; ++month)
        seven << QStringLiteral("DVD|B%1|2026-%2-10T10:00:00|2026-%2-12T10:00:00")
                     .arg(month)
                     .arg(month, 2, 10, QChar('0'));

    QTest::newRow("never lent") << en << dvd << QStringList() << "<nothing>";
    // Within one month the month and year are told once, at the end. A single loan takes the
    // singular "time".
    QTest::newRow("one month") << en << dvd << october << "Lent 1 time: to Paul from 3 to 17 October 2026";
    QTest::newRow("one month, French") << fr << dvd << october << "Prêté 1 fois : à Paul du 3 au 17 octobre 2026";
    // The loans are written oldest first and told newest first. When the months differ both are
    // named, but a shared year is still told once.
    QTest::newRow("across months, newest first")
        << en << dvd << (october + QStringList {"DVD|Anne|2026-10-30T10:00:00|2026-11-02T09:00:00"})
        << "Lent 2 times: to Anne from 30 October to 2 November 2026, to Paul from 3 to 17 October 2026";
    // When the years differ both ends carry their year. The ordinal has to appear at the start of
    // one loan and at the end of the other.
    QTest::newRow("across years, the first of the month, French")
        << fr << dvd
        << QStringList {"DVD|Anne|2025-12-30T10:00:00|2026-01-01T09:00:00",
                        "DVD|Paul|2026-11-01T10:00:00|2026-11-09T09:00:00"}
        << "Prêté 2 fois : à Paul du 1er au 9 novembre 2026, à Anne du 30 décembre 2025 au 1er janvier 2026";
    // A loan returned on the day it began is told with "on" and one date, an open one with "since"
    // and no end.
    QTest::newRow("one day, and out now")
        << en << dvd
        << QStringList {"DVD|Paul|2026-10-03T10:00:00|2026-10-03T21:00:00", "DVD|Anne|2026-12-02T10:00:00|"}
        << "Lent 2 times: to Anne since 2 December 2026, to Paul on 3 October 2026";
    QTest::newRow("out now, French") << fr << dvd << QStringList {"DVD|Anne|2026-12-01T10:00:00|"}
                                     << "Prêté 1 fois : à Anne depuis le 1er décembre 2026";
    // Both discs lent and returned together are one loan; a disc alone is named.
    QTest::newRow("combo, whole and one disc")
        << en << QString(kino::type_combo)
        << QStringList {"DVD|Paul|2026-10-03T10:00:00|2026-10-17T18:30:00",
                        "BLURAY|Paul|2026-10-03T10:00:00|2026-10-17T18:30:00", "BLURAY|Anne|2026-11-01T10:00:00|"}
        << "Lent 2 times: to Anne (BLURAY) since 1 November 2026, to Paul from 3 to 17 October 2026";
    // The five newest loans are named and the rest counted: seven loans leave 7 - 5 = 2 more.
    QTest::newRow("seven loans: five named")
        << en << dvd << seven
        << "Lent 7 times: to B7 from 10 to 12 July 2026, to B6 from 10 to 12 June 2026, to B5 from 10 to 12 May 2026, "
           "to B4 from 10 to 12 April 2026, to B3 from 10 to 12 March 2026, and 2 more";
    // mid(1) drops B1 and leaves six loans, so exactly one is not named and French needs the
    // singular "autre".
    QTest::newRow("six loans, French")
        << fr << dvd << seven.mid(1)
        << "Prêté 6 fois : à B7 du 10 au 12 juillet 2026, à B6 du 10 au 12 juin 2026, à B5 du 10 au 12 mai 2026, "
           "à B4 du 10 au 12 avril 2026, à B3 du 10 au 12 mars 2026, et 1 autre";
}

void tst_loan_dates::history_tells_each_loan()
{
    QFETCH(QString, language);
    QFETCH(QString, type);
    QFETCH(QStringList, loans);
    QFETCH(QString, tooltip);

    std::unique_ptr<french_texts> french;
    if (language == kino::lang_fr) {
        french = std::make_unique<french_texts>();
        QVERIFY(french->loaded());
    }
    // Zorro's loan makes the loans table.
    lending_scene scene({{type, "Alien"}, {kino::type_dvd, "Zorro", "Marc"}}, keeping_off, {}, false, language);
    const QString path = scene.folder().database_path();
    // add_loan writes to the loans table and leaves the films row alone, so Alien counts as not
    // lent even where one of its loans is open. No refresh follows either; the history has to be
    // taken from the file.
    for (const QString &loan : loans)
        add_loan(path, "Alien", loan);

    QCOMPARE(cell_description(scene, "Alien", title_model::title_column), tooltip);
    // Returned loans say nothing in the cells of a title that is not lent.
    for (int column : {int(title_model::type_column), int(title_model::lent_column), int(title_model::borrower_column)})
        QCOMPARE(cell_description(scene, "Alien", column), QStringLiteral("<nothing>"));
}

void tst_loan_dates::history_after_lend_return_lend_again_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("after_lend");
    QTest::addColumn<QString>("after_return");
    QTest::addColumn<QString>("after_lend_again");
    // Two lines are expected: the loan of this title, then what else the same borrower has.
    QTest::addColumn<QString>("borrower_cell");

    // The day of the loan is fixed but its age depends on when the test runs, so age_of works it
    // out.
    const QDate november_first(2026, 11, 1);
    QTest::newRow("English") << QString(kino::lang_en) << "Lent 1 time: to Paul since 3 October 2026"
                             << "Lent 1 time: to Paul from 3 to 17 October 2026"
                             << "Lent 2 times: to Anne since 1 November 2026, to Paul from 3 to 17 October 2026"
                             << QStringLiteral("Lent to Anne on 1 November 2026 (%1)\n"
                                               "Anne also has: Brazil (DVD, since 2 December 2026)")
                                    .arg(age_of(november_first, kino::lang_en));
    QTest::newRow("French") << QString(kino::lang_fr) << "Prêté 1 fois : à Paul depuis le 3 octobre 2026"
                            << "Prêté 1 fois : à Paul du 3 au 17 octobre 2026"
                            << "Prêté 2 fois : à Anne depuis le 1er novembre 2026, à Paul du 3 au 17 octobre 2026"
                            << QStringLiteral("Prêté à Anne le 1er novembre 2026 (%1)\n"
                                              "Anne a aussi : Brazil (DVD, depuis le 2 décembre 2026)")
                                   .arg(age_of(november_first, kino::lang_fr));
}

// The history follows the title through the program's own actions; the
// dates the actions write are then set to known days.
void tst_loan_dates::history_after_lend_return_lend_again()
{
    QFETCH(QString, language);
    QFETCH(QString, after_lend);
    QFETCH(QString, after_return);
    QFETCH(QString, after_lend_again);
    QFETCH(QString, borrower_cell);

    // The window speaks the language; its menus are worked in English, and
    // the French texts come in only for reading the cells.
    lending_scene scene({{kino::type_dvd, "Alien"}, {kino::type_dvd, "Brazil"}}, keeping_off, {}, false, language);
    const QString path = scene.folder().database_path();
    // The translator lives for one call of this lambda. It is gone again before the next menu
    // entry is looked up by its English text.
    const auto read_cells = [&](int column) {
        std::unique_ptr<french_texts> french;
        if (language == kino::lang_fr)
            french = std::make_unique<french_texts>();
        return cell_description(scene, "Alien", column);
    };
    // Lends through the menu, then sets the date the program wrote to a known one. The result is
    // the number of boxes answered, and the borrower's name should be the only one.
    const auto lend = [&](const QString &title, const QString &borrower, const QString &lent_on) {
        modal_answers answers;
        answers.type_and_accept(borrower);
        catch_unexpected_boxes(answers);
        scene.select_titles({title});
        scene.choose_in_context_menu(QStringLiteral("Lent to"));
        // The test for an empty returned_on picks the open loan, so Paul's finished loan keeps its
        // date when Alien is lent to Anne.
        read_database(path,
                      QStringLiteral("UPDATE %1 SET lent_on=? WHERE title=? AND returned_on='';").arg(loan_log::table),
                      {lent_on, title});
        return answers.answered();
    };

    QCOMPARE(read_cells(title_model::title_column), QStringLiteral("<nothing>"));
    QCOMPARE(lend("Alien", "Paul", "2026-10-03T10:00:00"), 1);
    QCOMPARE(read_cells(title_model::title_column), after_lend);

    {
        modal_answers answers;
        // Nothing is queued first: returning a single DVD must not ask anything, and the count of
        // 0 below confirms it.
        catch_unexpected_boxes(answers);
        scene.select_titles({"Alien"});
        scene.choose_in_context_menu(QStringLiteral("Back"));
        QCOMPARE(answers.answered(), 0);
    } // its answers, unused, must not catch the next box
    // No condition on the date is needed at this point, because Paul's is the one loan Alien has
    // so far.
    read_database(path, QStringLiteral("UPDATE %1 SET returned_on=? WHERE title='Alien';").arg(loan_log::table),
                  {"2026-10-17T18:30:00"});
    QCOMPARE(read_cells(title_model::title_column), after_return);
    QCOMPARE(read_cells(title_model::borrower_column), QStringLiteral("<nothing>"));

    QCOMPARE(lend("Alien", "Anne", "2026-11-01T09:00:00"), 1);
    // Gives Anne a second title for the "also has" line. Alien's own history must still count two
    // loans and not three.
    QCOMPARE(lend("Brazil", "Anne", "2026-12-02T09:00:00"), 1);
    QCOMPARE(read_cells(title_model::title_column), after_lend_again);
    QCOMPARE(read_cells(title_model::borrower_column), borrower_cell);
    // The LENT cell tells the loan alone.
    QCOMPARE(read_cells(title_model::lent_column), borrower_cell.section('\n', 0, 0));
    // The returned loan is kept with its dates.
    QCOMPARE(loan_rows(path).size(), 3);
}

void tst_loan_dates::new_file_has_no_loans_until_the_first()
{
    test_folder folder;
    const QString path = folder.database_path();
    // sqlite_sequence is the table SQLite itself adds for AUTOINCREMENT keys. The names stand in
    // the alphabetical order the query asks for.
    const QList<QVariantList> titles_only {{"films"}, {"sqlite_sequence"}};
    // The filter's letter index keeps tables of its own beside the titles.
    const QString tables = QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'films_title_search%' ORDER BY name;");
    {
        // The program started on a new file.
        MainWindow window(kino::lang_en, kino::app_version);
        Q_UNUSED(window);
    }
    QCOMPARE(read_database(path, tables), titles_only);
    {
        // Every change but a loan leaves the file as the titles alone make it.
        sql_functions database(nullptr, path);
        for (const char *title : {"Alien", "Brazil", "Heat"})
            database.run_query(request::insert_title, title, kino::type_combo);
        // Returning a title that was never lent has no loan to close, and must not create the
        // table in order to find that out.
        database.run_query(request::return_title, "Alien", kino::type_combo);
        // The last value is the title's Id, looked up by name since the file assigned it.
        database.run_query(request::update_title, "Brazil", kino::type_dvd, QString(),
                           read_database(path, QStringLiteral("SELECT Id FROM films WHERE title='Brazil';"))
                               .value(0)
                               .value(0)
                               .toString());
        database.run_query(request::delete_title, "Heat");
        // Reading the loans of a title has to cope with a missing table and leave it missing.
        database.run_query(request::select_title_loans, "Alien");
        QCOMPARE(read_database(path, tables), titles_only);

        // The first real loan is what makes the table. One disc of the combo is lent, so one row
        // is expected.
        database.run_query(request::lend_title, "Alien", kino::type_bluray, "Paul");
    }
    QVERIFY(has_loans_table(path));
    QCOMPARE(loan_rows(path), QStringList {"Alien BLURAY Paul today -> "});
    // Three titles were added and Heat was deleted; lending must neither add nor remove one.
    QCOMPARE(read_database(path, QStringLiteral("SELECT count(*) FROM films;")).value(0).value(0).toInt(), 2);

    // Reinitialising empties the titles and ends the loans, whose rows stay.
    {
        lending_scene scene({{kino::type_dvd, "Alien", "Paul"}}, keeping_off);
        modal_answers answers;
        QVERIFY(run_action(scene, action::reinitialise, QString(), answers));
        QCOMPARE(answers.answered(), 2);
        // The loan was not moved back in this scene, so both of its dates read "today".
        QCOMPARE(loan_rows(scene.folder().database_path()), QStringList {"Alien DVD Paul today -> today"});
    }
}

void tst_loan_dates::lent_list_records_every_loan_data()
{
    QTest::addColumn<QList<title_row>>("catalogue");
    // The answers after the borrower's name: "Yes" to "already lent", a
    // disc type where a combo asks which disc.
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("rows");

    // The empty list of questions also tells the test to check that the file has no loans table
    // before the action.
    QTest::newRow("a file without loans yet")
        << QList<title_row> {{kino::type_dvd, "Alien"}, {kino::type_bluray, "Brazil"}, {kino::type_dvd, "Heat"}}
        << QStringList()
        << QStringList {"Alien DVD Paul today -> ", "Brazil BLURAY Paul today -> ", "Heat DVD Paul today -> "};
    // Alien and Heat are out to Anne and bring one "already lent" question each; Brazil brings
    // none. Anne's two rows come first because they were there before the batch.
    QTest::newRow("two of them lent to another")
        << QList<title_row> {{kino::type_dvd, "Alien", "Anne"},
                             {kino::type_bluray, "Brazil"},
                             {kino::type_dvd, "Heat", "Anne"}}
        << QStringList {"Yes", "Yes"}
        << QStringList {"Alien DVD Anne earlier -> today", "Heat DVD Anne earlier -> today", "Alien DVD Paul today -> ",
                        "Brazil BLURAY Paul today -> ", "Heat DVD Paul today -> "};
    // A title with two open loans: each disc is looked at once.
    QTest::newRow("a combo lent to two") << QList<title_row> {{kino::type_combo, "Heat", "Anne", "Paul"},
                                                              {kino::type_dvd, "Alien"}}
                                         << QStringList {kino::type_combo, "Yes"}
                                         << QStringList {"Heat DVD Anne earlier -> today",
                                                         "Heat BLURAY Paul earlier -> ", "Heat DVD Paul today -> ",
                                                         "Alien DVD Paul today -> "};
}

// The lent list writes its loans in one batch: each title's loans are read
// as the batch left them, on a file that had a loans table or not.
void tst_loan_dates::lent_list_records_every_loan()
{
    QFETCH(QList<title_row>, catalogue);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, rows);

    lending_scene scene(catalogue, keeping_off);
    const QString path = scene.folder().database_path();
    // Checked before the action, since the row would prove nothing about creating the table if the
    // scene had already made it.
    if (questions.isEmpty())
        QVERIFY(!has_loans_table(path));
    read_database(path, QStringLiteral("UPDATE kinoshelf_loans SET lent_on=?;"),
                  {loan_log::stored_time(earlier_loan())});
    QStringList titles;
    for (const title_row &t : catalogue)
        titles << t.title;
    // All the titles are selected together and one menu choice adds them, in the order of the
    // catalogue, which the new loan rows then follow.
    scene.select_titles(titles);
    scene.choose_in_context_menu(QStringLiteral("Add to lent list"));

    modal_answers answers;
    answers.type_and_accept("Paul");
    // Queued in the order the boxes come, with the borrower's name already in front.
    for (const QString &answer : questions) {
        if (answer == QStringLiteral("Yes"))
            answers.press(QMessageBox::Yes);
        else
            answers.choose_and_accept(answer);
    }
    catch_unexpected_boxes(answers);
    scene.trigger("action_lent_list");
    // The one added is the box for the borrower's name.
    QCOMPARE(answers.answered(), questions.size() + 1);
    QVERIFY2(answers.texts().filter(QStringLiteral("cannot")).isEmpty(), qPrintable(answers.texts().join('\n')));

    QCOMPARE(loan_rows(path), rows);
    // A title that is a Blu-ray alone has no DVD to lend, so its DVD borrower must stay empty. The
    // others must all be with Paul, whoever had them before.
    for (const title_row &t : catalogue)
        QCOMPARE(scene.loan(t.title).dvd_borrower, t.type == kino::type_bluray ? QString() : QStringLiteral("Paul"));
    QCOMPARE(read_database(path, QStringLiteral("PRAGMA integrity_check;")).value(0).value(0).toString(),
             QStringLiteral("ok"));
}

void tst_loan_dates::refused_change_records_nothing_data()
{
    // SQL statements run on the file before the action, to make it refuse one particular step.
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<action>("what");
    // Serves as the expected rows after the failure too, since nothing may change. An empty list
    // means that the file starts without a loans table.
    QTest::addColumn<QStringList>("rows_before");

    // Builds a trigger that aborts on the given event. RAISE(ABORT) passes its message on as the
    // error of the statement, so the test can recognise its own refusal in the box.
    const auto refuse = [](const char *when) {
        return QStringList {QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused by the test'); "
                                           "END;")
                                .arg(QLatin1String(when))};
    };
    const QString refused = QStringLiteral("refused by the test");
    // A trigger on kinoshelf_loans can be created only if that table exists, and one on updates
    // fires only if there is an open loan to close. Anne's loan sees to both.
    const QStringList anne {"Heat DVD Anne today -> "};

    // The file refuses the change of the title itself, after its loan was
    // recorded in the same batch.
    QTest::newRow("lending refused") << refuse("BEFORE UPDATE ON films") << refused << action::lend_by_menu
                                     << QStringList();
    // The file refuses the loan record: the title is not lent either.
    QTest::newRow("loan record refused") << refuse("BEFORE INSERT ON kinoshelf_loans") << refused
                                         << action::lend_by_menu << anne;
    // Outside a batch: the loans cannot be closed, the titles stay.
    QTest::newRow("closing of loans refused")
        << refuse("BEFORE UPDATE ON kinoshelf_loans") << refused << action::reinitialise << anne;
    // The loans were closed and the titles dropped, then the new titles
    // table cannot be indexed: all of it is undone.
    QTest::newRow("new titles table refused")
        << QStringList {"DROP INDEX films_by_title;", "CREATE TABLE films_by_title (x);"}
        << QStringLiteral("films_by_title") << action::reinitialise << anne;
}

void tst_loan_dates::refused_change_records_nothing()
{
    QFETCH(QStringList, fault);
    QFETCH(QString, reason);
    QFETCH(action, what);
    QFETCH(QStringList, rows_before);

    lending_scene scene({{kino::type_dvd, "Alien"}, {kino::type_combo, "Heat", rows_before.isEmpty() ? "" : "Anne"}},
                        keeping_off);
    const QString path = scene.folder().database_path();
    // Without the table, lending has to create it in the same batch that then fails, so the
    // undoing must take away the new table as well as the row.
    if (rows_before.isEmpty())
        read_database(path, QStringLiteral("DROP TABLE kinoshelf_loans;"));
    // Run once the scene stands, so that its own setup is not refused. In the last data row the
    // index is dropped first, because SQLite keeps tables and indexes under one set of names; the
    // table then occupies the name the new index needs.
    for (const QString &statement : fault)
        read_database(path, statement);
    const stored_loan alien_before = scene.loan("Alien");

    modal_answers answers;
    QVERIFY(run_action(scene, what, "Alien", answers));
    // The failure is the last box to appear, after the answered questions, and its text must also
    // contain the reason given by the file.
    QVERIFY2(answers.last_text().startsWith(QStringLiteral("Database cannot be modified.")),
             qPrintable(answers.texts().join('\n')));
    QVERIFY2(answers.last_text().contains(reason), qPrintable(answers.last_text()));

    QCOMPARE(scene.loan("Alien"), alien_before);
    QCOMPARE(scene.loan("Heat").dvd_borrower, rows_before.isEmpty() ? QString() : QStringLiteral("Anne"));
    // A table created during the failed batch would show here, as would one lost when the titles
    // were dropped.
    QCOMPARE(has_loans_table(path), !rows_before.isEmpty());
    // loan_rows reads the table itself, so it is asked only where the table should exist.
    if (!rows_before.isEmpty())
        QCOMPARE(loan_rows(path), rows_before);
    QCOMPARE(read_database(path, QStringLiteral("PRAGMA integrity_check;")).value(0).value(0).toString(),
             QStringLiteral("ok"));
}

void tst_loan_dates::loans_table_of_another_shape_data()
{
    QTest::addColumn<QString>("old_table");
    // Whether the program is started again before the first loan, which decides the moment the old
    // table is carried over.
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QStringList>("rows");

    // The carried rows keep their order and dates, and the new loan comes after them.
    const QStringList all_kept {"Heat DVD Paul earlier -> ", "Heat BLURAY Paul earlier -> ",
                                "Alien DVD Paul today -> "};
    // Another tool's table of the same name: the program's records go
    // beside it, and it is neither read nor written.
    QTest::newRow("another tool's loans table")
        << QStringLiteral("CREATE TABLE loans (id INTEGER PRIMARY KEY, item TEXT, person TEXT, due DATE);") << false
        << QStringList {"Alien DVD Paul today -> "};
    // The table of an earlier version, with its dates: carried over at the
    // next start, or by the first loan of the run.
    const QString earlier_version = QStringLiteral("ALTER TABLE kinoshelf_loans RENAME TO loans;"
                                                   "DROP INDEX kinoshelf_loans_film_id;"
                                                   "CREATE INDEX loans_film_id ON loans(film_id);");
    QTest::newRow("an earlier version's table, at start") << earlier_version << true << all_kept;
    // The same old table without a restart: the lending itself must carry it over before it adds
    // its own row.
    QTest::newRow("an earlier version's table, by a loan") << earlier_version << false << all_kept;
}

void tst_loan_dates::loans_table_of_another_shape()
{
    QFETCH(QString, old_table);
    QFETCH(bool, restart);
    QFETCH(QStringList, rows);

    lending_scene scene({{kino::type_dvd, "Alien"}, {kino::type_combo, "Heat", "Paul", "Paul"}}, keeping_off);
    const QString path = scene.folder().database_path();
    read_database(path, QStringLiteral("UPDATE kinoshelf_loans SET lent_on=?;"),
                  {loan_log::stored_time(earlier_loan())});
    // The two kinds of row are told apart by their first word, CREATE for another tool's table and
    // ALTER for an earlier version's. New data rows have to keep to that.
    const bool foreign = old_table.startsWith(QLatin1String("CREATE"));
    const QString foreign_rows = QStringLiteral("SELECT * FROM loans ORDER BY id;");
    if (foreign)
        read_database(path, QStringLiteral("DROP TABLE kinoshelf_loans;"));
    // The statements are run one by one; skipping empty parts drops the piece behind the last
    // semicolon.
    for (const QString &statement : old_table.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        read_database(path, statement);
    if (foreign)
        read_database(path,
                      QStringLiteral("INSERT INTO loans (item,person,due) VALUES ('Ladder','Ann','2026-12-01');"));
    // Taken after the "Ladder" row is in, as the state another tool's table must still have at the
    // end.
    const auto foreign_before = read_database(path, foreign_rows);
    if (restart) {
        // The start alone must move the table: the old name is gone and the first two expected
        // rows are there before anything is lent.
        scene.reopen();
        QCOMPARE(read_database(path, QStringLiteral("SELECT name FROM sqlite_master WHERE name IS 'loans';")).size(),
                 0);
        QCOMPARE(loan_rows(path), rows.mid(0, 2));
    }

    modal_answers answers;
    QVERIFY(run_action(scene, action::lend_by_menu, "Alien", answers));
    // The borrower's name is the one question, so neither an error nor a word about the old table
    // may reach the user.
    QCOMPARE(answers.texts(), QStringList {QStringLiteral("What is the borrower name ?")});
    // The DVD alone is lent and Paul has it; the Blu-ray side stays at 0 with no borrower.
    QCOMPARE(scene.loan("Alien"), (stored_loan {1, 0, "Paul", ""}));
    QCOMPARE(loan_rows(path), rows);
    // The BORROWER cell names what else Paul has, as far as the kept loans know.
    const QString lent_line
        = QStringLiteral("Lent to Paul on %1 (today)").arg(long_date(QDate::currentDate(), QLocale::English));
    // Beside another tool's table both cells agree and one line is left, because Heat's loan went
    // with the dropped table. Otherwise the BORROWER text is longer and tooltip_of joins the two.
    // Heat appears once as COMBO, as Paul has both of its discs.
    QCOMPARE(tooltip_of(scene, "Alien"),
             foreign ? lent_line
                     : QStringLiteral("%1 | %1\nPaul also has: Heat (COMBO, since %2)")
                           .arg(lent_line, long_date(earlier_loan().date(), QLocale::English)));
    // The pattern is anchored at the start, so kinoshelf_loans does not match it, while a leftover
    // loans table or loans_film_id index would.
    if (foreign)
        QCOMPARE(read_database(path, foreign_rows), foreign_before);
    else
        QCOMPARE(read_database(path, QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'loans%';")),
                 QList<QVariantList>());
    QCOMPARE(read_database(path, QStringLiteral("PRAGMA integrity_check;")).value(0).value(0).toString(),
             QStringLiteral("ok"));
}

// Makes the main function with a QApplication, which the widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(tst_loan_dates)
#include "tst_loan_dates.moc"

// The title list: display modes, borrower forms, filter and statistics.

#include "common/constants.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/display_menu.h"
#include "ui/main_window.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// One title to be stored by open_window(). The plain char texts hold UTF-8 and must be read with
// fromUtf8(), or the accented titles would be spoilt.
struct title
{
    const char *name;
    QString type;
    const char *dvd_to; // lent DVD disc to, or nullptr
    const char *bluray_to; // lent Blu-ray disc to, or nullptr
};

} // namespace

class tst_title_list : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after every test function, and for each data row
    // again, so each case has its own folder and window.
    void init();
    void cleanup();

    void borrower_forms_data();
    void borrower_forms();
    void first_display_sorted_by_key();
    void statistics_line();
    void display_modes_data();
    void display_modes();
    void filter_shows_matches_by_title();
    void filter_without_match_hides_every_row();
    void emptied_filter_shows_everything_by_title();
    void clear_filter_returns_to_all();
    void refresh_after_change_shows_new_title();
    void no_blank_rows_after_deletion_data();
    void no_blank_rows_after_deletion();
    void reinitialised_list_is_empty_data();
    void reinitialised_list_is_empty();

private:
    void open_window(const QList<title> &titles);
    QStringList visible_column(int column) const;
    void type_filter(const QString &text);
    int checked_mode() const;
    int gray_button() const;
    // Shows the list the way the user picks it: a Display action by its
    // name, or, for "filter:text", that text typed into the filter line.
    void show_view(const QString &view);

    // The folder is declared before the window and is therefore destroyed after it, in the same
    // order as cleanup() keeps.
    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

// Two DVD, two Blu-ray and three combo titles, four of them lent. They are listed out of
// alphabetical order, so a sorted list cannot come from the order of storing. "Zodiac" has both
// discs lent to one person in two spellings.
const QList<title> collection {
    {"Été meurtrier (L')", kino::type_dvd, nullptr, nullptr},
    {"Alien", kino::type_bluray, nullptr, "Paul"},
    {"Zodiac", kino::type_combo, "Anne", "anne"},
    {"Brazil", kino::type_dvd, "Paul", nullptr},
    {"Matrix", kino::type_combo_digital, nullptr, nullptr},
    {"Heat", kino::type_combo, "Paul", nullptr},
    {"eXistenZ", kino::type_bluray, nullptr, nullptr},
};

void tst_title_list::init()
{
    m_folder = std::make_unique<test_folder>();
}

void tst_title_list::cleanup()
{
    // The window goes first because it works on the database file inside the folder.
    m_window.reset();
    m_folder.reset();
}

void tst_title_list::open_window(const QList<title> &titles)
{
    {
        // The rows are written through a connection of their own, which the block ends before the
        // window opens the same file. The window therefore meets the titles as data from an
        // earlier run, not as changes.
        sql_functions database(nullptr, m_folder->database_path());
        database.run_query(request::recreate_films_table);
        for (const title &t : titles) {
            const QString name = QString::fromUtf8(t.name);
            database.run_query(request::insert_title, name, t.type);
            // Each disc is lent by its own request, so a combo title with both discs out, such as
            // "Zodiac", takes two.
            if (t.dvd_to)
                database.run_query(request::lend_title, name, kino::type_dvd, QString::fromUtf8(t.dvd_to));
            if (t.bluray_to)
                database.run_query(request::lend_title, name, kino::type_bluray, QString::fromUtf8(t.bluray_to));
        }
    }
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    check_list_model(*m_window);
}

QStringList tst_title_list::visible_column(int column) const
{
    QStringList texts;
    const title_model *model = m_window->list_model();
    // rowCount() covers the rows currently shown; hidden ones count only in stored_rows(). The
    // result is therefore what the user sees, top to bottom.
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->data(model->index(r, column)).toString();
    return texts;
}

void tst_title_list::type_filter(const QString &text)
{
    auto *line = m_window->findChild<QLineEdit *>("filter_line");
    // The line is emptied first, so that the text of an earlier filter does not run into the new
    // one. The keys then arrive one by one, as from a user.
    line->clear();
    QTest::keyClicks(line, text);
}

// Gives the number of the checked display mode, -1 when none is checked, as under a filter, and -2
// when several are. The order of the names fixes the numbers: 0 for all, 1 DVD, 2 Blu-ray, 3
// combo, 4 lent.
int tst_title_list::checked_mode() const
{
    const char *names[] = {"action_all", "action_dvd", "action_bluray", "action_combo", "action_lent_titles"};
    int checked = -1;
    for (int m = 0; m < 5; ++m) {
        if (m_window->findChild<QAction *>(names[m])->isChecked()) {
            if (checked != -1)
                return -2; // more than one
            checked = m;
        }
    }
    return checked;
}

// The counterpart of checked_mode() for the tool bar, with the same numbers: -1 for no gray
// button, -2 for several. It adds -3 for a button whose style sheet is neither of the two known
// texts.
int tst_title_list::gray_button() const
{
    int gray = -1;
    for (int m = 0; m < 5; ++m) {
        const QString style = m_window->findChild<QPushButton *>(QStringLiteral("mode_button_%1").arg(m))->styleSheet();
        // The first gray button stores its number. A second finds gray no longer at -1 and turns
        // it into -2, which further ones leave as it is.
        if (style == QStringLiteral("background-color: gray;"))
            gray = gray == -1 ? m : -2;
        else if (style != QStringLiteral("background-color: none;"))
            return -3;
    }
    return gray;
}

void tst_title_list::show_view(const QString &view)
{
    const QString filter_mark = QStringLiteral("filter:");
    // For "filter:a" the seven characters of the mark are cut off and "a" is typed.
    if (view.startsWith(filter_mark))
        type_filter(view.mid(filter_mark.size()));
    else
        trigger_action(*m_window, view.toLatin1().constData());
}

void tst_title_list::borrower_forms_data()
{
    // The flags are variants because the database may hold a number or an empty text in these
    // columns, and both must be read alike.
    QTest::addColumn<QVariant>("dvd_lent");
    QTest::addColumn<QVariant>("bluray_lent");
    QTest::addColumn<int>("is_combo");
    QTest::addColumn<QString>("dvd_to");
    QTest::addColumn<QString>("bluray_to");
    QTest::addColumn<QString>("lent");
    QTest::addColumn<QString>("borrower");

    QTest::newRow("dvd title lent") << QVariant(1) << QVariant("") << 0 << "Paul"
                                    << ""
                                    << "YES"
                                    << "Paul";
    QTest::newRow("bluray title lent") << QVariant("") << QVariant(1) << 0 << ""
                                       << "Paul"
                                       << "YES"
                                       << "Paul";
    // A combo title with one disc out names that disc and ends in a blank. With two borrowers the
    // same pieces join as "Paul (DVD) Anne (BLURAY)", without a blank at the end.
    QTest::newRow("combo dvd only") << QVariant(1) << QVariant(0) << 1 << "Paul"
                                    << ""
                                    << "YES"
                                    << "Paul (DVD) ";
    QTest::newRow("combo bluray only") << QVariant(0) << QVariant(1) << 1 << ""
                                       << "Anne"
                                       << "YES"
                                       << "Anne (BLURAY) ";
    // "Paul" and "paul" count as one person, and the spelling of the DVD borrower is shown.
    QTest::newRow("combo to one person, two cases") << QVariant(1) << QVariant(1) << 1 << "Paul"
                                                    << "paul"
                                                    << "YES"
                                                    << "Paul (COMBO)";
    QTest::newRow("combo to two people") << QVariant(1) << QVariant(1) << 1 << "Paul"
                                         << "Anne"
                                         << "YES"
                                         << "Paul (DVD) Anne (BLURAY)";
    // The flags decide, not the names: borrowers left in the row are not shown while both flags
    // are 0.
    QTest::newRow("both flags 0") << QVariant(0) << QVariant(0) << 1 << "Paul"
                                  << "Anne"
                                  << ""
                                  << "";
    QTest::newRow("both flags empty") << QVariant("") << QVariant("") << 0 << ""
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("returned keeps nothing") << QVariant(0) << QVariant("") << 0 << ""
                                            << ""
                                            << ""
                                            << "";
}

void tst_title_list::borrower_forms()
{
    QFETCH(QVariant, dvd_lent);
    QFETCH(QVariant, bluray_lent);
    QFETCH(int, is_combo);
    QFETCH(QString, dvd_to);
    QFETCH(QString, bluray_to);
    QFETCH(QString, lent);
    QFETCH(QString, borrower);

    // toInt() turns an empty text into 0, so an empty flag means not lent. The function is called
    // on the class itself and needs no window.
    const auto cells = display_menu::lending_text(dvd_lent.toInt(), bluray_lent.toInt(), is_combo, dvd_to, bluray_to);
    QCOMPARE(cells.lent, lent);
    QCOMPARE(cells.borrower, borrower);
}

void tst_title_list::first_display_sorted_by_key()
{
    open_window(collection);
    // Sorted by the folded, upper-cased key: "ETE MEURTRIER (L')" between BRAZIL and EXISTENZ.
    QCOMPARE(visible_column(title_model::title_column),
             (QStringList {"Alien", "Brazil", "Été meurtrier (L')", "eXistenZ", "Heat", "Matrix", "Zodiac"}));
    // The remaining columns are compared in the row order of the titles above, which shows that
    // sorting moves whole rows. "Matrix" is the one with COMBO+DIGITAL.
    QCOMPARE(visible_column(title_model::type_column),
             (QStringList {"BLURAY", "DVD", "DVD", "BLURAY", "COMBO", "COMBO+DIGITAL", "COMBO"}));
    QCOMPARE(visible_column(title_model::lent_column), (QStringList {"YES", "YES", "", "", "YES", "", "YES"}));
    // "Heat" has just its DVD out and keeps the trailing blank. "Zodiac" went to "Anne" and
    // "anne", which is one person, so it reads "Anne (COMBO)".
    QCOMPARE(visible_column(title_model::borrower_column),
             (QStringList {"Paul", "Paul", "", "", "Paul (DVD) ", "", "Anne (COMBO)"}));
    QCOMPARE(checked_mode(), 0);
    QCOMPARE(gray_button(), 0);
    // The titles were stored before the window existed, so opening them must not count as a
    // change.
    QVERIFY(!m_window->is_database_modified());
    // The first row is selected.
    QCOMPARE(m_window->title_table()->selectionModel()->selectedRows().value(0).row(), 0);
}

// The counts follow from the collection: 2 + 2 + 3 = 7, with the COMBO+DIGITAL title among the
// combos. Lent counts titles, not discs, so "Zodiac" with both discs out adds one and the sum is
// 4.
void tst_title_list::statistics_line()
{
    open_window(collection);
    QCOMPARE(m_window->findChild<QLabel *>("statistics_label")->text(),
             QStringLiteral("Total : 7\t\tDVD : 2\t\tBLURAY : 2\t\tCOMBO : 3\t\tLent : 4"));
    // The second half needs an empty database, so the window and folder are replaced by hand, in
    // the order Qt Test would use between two tests.
    cleanup();
    init();
    open_window({});
    QCOMPARE(m_window->findChild<QLabel *>("statistics_label")->text(),
             QStringLiteral("Total : 0\t\tDVD : 0\t\tBLURAY : 0\t\tCOMBO : 0\t\tLent : 0"));
    QCOMPARE(m_window->list_model()->rowCount(), 0);
}

void tst_title_list::display_modes_data()
{
    // The mode number serves twice: it is the expected result of checked_mode() and gray_button(),
    // and it is part of the name of the tool-bar button.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("dvd") << "action_dvd" << 1 << QStringList {"Brazil", "Été meurtrier (L')"};
    QTest::newRow("bluray") << "action_bluray" << 2 << QStringList {"Alien", "eXistenZ"};
    // A COMBO+DIGITAL title such as "Matrix" belongs to the combo display as well.
    QTest::newRow("combo") << "action_combo" << 3 << QStringList {"Heat", "Matrix", "Zodiac"};
    QTest::newRow("lent") << "action_lent_titles" << 4 << QStringList {"Alien", "Brazil", "Heat", "Zodiac"};
    QTest::newRow("all") << "action_all" << 0
                         << QStringList {"Alien",  "Brazil", "Été meurtrier (L')", "eXistenZ", "Heat",
                                         "Matrix", "Zodiac"};
}

void tst_title_list::display_modes()
{
    QFETCH(QString, action);
    QFETCH(int, mode);
    QFETCH(QStringList, titles);

    open_window(collection);
    m_window->findChild<QAction *>(action)->trigger();
    QCOMPARE(visible_column(title_model::title_column), titles);
    QCOMPARE(checked_mode(), mode);
    QCOMPARE(gray_button(), mode);
    // Rows are hidden, never removed.
    QCOMPARE(m_window->list_model()->stored_rows(), collection.size());

    // The tool-bar button gives the same result.
    m_window->findChild<QAction *>("action_all")->trigger();
    // The list was put back to all titles just before, so for the other modes the button has to do
    // the work itself and cannot pass on what the action left behind.
    m_window->findChild<QPushButton *>(QStringLiteral("mode_button_%1").arg(mode))->click();
    QCOMPARE(visible_column(title_model::title_column), titles);
    QCOMPARE(checked_mode(), mode);
}

void tst_title_list::filter_shows_matches_by_title()
{
    open_window(collection);
    const QString statistics = m_window->findChild<QLabel *>("statistics_label")->text();
    // The filter starts from the DVD display on purpose. The expected titles include the Blu-ray
    // titles "Alien" and "eXistenZ", so a filter searches the whole collection and replaces the
    // mode.
    m_window->findChild<QAction *>("action_dvd")->trigger();
    type_filter(QStringLiteral("e"));
    // Ordered by title without case for ASCII letters: É sorts after the ASCII letters.
    QCOMPARE(visible_column(title_model::title_column),
             (QStringList {"Alien", "eXistenZ", "Heat", "Été meurtrier (L')"}));
    // Under a filter no display mode holds, so neither an action is checked nor a button gray.
    QCOMPARE(checked_mode(), -1);
    QCOMPARE(gray_button(), -1);
    // The statistics describe the whole collection and must not shrink to the filtered rows.
    QCOMPARE(m_window->findChild<QLabel *>("statistics_label")->text(), statistics);
    QCOMPARE(m_window->findChild<QLineEdit *>("filter_line")->text(), QStringLiteral("e"));
}

void tst_title_list::filter_without_match_hides_every_row()
{
    open_window(collection);
    type_filter(QStringLiteral("zzz"));
    QCOMPARE(m_window->list_model()->rowCount(), 0);
    // The seven titles are still in the model; with no match they are merely hidden.
    QCOMPARE(m_window->list_model()->stored_rows(), collection.size());
}

// Deleting the last character is not the same as clearing the filter. All titles come back, but in
// the filter's plain title order, with "Été" at the end, and no display mode is checked.
void tst_title_list::emptied_filter_shows_everything_by_title()
{
    open_window(collection);
    auto *line = m_window->findChild<QLineEdit *>("filter_line");
    QTest::keyClicks(line, QStringLiteral("z"));
    QTest::keyClick(line, Qt::Key_Backspace);
    QCOMPARE(visible_column(title_model::title_column),
             (QStringList {"Alien", "Brazil", "eXistenZ", "Heat", "Matrix", "Zodiac", "Été meurtrier (L')"}));
    QCOMPARE(checked_mode(), -1);
}

void tst_title_list::clear_filter_returns_to_all()
{
    open_window(collection);
    type_filter(QStringLiteral("a"));
    // Unlike an emptied line, this action returns to the display of all titles: "Été" is back in
    // its place by sort key, and mode 0 is checked.
    m_window->findChild<QAction *>("action_clear_filter")->trigger();
    QCOMPARE(m_window->findChild<QLineEdit *>("filter_line")->text(), QString());
    QCOMPARE(visible_column(title_model::title_column),
             (QStringList {"Alien", "Brazil", "Été meurtrier (L')", "eXistenZ", "Heat", "Matrix", "Zodiac"}));
    QCOMPARE(checked_mode(), 0);
    QCOMPARE(gray_button(), 0);
}

void tst_title_list::refresh_after_change_shows_new_title()
{
    open_window(collection);
    m_window->findChild<QAction *>("action_lent_titles")->trigger();
    // The title is added through the window's own connection, which is what sets the modified flag
    // checked next.
    m_window->database()->run_query(request::insert_title, QStringLiteral("Blade Runner"), kino::type_bluray);
    QVERIFY(m_window->is_database_modified());
    // The argument is the row to select afterwards, counted from 0. The refresh also leaves the
    // lent display, where "Blade Runner" would not appear, and returns to all titles.
    m_window->refresh_after_change(3);
    QCOMPARE(visible_column(title_model::title_column).mid(0, 3), (QStringList {"Alien", "Blade Runner", "Brazil"}));
    QCOMPARE(m_window->list_model()->rowCount(), collection.size() + 1);
    // One Blu-ray title more raises the total from 7 to 8 and BLURAY from 2 to 3; the other counts
    // stay.
    QCOMPARE(m_window->findChild<QLabel *>("statistics_label")->text(),
             QStringLiteral("Total : 8\t\tDVD : 2\t\tBLURAY : 3\t\tCOMBO : 3\t\tLent : 4"));
    QCOMPARE(m_window->title_table()->selectionModel()->selectedRows().value(0).row(), 3);
    QCOMPARE(checked_mode(), 0);
}

// Five titles; Alien and Matrix are deleted from the list's context menu.
const QList<title> five_titles {
    {"Alien", kino::type_dvd, nullptr, nullptr},  {"Brazil", kino::type_dvd, "Paul", nullptr},
    {"Heat", kino::type_combo, nullptr, nullptr}, {"Matrix", kino::type_bluray, nullptr, nullptr},
    {"Zodiac", kino::type_dvd, nullptr, nullptr},
};

// Each row names a view to pick after the deletion and the titles it must show. Both deleted
// titles contain an "a", and "Alien" an "e" too, so the filter rows would reveal a deleted title
// that still matched.
void tst_title_list::no_blank_rows_after_deletion_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("add_title");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("all") << "action_all" << false << QStringList {"Brazil", "Heat", "Zodiac"};
    QTest::newRow("dvd") << "action_dvd" << false << QStringList {"Brazil", "Zodiac"};
    // "Matrix" was the only Blu-ray title, so this display must be empty rather than show a blank
    // row.
    QTest::newRow("bluray, none left") << "action_bluray" << false << QStringList {};
    QTest::newRow("combo") << "action_combo" << false << QStringList {"Heat"};
    QTest::newRow("lent") << "action_lent_titles" << false << QStringList {"Brazil"};
    QTest::newRow("filter") << "filter:a" << false << QStringList {"Brazil", "Heat", "Zodiac"};
    QTest::newRow("filter, one match") << "filter:e" << false << QStringList {"Heat"};
    QTest::newRow("filter, no match") << "filter:q" << false << QStringList {};
    // A row hidden after the deletion shows again once a title fills it.
    QTest::newRow("all after an addition") << "action_all" << true << QStringList {"Brazil", "Heat", "Up", "Zodiac"};
    QTest::newRow("dvd after an addition") << "action_dvd" << true << QStringList {"Brazil", "Up", "Zodiac"};
}

void tst_title_list::no_blank_rows_after_deletion()
{
    QFETCH(QString, view);
    QFETCH(bool, add_title);
    QFETCH(QStringList, titles);

    open_window(five_titles);
    m_window->show();
    // The context menu is worked with the mouse, so the window has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The two titles are not neighbours: they stand in the first and fourth of five rows, so gaps
    // at separate places have to close.
    select_titles(*m_window, {"Alien", "Matrix"});
    choose_in_context_menu(*m_window, QStringLiteral("Remove"));
    // The list must be free of gaps straight after the deletion, before another view gives it a
    // chance to be rebuilt.
    QCOMPARE(visible_column(title_model::title_column), (QStringList {"Brazil", "Heat", "Zodiac"}));
    show_view(view);
    if (add_title) {
        m_window->database()->run_query(request::insert_title, QStringLiteral("Up"), kino::type_dvd);
        m_window->refresh_after_change(0);
        // The refresh goes back to all titles, so the view is picked once more before its rows are
        // compared.
        show_view(view);
    }
    // Every row the list shows is a title: none is blank.
    QCOMPARE(visible_column(title_model::title_column), titles);
    // A null QString equals an empty one, so this counts every row without a type, blank rows
    // included.
    QCOMPARE(visible_column(title_model::type_column).count(QString()), 0);
}

void tst_title_list::reinitialised_list_is_empty_data()
{
    QTest::addColumn<QString>("view");

    QTest::newRow("all") << "action_all";
    QTest::newRow("dvd") << "action_dvd";
    QTest::newRow("bluray") << "action_bluray";
    QTest::newRow("combo") << "action_combo";
    QTest::newRow("lent") << "action_lent_titles";
    QTest::newRow("filter") << "filter:a";
}

void tst_title_list::reinitialised_list_is_empty()
{
    QFETCH(QString, view);

    open_window(five_titles);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    modal_answers answers;
    // Two answers are needed because "Brazil" is lent, which brings a second question. They are
    // queued before the action, which waits inside the modal boxes.
    answers.press(QMessageBox::Yes).press(QMessageBox::Yes);
    trigger_action(*m_window, "action_reinitialise");
    QVERIFY(answers.finished());
    QCOMPARE(m_window->list_model()->rowCount(), 0);
    // With the rows gone, a selection left behind would point at titles that no longer exist.
    QVERIFY(m_window->title_table()->selectionModel()->selectedIndexes().isEmpty());

    // Picking a view fills the list anew, so the same two checks are repeated: no old title and no
    // selection may come back.
    show_view(view);
    QCOMPARE(m_window->list_model()->rowCount(), 0);
    QVERIFY(m_window->title_table()->selectionModel()->selectedIndexes().isEmpty());
}

QTEST_MAIN(tst_title_list)
#include "tst_title_list.moc"

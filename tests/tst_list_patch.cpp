// A change of titles patches the list: what it shows afterwards is what a
// list read whole from the file shows.

#include "common/constants.h"
#include "list_driver.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/delayed_progress.h"
#include "ui/display_menu.h"
#include "ui/list_order_reading.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>

namespace {

// Everything the user sees of the list.
struct list_state
{
    // A row is one text such as "type|title|...", so that a difference in any cell makes the row
    // differ.
    QStringList rows; // the four cells of each row shown, joined
    QString statistics;
    QString filter;
    // One entry for each display action, in the order state_of asks for them.
    QList<bool> checked_modes;
    QList<int> selected_rows;
    // States are compared after the window has been destroyed, and the model with it, so only
    // row() and column() of this index may be used.
    QModelIndex current;

    bool operator==(const list_state &other) const
    {
        // The two states come from two windows with two models. QModelIndex's own comparison
        // includes the model and would never match, hence row and column are compared separately.
        return rows == other.rows && statistics == other.statistics && filter == other.filter
            && checked_modes == other.checked_modes && selected_rows == other.selected_rows
            && current.row() == other.current.row() && current.column() == other.current.column();
    }
};

// The text is allocated with qstrdup because QtTest frees what toString returns with delete[].
char *describe(const list_state &state)
{
    QStringList lines = state.rows;
    lines << QStringLiteral("statistics: ") + state.statistics << QStringLiteral("filter: ") + state.filter;
    QStringList selected;
    for (int row : state.selected_rows)
        selected << QString::number(row);
    lines << QStringLiteral("selected: ") + selected.join(QLatin1Char(','))
          << QStringLiteral("current: %1,%2").arg(state.current.row()).arg(state.current.column());
    return qstrdup(lines.join(QLatin1Char('\n')).toUtf8().constData());
}

list_state state_of(MainWindow &window)
{
    list_state state;
    // Cells are read through the model from the first row to the last, so rows that are far from
    // the visible part of the table are fetched and compared as well.
    const title_model *model = window.list_model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < title_model::column_count; ++c)
            cells << model->index(r, c).data().toString();
        state.rows << cells.join(QLatin1Char('|'));
    }
    state.statistics = window.findChild<QLabel *>(QStringLiteral("statistics_label"))->text();
    state.filter = window.findChild<QLineEdit *>(QStringLiteral("filter_line"))->text();
    for (const char *name : {"action_all", "action_dvd", "action_bluray", "action_combo", "action_lent_titles"})
        state.checked_modes << window.findChild<QAction *>(QLatin1String(name))->isChecked();
    // selectedRows names a row only when all its cells are selected.
    const QModelIndexList selected = window.title_table()->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        state.selected_rows << index.row();
    // The selection model promises no order, and the comparison of two lists depends on it.
    std::sort(state.selected_rows.begin(), state.selected_rows.end());
    state.current = window.title_table()->currentIndex();
    return state;
}

struct title
{
    // UTF-8 text, turned into a QString with fromUtf8 when the catalogue is written.
    const char *name;
    QString type;
};

// Titles of equal keys ("Alien" and "alien", the two "Heat"), a key that
// differs from its title ("Été" sorts as ETE), characters beyond U+FFFF and
// above U+E000, and one title whose key was never written (NULL), as a
// converted old file holds them.
const QList<title> catalogue {
    {"Alien", kino::type_dvd},      {"alien", kino::type_bluray},        {"Brazil", kino::type_combo},
    {"Été", kino::type_dvd},        {"Heat", kino::type_combo_digital},  {"Heat", kino::type_dvd},
    {"Zodiac", kino::type_bluray},  {"Star \U0001F31F", kino::type_dvd}, {"Star \uFB01", kino::type_combo},
    {"Old one", kino::type_bluray},
};

using change = std::function<void(sql_functions &)>;

// The defaults let a change name only what its request needs; an update passes an empty borrower
// to reach the id, the last argument.
void run(sql_functions &database, request code, const QString &title, const QString &type = QString(),
         const QString &borrower = QString(), const QString &id = QString())
{
    database.run_query(code, title, type, borrower, id);
}

// Takes the first row found, so for a title held twice it gives just one of the two ids. An
// unknown title gives an empty string.
QString id_of(sql_functions &database, const QString &title)
{
    database.run_query(request::select_title_with_id, title);
    QSqlQuery &query = database.get_query_result()->query;
    return query.next() ? query.value(0).toString() : QString();
}

// Counts the windows of this title shown while it lives.
class shown_windows : public QObject
{
public:
    // The title has to be set on a window before it is shown, as it is compared at that moment.
    explicit shown_windows(const QString &title)
        : m_title(title)
    {
        // A filter on the application object sees the events of all objects in its thread, so
        // windows that the test has no pointer to are counted too. The destructor takes it off
        // again.
        qApp->installEventFilter(this);
    }
    ~shown_windows() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The isWindow check leaves out child widgets, which get Show events of their own when
        // their window opens.
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->windowTitle() == m_title)
            ++shown;
        // Returning false lets the event go on to its receiver, so the counting does not change
        // what is shown.
        return false;
    }

private:
    QString m_title;
};

} // namespace

namespace QTest {
// QCOMPARE looks for this specialisation to print both states when they differ; without it a
// failure would not tell which rows or selection were wrong.
template<> char *toString(const list_state &state)
{
    return describe(state);
}
} // namespace QTest

// Most tests follow one pattern: write a catalogue, act on an open window and take its state, then
// open a second window on the same file and compare. The second window is the reference, as it has
// read the list without any patching. The part sizes and the progress delay are set through static
// functions, so they outlast a window and are put back after each test.
class tst_list_patch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void change_shows_as_full_reading_data();
    void change_shows_as_full_reading();
    void change_in_large_list_data();
    void change_in_large_list();
    void action_while_order_read_data();
    void action_while_order_read();
    void search_in_parts_data();
    void search_in_parts();
    void nocase_order_data();
    void nocase_order();

private:
    void make_catalogue();
    // Titles enough for many pages of the list and more than it keeps.
    void make_large_catalogue(int titles);
    void open_window();
    void show_view(const QString &view);

    // Declared before the window, so it is destroyed after it and the database file outlives its
    // user.
    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void tst_list_patch::init()
{
    m_folder = std::make_unique<test_folder>();
}

void tst_list_patch::cleanup()
{
    // The window goes before the folder that holds its database.
    m_window.reset();
    m_folder.reset();
    // Tests shrink these sizes to force many parts. Left as they were, they would carry over into
    // the next test of this program.
    display_menu::set_order_parts(display_menu::first_order_titles, display_menu::order_part_titles);
    display_menu::set_search_parts(display_menu::search_in_parts_above, display_menu::search_part_titles);
    list_order_reading::set_progress_delay(delayed_progress::default_delay_ms);
}

void tst_list_patch::make_catalogue()
{
    // The rows are written through the program's own requests, so the sort keys are those it makes
    // itself.
    sql_functions database(nullptr, m_folder->database_path());
    database.run_query(request::recreate_films_table);
    for (const title &t : catalogue)
        database.run_query(request::insert_title, QString::fromUtf8(t.name), t.type);
    // Two loans to two people, so that the view of lent titles and the borrower column have
    // something to show.
    database.run_query(request::lend_title, QStringLiteral("Brazil"), kino::type_combo, QStringLiteral("Paul"));
    database.run_query(request::lend_title, QStringLiteral("Zodiac"), kino::type_bluray, QStringLiteral("Anne"));
    // Done last and by plain SQL, to leave one row without the key that a title normally gets when
    // it is inserted.
    database.run_query(request::execute_sql, QString(), QString(), QString(), QString(),
                       QStringLiteral("UPDATE films SET sort_title = NULL WHERE title = 'Old one';"));
}

void tst_list_patch::make_large_catalogue(int titles)
{
    {
        // The program makes the table, so its layout is the real one; only the rows are written
        // directly. The block ends the object before the second connection opens the file.
        sql_functions database(nullptr, m_folder->database_path());
        database.run_query(request::recreate_films_table);
    }
    // A connection with its own name leaves the default connection alone.
    QSqlDatabase filler = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("filler"));
    filler.setDatabaseName(m_folder->database_path());
    QVERIFY(filler.open());
    // One transaction for all rows: otherwise SQLite would commit each of the thousands of inserts
    // to disk on its own.
    QVERIFY(filler.transaction());
    {
        // The query lives in a block of its own, as it must be gone before its connection is
        // removed.
        QSqlQuery insert(filler);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                              "bluray_lent_to,is_combo,sort_title) VALUES (?,?,?,?,?,?,?,?);")));
        const QString types[] = {kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital};
        // 7919 is a prime that divides neither 3000 nor 9000, so i * 7919 % titles gives each
        // number once. For 3000 titles, i = 1 gives 1919 and i = 2 gives 838, which keeps the Id
        // order far from the title order.
        for (int i = 0; i < titles; ++i) {
            // Numbers in a scattered order, and every seventh title twice.
            const QString title = QStringLiteral("Title %1").arg((i * 7919) % titles);
            const QString type = types[i % 4];
            // One in five is lent, starting with "Title 0".
            const bool lent = i % 5 == 0;
            // Values are bound by position and must follow the column list of the INSERT.
            insert.addBindValue(type);
            insert.addBindValue(title);
            // A disc that is not out is written as an empty text, not as 0 or NULL.
            insert.addBindValue(lent ? QVariant(1) : QVariant(QString()));
            insert.addBindValue(QString());
            insert.addBindValue(lent ? QVariant(QStringLiteral("Anne")) : QVariant());
            insert.addBindValue(QVariant());
            insert.addBindValue(kino::is_combo_type(type) ? 1 : 0);
            insert.addBindValue(title.toUpper());
            QVERIFY(insert.exec());
            // The second row has the same title and key but is a DVD that is not lent, so only the
            // Id separates the two in the order. It starts at i = 0, so "Title 0" is held twice.
            if (i % 7 == 0) {
                insert.addBindValue(kino::type_dvd);
                insert.addBindValue(title);
                insert.addBindValue(QString());
                insert.addBindValue(QString());
                insert.addBindValue(QVariant());
                insert.addBindValue(QVariant());
                insert.addBindValue(0);
                insert.addBindValue(title.toUpper());
                QVERIFY(insert.exec());
            }
        }
    }
    QVERIFY(filler.commit());
    filler.close();
    // Drops the last handle on the connection; removeDatabase warns about a connection that is
    // still in use.
    filler = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("filler"));
}

// Returns only when the whole order is read, which is what makes this window usable as the
// reference. action_while_order_read makes its window by hand because it needs to act earlier.
void tst_list_patch::open_window()
{
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    check_list_model(*m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // A large list is shown before its order is read whole, its statistics
    // line once it is.
    QTRY_VERIFY(!m_window->list_model()->reading());
}

// Turns a view name into user input: "filter:e" types e into the filter line, while other names
// are taken as the name of an action.
void tst_list_patch::show_view(const QString &view)
{
    const QString filter_mark = QStringLiteral("filter:");
    if (view.startsWith(filter_mark)) {
        auto *line = m_window->findChild<QLineEdit *>(QStringLiteral("filter_line"));
        line->clear();
        // Sent key by key, so each letter starts a search as it does for a user.
        QTest::keyClicks(line, view.mid(filter_mark.size()));
    } else {
        trigger_action(*m_window, view.toLatin1().constData());
    }
}

void tst_list_patch::change_shows_as_full_reading_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<change>("make_change");

    // Each change gets the window's own sql_functions, so the program can know what was changed,
    // except where a second connection is used on purpose.
    const QList<QPair<const char *, change>> changes {
        {"add a title", [](sql_functions &db) { run(db, request::insert_title, "Blade Runner", kino::type_bluray); }},
        {"add a title of an equal key", [](sql_functions &db) { run(db, request::insert_title, "ALIEN", "DVD"); }},
        {"add a title again", [](sql_functions &db) { run(db, request::insert_title, "Zodiac", kino::type_combo); }},
        {"add a first and a last title",
         [](sql_functions &db) {
             // One title beyond the others at each end: the character above U+FFFF sorts after the
             // letters and the leading space before them.
             run(db, request::insert_title, "\U0001F600", kino::type_dvd);
             run(db, request::insert_title, " first", kino::type_dvd);
         }},
        {"delete a title", [](sql_functions &db) { run(db, request::delete_title, "Brazil"); }},
        {"delete a title held twice", [](sql_functions &db) { run(db, request::delete_title, "Heat"); }},
        {"delete the untitled key", [](sql_functions &db) { run(db, request::delete_title, "Old one"); }},
        {"rename a title",
         [](sql_functions &db) {
             // The id is looked up while the row is still called Zodiac. The new title moves it
             // from near the end to the front.
             run(db, request::update_title, "Aardvark", kino::type_dvd, QString(), id_of(db, "Zodiac"));
         }},
        {"change a type in place",
         [](sql_functions &db) {
             // Title and key stay the same, so the row should keep its place and change only its
             // type cell.
             run(db, request::update_title, "Alien", kino::type_combo, QString(), id_of(db, "Alien"));
         }},
        {"key written for an old row",
         [](sql_functions &db) {
             // Saving the title under its own name gives the row the key it lacked. SQLite sorts
             // NULL before other values, so the row leaves the first place for the one its key
             // earns.
             run(db, request::update_title, "Old one", kino::type_bluray, QString(), id_of(db, "Old one"));
         }},
        {"lend a title", [](sql_functions &db) { run(db, request::lend_title, "Été", kino::type_dvd, "Chloé"); }},
        {"lend both discs to two",
         [](sql_functions &db) {
             // Two loans in a row for one title, with a different borrower for each disc, before
             // the list is refreshed once.
             run(db, request::lend_title, "Heat", kino::type_dvd, "Paul");
             run(db, request::lend_title, "Heat", kino::type_bluray, "Anne");
         }},
        {"return a title", [](sql_functions &db) { run(db, request::return_title, "Brazil", kino::type_combo); }},
        {"another program's change",
         [](sql_functions &db) {
             // Writes through a second connection, so the program's own code does not see the
             // change being made and cannot know which row to patch.
             QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
             other.setDatabaseName(QSqlDatabase::database().databaseName());
             QVERIFY(other.open());
             // The query is a temporary that ends with its statement, so no query holds the
             // connection when it is removed below.
             QSqlQuery(other).exec(QStringLiteral("UPDATE films SET title = 'Heist', sort_title = 'HEIST' "
                                                  "WHERE title = 'Zodiac';"));
             other.close();
             other = QSqlDatabase();
             QSqlDatabase::removeDatabase(QStringLiteral("other"));
             Q_UNUSED(db);
         }},
        {"reinitialise", [](sql_functions &db) { db.run_query(request::recreate_films_table); }},
    };
    // Besides the full list, these views show only some titles, so a change can bring a row into
    // view or take it out.
    const QStringList views {"action_all", "action_dvd", "action_combo", "action_lent_titles", "filter:e"};
    for (const auto &[name, make_change] : changes) {
        // Fifteen changes in five views give 75 rows, named like "add a title, action_dvd".
        for (const QString &view : views)
            QTest::addRow("%s, %s", name, qPrintable(view)) << view << make_change;
    }
}

void tst_list_patch::change_shows_as_full_reading()
{
    QFETCH(QString, view);
    QFETCH(change, make_change);

    make_catalogue();
    open_window();
    show_view(view);
    // The features pass the list row that was selected.
    constexpr int selected_row = 2;
    select_cells(*m_window, {{selected_row, title_model::title_column}});

    // The spy starts after the view was chosen, so only resets caused by the change are counted.
    QSignalSpy resets(m_window->list_model(), &QAbstractItemModel::modelReset);
    make_change(*m_window->database());
    m_window->refresh_after_change(selected_row);
    // The state is taken at once, without waiting for events, so the patch has to be complete when
    // refresh_after_change returns.
    const list_state patched = state_of(*m_window);
    const bool reset = !resets.isEmpty();
    // The first window is closed before the second opens, so the reference owes nothing to what
    // the first one had in memory.
    m_window.reset();

    // A list read whole: the program started again, then the same row.
    open_window();
    // A new window knows nothing of the earlier selection, so the same row is selected by hand to
    // make the two states comparable.
    m_window->select_row(selected_row);
    QCOMPARE(patched, state_of(*m_window));

    // A list of every title that the program changed itself changes its rows
    // only, in place.
    const bool own_title_change = !QByteArray(QTest::currentDataTag()).startsWith("another")
        && !QByteArray(QTest::currentDataTag()).startsWith("reinitialise");
    // Elsewhere a reset is accepted and only the result counts.
    if (view == QStringLiteral("action_all") && own_title_change)
        QVERIFY(!reset);
}

void tst_list_patch::change_in_large_list_data()
{
    QTest::addColumn<change>("make_change");

    QTest::newRow("add a first title") << change(
        [](sql_functions &db) { run(db, request::insert_title, "A first one", kino::type_dvd); });
    // "Title 4711b" belongs right after "Title 4711" and before "Title 4712", deep inside the
    // list.
    QTest::newRow("add a title among many")
        << change([](sql_functions &db) { run(db, request::insert_title, "Title 4711b", kino::type_combo); });
    QTest::newRow("add a title of a key held twice")
        << change([](sql_functions &db) { run(db, request::insert_title, "Title 7", kino::type_bluray); });
    QTest::newRow("add a last title") << change(
        [](sql_functions &db) { run(db, request::insert_title, "Zz last", kino::type_bluray); });
    // Keys are compared as text, so "Title 99999" comes after "Title 999" and the row goes from
    // near the start to the very end.
    QTest::newRow("move a title far") << change([](sql_functions &db) {
        run(db, request::update_title, "Title 99999", kino::type_dvd, QString(), id_of(db, "Title 12"));
    });
    QTest::newRow("lend a title in place")
        << change([](sql_functions &db) { run(db, request::lend_title, "Title 5000", kino::type_dvd, "Paul"); });
    QTest::newRow("delete a title held twice")
        << change([](sql_functions &db) { run(db, request::delete_title, "Title 0"); });
}

// Past the rows the list keeps and the probes of one reading: the patched
// list shows what the file holds, in its order, and what a list read whole
// shows.
void tst_list_patch::change_in_large_list()
{
    QFETCH(change, make_change);

    // 9000 numbers and 1286 second copies (i = 0, 7, ... 8995) make 10286 rows.
    make_large_catalogue(9000);
    open_window();
    // Every row read once, so that some of the changed ones are kept.
    const list_state before = state_of(*m_window);
    // Proves that the list holds more rows than there are distinct titles, so the second copies
    // are shown too.
    QVERIFY(before.rows.size() > 9000);

    QSignalSpy resets(m_window->list_model(), &QAbstractItemModel::modelReset);
    make_change(*m_window->database());
    m_window->refresh_after_change(0);
    // No reset is allowed for any of these changes: on a list of this size each has to be made in
    // place.
    QVERIFY(resets.isEmpty());
    const list_state patched = state_of(*m_window);

    QStringList stored;
    // The expected order is read through a separate connection, so it does not come from the list
    // code under test.
    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    reader.setDatabaseName(m_folder->database_path());
    QVERIFY(reader.open());
    {
        QSqlQuery query(reader);
        // The Id settles the order of equal keys; without it SQLite would be free to return two
        // copies of a title either way round.
        QVERIFY(query.exec(QStringLiteral("SELECT title FROM films ORDER BY sort_title COLLATE NOCASE, Id;")));
        while (query.next())
            stored << query.value(0).toString();
    }
    reader.close();
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    QCOMPARE(listed_column(*m_window, title_model::title_column), stored);

    m_window.reset();
    open_window();
    // No row is selected in the new window, so refresh_after_change(0) also has to leave selection
    // and current cell as they are after opening.
    QCOMPARE(patched, state_of(*m_window));
}

void tst_list_patch::action_while_order_read_data()
{
    // A row holds either a change or a view. The unused one is an empty function or an empty
    // string, and the test tells them apart by whether make_change can be called.
    QTest::addColumn<int>("parts_read");
    QTest::addColumn<QString>("view");
    QTest::addColumn<change>("make_change");

    const QList<QPair<const char *, change>> changes {
        {"add a title", [](sql_functions &db) { run(db, request::insert_title, "Title 55a", kino::type_combo); }},
        {"move a title far",
         [](sql_functions &db) {
             run(db, request::update_title, "Title 99999", kino::type_dvd, QString(), id_of(db, "Title 12"));
         }},
        {"move a title to the start",
         [](sql_functions &db) {
             run(db, request::update_title, "A title", kino::type_bluray, QString(), id_of(db, "Title 2999"));
         }},
        {"delete a title held twice", [](sql_functions &db) { run(db, request::delete_title, "Title 0"); }},
        {"lend a title", [](sql_functions &db) { run(db, request::lend_title, "Title 2500", kino::type_dvd, "Paul"); }},
        {"another program's change",
         [](sql_functions &) {
             // Deletes a row behind the program's back while its order is only partly read, so the
             // part already shown may no longer fit the file.
             QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
             other.setDatabaseName(QSqlDatabase::database().databaseName());
             QVERIFY(other.open());
             QSqlQuery(other).exec(QStringLiteral("DELETE FROM films WHERE title = 'Title 1';"));
             other.close();
             other = QSqlDatabase();
             QSqlDatabase::removeDatabase(QStringLiteral("other"));
         }},
    };
    // "last row" and the names starting with "key:" are handled in the test itself; the others go
    // to show_view.
    const QStringList views {"action_dvd", "action_lent_titles", "filter:12", "last row", "key:End", "key:Down",
                             "key:PageDown"};
    // Before the first part after the start, and after a few.
    for (const int parts : {0, 3}) {
        // Six changes and seven views, each with 0 and 3 parts, make 26 rows.
        for (const auto &[name, make_change] : changes)
            QTest::addRow("%s, %d parts read", name, parts) << parts << QString() << make_change;
        for (const QString &view : views)
            QTest::addRow("%s, %d parts read", qPrintable(view), parts) << parts << view << change();
    }
}

// The list is shown before its order is read whole: a change, a display
// mode, a filter keystroke or a row far down asked for while the rest is
// still being read show what a list read whole shows.
void tst_list_patch::action_while_order_read()
{
    QFETCH(int, parts_read);
    QFETCH(QString, view);
    QFETCH(change, make_change);

    make_large_catalogue(3000);
    // Has to come before the window is made, as the reading starts with it. The first part and the
    // later ones are both 100 titles.
    display_menu::set_order_parts(100, 100);
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    check_list_model(*m_window);
    m_window->show();
    title_model *model = m_window->list_model();
    // The first titles are shown at once, the others added as they are
    // read; the statistics line waits for the end of the read.
    QVERIFY(model->reading());
    QCOMPARE(model->rowCount(), 100);
    QCOMPARE(model->index(0, title_model::title_column).data().toString(), QStringLiteral("Title 0"));
    QVERIFY(m_window->findChild<QLabel *>(QStringLiteral("statistics_label"))->text().isEmpty());
    // The rest is read from the event loop, so each pass lets the reading go on a little. With 0
    // passes the action comes before any later part.
    for (int i = 0; i < parts_read; ++i)
        QCoreApplication::processEvents();
    // If the reading had already ended, the rest of the test would pass without testing anything.
    QVERIFY(model->reading());
    QCOMPARE(model->rowCount(), model->read_titles());
    // 3000 numbers and 429 second copies (i = 0, 7, ... 2996) make 3429 titles in all.
    QVERIFY(model->rowCount() < 3429);

    const QString last_row = QStringLiteral("last row");
    const QString key_mark = QStringLiteral("key:");
    // A key pressed on the last title read, where the keys would stop if
    // the rest were not read first.
    const int key_row = model->rowCount() - 1;
    // Captures by reference, so the later call acts on whichever window m_window holds by then,
    // with the same key and the same starting row.
    const auto press = [&] {
        m_window->title_table()->setFocus();
        m_window->select_row(key_row);
        const QString key = view.mid(key_mark.size());
        QTest::keyClick(m_window->title_table(), key == QLatin1String("End")    ? Qt::Key_End
                                                 : key == QLatin1String("Down") ? Qt::Key_Down
                                                                                : Qt::Key_PageDown);
    };
    // An empty std::function converts to false, which marks the rows that test a view.
    if (make_change) {
        make_change(*m_window->database());
        m_window->refresh_after_change(0);
    } else if (view == last_row) {
        m_window->title_table()->scrollToBottom();
        // Painting the viewport makes the table ask for the cells at the bottom, as it would on a
        // screen.
        m_window->title_table()->viewport()->grab();
        // "Title 999" is the last in text order, since 9 is above the first digit of "2999".
        // Finding it shows that the last row is not merely the last one read so far.
        QCOMPARE(model->index(model->rowCount() - 1, title_model::title_column).data().toString(),
                 QStringLiteral("Title 999"));
    } else if (view.startsWith(key_mark)) {
        // The rest is read at once, a progress window shown meanwhile (at
        // once here, where it is read too quickly to wait for it).
        list_order_reading::set_progress_delay(0);
        // Made before the key press, because the progress window opens and closes within it.
        shown_windows progress(QStringLiteral("Kinoshelf - Titles"));
        press();
        // Checked without waiting: the key itself has to finish the reading before it moves the
        // current row.
        QVERIFY(!model->reading());
        QCOMPARE(progress.shown, 1);
    } else {
        show_view(view);
    }
    // After a change or a view the rest may still be coming in; the states can be compared only
    // when both lists are complete.
    QTRY_VERIFY(!model->reading());
    const list_state shown = state_of(*m_window);
    m_window.reset();

    // A list read whole, then the same view.
    open_window();
    // Repeats keys and views in the reference window. A change is already in the file and
    // scrolling is not part of list_state, so these two need nothing.
    if (view.startsWith(key_mark))
        press();
    else if (!make_change && view != last_row)
        show_view(view);
    QCOMPARE(shown, state_of(*m_window));
}

void tst_list_patch::search_in_parts_data()
{
    QTest::addColumn<int>("titles"); // 0 for the small catalogue
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("typed");

    // Slices that end between two titles of one name ("Heat", "Alien" and
    // "alien"), around the title that has no key, and a search typed on
    // before the last one ended.
    QTest::newRow("every title, slices of one") << 0 << 1 << "e";
    // The part is the number of titles in a slice: with 2, a slice can end between "Alien" and
    // "alien".
    QTest::newRow("titles of one name, slices of two") << 0 << 2 << "a";
    QTest::newRow("nothing found") << 0 << 3 << "zz";
    // In SQL LIKE an underscore stands for any one character. Whatever the filter makes of it,
    // both ways of searching have to agree.
    QTest::newRow("a wildcard") << 0 << 3 << "_t";
    QTest::newRow("titles beyond U+FFFF") << 0 << 1 << "r ";
    // Slices of 100 over 3429 titles leave the search for "1" unfinished when "2" is typed.
    QTest::newRow("large, typed on") << 3000 << 100 << "12";
    QTest::newRow("large, every title") << 3000 << 700 << "t";
    // A slice larger than the catalogue of 3429 titles takes it all in one go.
    QTest::newRow("large, one slice") << 3000 << 5000 << "99";
}

// The filter searches a large catalogue a slice at a time and shows what
// the search of the whole catalogue shows, and nothing of a search it
// dropped for a newer text.
void tst_list_patch::search_in_parts()
{
    QFETCH(int, titles);
    QFETCH(int, part);
    QFETCH(QString, typed);

    if (titles > 0)
        make_large_catalogue(titles);
    else
        make_catalogue();
    open_window();
    auto *line = m_window->findChild<QLineEdit *>(QStringLiteral("filter_line"));
    // A threshold of 0 makes even the ten titles of the small catalogue go through the search in
    // parts.
    display_menu::set_search_parts(0, part);
    QSignalSpy resets(m_window->list_model(), &QAbstractItemModel::modelReset);
    QTest::keyClicks(line, typed);
    // Each key starts a search; only the last one's result is shown.
    QVERIFY(resets.isEmpty());
    // A single reset proves that the searches for the earlier keys were dropped and did not show
    // their results first.
    QTRY_COMPARE(resets.count(), 1);
    const list_state searched = state_of(*m_window);
    m_window.reset();

    // With the highest threshold no catalogue is large enough for slices, so the second window
    // searches it whole and serves as the reference.
    display_menu::set_search_parts(std::numeric_limits<int>::max(), part);
    open_window();
    QTest::keyClicks(m_window->findChild<QLineEdit *>(QStringLiteral("filter_line")), typed);
    QCOMPARE(searched, state_of(*m_window));
}

void tst_list_patch::nocase_order_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");

    QTest::newRow("letters of two cases") << "alien"
                                          << "ALIEN";
    QTest::newRow("ascii letters") << "Alien"
                                   << "brazil";
    // NOCASE folds A to Z into small letters. The underscore (95) is therefore below a (97), while
    // folding to capitals would put it above A (65).
    QTest::newRow("underscore and letters") << "_"
                                            << "a";
    QTest::newRow("underscore and capitals") << "_"
                                             << "A";
    // The same trap with a bracket: [ is 91, between B (66) and b (98).
    QTest::newRow("bracket and letters") << "["
                                         << "b";
    // SQLite's NOCASE folds ASCII letters only, so these two are different keys.
    QTest::newRow("accented capital not folded") << "É"
                                                 << "é";
    QTest::newRow("accent after ascii") << "é"
                                        << "z";
    QTest::newRow("prefix") << "HEAT"
                            << "heat 2";
    QTest::newRow("empty") << ""
                           << "a";
    // UTF-8 sorts by code point, which puts U+1F600 after U+E000. Compared by UTF-16 units the
    // order would turn round, since the first surrogate, D83D, is below E000.
    QTest::newRow("beyond U+FFFF and private use") << "\U0001F600"
                                                   << "\uE000";
    QTest::newRow("beyond U+FFFF and U+FFFD") << "x\U0001F600"
                                              << "x\uFFFD";
    // Here the first surrogates already differ, D83D against D83C, so units and code points agree.
    QTest::newRow("two beyond U+FFFF") << "\U0001F600"
                                       << "\U0001F31F";
    // Compared as text, "10" comes before "9".
    QTest::newRow("digits") << "10"
                            << "9";
}

void tst_list_patch::nocase_order()
{
    QFETCH(QString, left);
    QFETCH(QString, right);

    // SQLite itself is the judge: the list sorts keys in C++ and the file sorts them in SQL, and a
    // patched row lands in the right place only if both agree.
    QSqlDatabase sqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("order"));
    sqlite.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(sqlite.open());
    {
        QSqlQuery query(sqlite);
        // Four placeholders for two values, filled as left, right, left, right. The result is 0
        // for equal keys, -1 when left comes first and 1 otherwise.
        QVERIFY(query.prepare(QStringLiteral("SELECT CASE WHEN ? = ? COLLATE NOCASE THEN 0 "
                                             "WHEN ? < ? COLLATE NOCASE THEN -1 ELSE 1 END;")));
        for (const QString &value : {left, right, left, right})
            query.addBindValue(value);
        QVERIFY(query.exec() && query.next());
        const int sqlite_order = query.value(0).toInt();
        const int order = compare_sort_keys(left, right);
        // Only the sign of the C++ result has a meaning, so it is brought to -1, 0 or 1 before the
        // comparison.
        QCOMPARE(order < 0 ? -1 : order > 0 ? 1 : 0, sqlite_order);
        // Swapping the two keys has to turn the order exactly round, or a search by halves could
        // go the wrong way.
        QCOMPARE(compare_sort_keys(right, left), -order);
    }
    // The block above has ended the query, so the connection can be closed and removed, and its
    // name is free for the next data row.
    sqlite.close();
    sqlite = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("order"));
}

QTEST_MAIN(tst_list_patch)
#include "tst_list_patch.moc"

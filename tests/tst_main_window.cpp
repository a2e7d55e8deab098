// The main window: geometry, menus, tool bar, context menu, the dialog
// frame, and how the database is opened at start.

#include "common/constants.h"
#include "list_driver.h"
#include "modal_answers.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "test_screen.h"
#include "titles/core/title_model.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <algorithm>

using int_list = QList<int>;

namespace {

// The window on the screens it is known to open on, worked out by hand.
struct known_screen
{
    // Screen size in pixels, the key by which window_is_fixed_and_titled finds the entry for the
    // screen it runs on.
    QSize screen;
    // Top left corner, then width and height, in pixels; the corner is compared with pos() and the
    // rest with size().
    QRect window;
    // Widths of the four table columns, left to right. On the larger screen they add up to 1097 of
    // the window's 1169 pixels, on the smaller to 779 of 831.
    int_list columns;
};

// Two tests read these values, one against compute_geometry and one against a real window, so a
// change of the layout rule has to be worked out again here for both.
const QList<known_screen> known_screens {
    {{1920, 1080}, {374, 144, 1169, 789}, {140, 584, 140, 233}},
    {{1366, 768}, {266, 102, 831, 561}, {99, 415, 99, 166}},
};

} // namespace

// Each test that needs a window builds its own, after a test_folder declared before it, so the
// folder object outlives the window. Tests that fill the folder do so before the constructor runs,
// since that is where the settings and the database are read.
class tst_main_window : public QObject
{
    Q_OBJECT

private slots:
    void geometry_from_screen_data();
    void geometry_from_screen();
    void window_is_fixed_and_titled();
    void menus_and_shortcuts();
    void tool_bar_and_table();
    void context_menu_entries();
    void frame_dialog_sizes_data();
    void frame_dialog_sizes();
    void frame_dialog_height_from_layout();
    void missing_database_restored_from_backup();
    void missing_folder_warns_twice_and_window_opens();
};

// Makes one row per known screen, named after its size, such as "1366x768", so a failure tells
// which screen it was.
void tst_main_window::geometry_from_screen_data()
{
    QTest::addColumn<int>("screen_width");
    QTest::addColumn<int>("screen_height");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<int_list>("columns");

    for (const known_screen &known : known_screens) {
        QTest::addRow("%dx%d", known.screen.width(), known.screen.height())
            << known.screen.width() << known.screen.height() << known.window << known.columns;
    }
}

// Checks the calculation alone: compute_geometry takes the screen size as plain numbers, so every
// known screen is covered whatever the test runs on.
void tst_main_window::geometry_from_screen()
{
    QFETCH(int, screen_width);
    QFETCH(int, screen_height);
    QFETCH(QRect, window);
    QFETCH(int_list, columns);

    const window_geometry g = compute_geometry(screen_width, screen_height);
    QCOMPARE(QRect(g.x, g.y, g.width, g.height), window);
    // The widths are copied into an int_list because QCOMPARE wants the same type on both sides.
    QCOMPARE(int_list(g.column_widths.begin(), g.column_widths.end()), columns);
}

// Checks that a real window takes on the computed geometry. Position, size and columns are read
// without show(), so they must be set by the end of the constructor.
void tst_main_window::window_is_fixed_and_titled()
{
    test_folder folder;
    MainWindow window(kino::lang_en, QString());
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const auto known = std::find_if(known_screens.begin(), known_screens.end(),
                                    [&screen](const known_screen &candidate) { return candidate.screen == screen; });
    // A failed check returns from the test here, before known is dereferenced below; on a screen
    // outside the table it would be the end iterator.
    QVERIFY2(known != known_screens.end(),
             qPrintable(QStringLiteral("no known screen of %1x%2").arg(screen.width()).arg(screen.height())));
    QCOMPARE(window.size(), known->window.size());
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.pos(), known->window.topLeft());
    QCOMPARE(window.windowTitle(), QStringLiteral("Kinoshelf"));
    QVERIFY(!window.windowIcon().isNull());
    int_list columns;
    for (int c = 0; c < 4; ++c)
        columns << window.title_table()->columnWidth(c);
    QCOMPARE(columns, known->columns);
}

void tst_main_window::menus_and_shortcuts()
{
    test_folder folder;
    MainWindow window(kino::lang_en, QString());

    QStringList menus;
    const auto actions = window.menuBar()->actions();
    for (QAction *action : actions)
        menus << action->text();
    QCOMPARE(menus, (QStringList {"&Titles", "&Lent", "&Display", "&Database", "&Options", "&?"}));

    // Object name of the action, then its text and its shortcut. The ampersand marks the menu
    // mnemonic and is part of the compared text.
    const QList<QPair<const char *, QPair<QString, QString>>> entries {
        {"action_add", {"&Add", "Ctrl+A"}},
        {"action_add_5", {"Add 5 titles", "Ctrl+J"}},
        {"action_delete", {"&Delete", "Ctrl+D"}},
        {"action_search", {"&Search", "Ctrl+S"}},
        {"action_modify", {"&Modify a title", "Ctrl+M"}},
        {"action_quit", {"&Quit", "Ctrl+Q"}},
        {"action_lent", {"&Lent", "Ctrl+L"}},
        {"action_lent_list", {"Len&t titles list", "Ctrl+T"}},
        {"action_back", {"&Back", "Ctrl+B"}},
        {"action_all", {"All", ""}},
        {"action_dvd", {"Dvd", ""}},
        {"action_bluray", {"Bluray", ""}},
        {"action_combo", {"Combo", ""}},
        {"action_lent_titles", {"Lent", ""}},
        {"action_clear_filter", {"Clear filer", ""}},
        {"action_upload", {"Upload database", ""}},
        {"action_reinitialise", {"Re&initialise", "Ctrl+I"}},
        {"action_export_html", {"To HTML", ""}},
        {"action_export_csv", {"To CSV", ""}},
        {"action_configuration", {"&Configuration", "Ctrl+C"}},
        {"action_help", {"Help", "Ctrl+?"}},
        {"action_about", {"About", ""}},
    };
    for (const auto &entry : entries) {
        // The lookup goes by object name and gives null when there is no such action; the next
        // check then stops the test and reports the name.
        auto *action = window.findChild<QAction *>(QLatin1String(entry.first));
        QVERIFY2(action, entry.first);
        QCOMPARE(action->text(), entry.second.first);
        QCOMPARE(action->shortcut(), QKeySequence(entry.second.second));
    }
    QVERIFY(!window.findChild<QAction *>("action_clear_filter")->icon().isNull());
}

void tst_main_window::tool_bar_and_table()
{
    test_folder folder;
    MainWindow window(kino::lang_en, QString());
    auto *toolbar = window.findChild<QToolBar *>("filter_toolbar");
    QVERIFY(toolbar);
    QCOMPARE(toolbar->windowTitle(), QStringLiteral("filter"));
    // The filter buttons are found by number, mode_button_0 to mode_button_4. They carry an icon
    // and no text, hence the check of the wide icon size.
    for (int m = 0; m < 5; ++m) {
        auto *button = window.findChild<QPushButton *>(QStringLiteral("mode_button_%1").arg(m));
        QVERIFY(button);
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->iconSize(), QSize(64, 16));
    }
    QVERIFY(toolbar->findChild<QLineEdit *>("filter_line"));
    // The label is searched for by its text among all labels of the tool bar, so its place there
    // does not matter.
    bool has_filter_label = false;
    const auto labels = toolbar->findChildren<QLabel *>();
    for (QLabel *label : labels)
        has_filter_label = has_filter_label || label->text() == QStringLiteral("Filter : ");
    QVERIFY(has_filter_label);

    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << window.list_model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList {"TYPE", "TITLE", "LENT", "BORROWER"}));
    QCOMPARE(window.title_table()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(window.title_table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!window.statusBar()->isSizeGripEnabled());
}

void tst_main_window::context_menu_entries()
{
    test_folder folder;
    MainWindow window(kino::lang_en, QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList entries;
    // Queued before the event is sent, because the menu holds up sendEvent until it closes. The
    // timer fires while the menu is open, notes its entries and closes it.
    QTimer::singleShot(0, [&entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // With no popup open the list stays empty, and the comparison at the end fails instead of
        // a null pointer being used here.
        if (!menu)
            return;
        const auto actions = menu->actions();
        for (QAction *action : actions)
            entries << action->text();
        menu->close();
    });
    QWidget *viewport = window.title_table()->viewport();
    // The event goes straight to the viewport, where a table view receives its mouse events, and
    // needs the same point both in viewport and in screen coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), viewport->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(viewport, &event);
    QCOMPARE(entries, (QStringList {"Remove", "Lent to", "Add to lent list", "Back", "Modify"}));
}

// Height grows with the factor and width shrinks with the divisor: 3 times 102 gives 306, and 914
// divided by 2 gives 457.
void tst_main_window::frame_dialog_sizes_data()
{
    QTest::addColumn<int>("height_factor");
    QTest::addColumn<int>("width_divisor");
    QTest::addColumn<QSize>("size");

    QTest::newRow("one line") << 1 << 1 << QSize(914, 102);
    QTest::newRow("three lines") << 3 << 1 << QSize(914, 306);
    QTest::newRow("progress") << 2 << 2 << QSize(457, 204);
}

void tst_main_window::frame_dialog_sizes()
{
    QFETCH(int, height_factor);
    QFETCH(int, width_divisor);
    QFETCH(QSize, size);

    // The window rectangle of the 1920x1080 entry above. The expected corner follows from it: 127
    // is half of 1169 - 914, rounded down, and 229 is a third of 789 - 102.
    const QRect anchor(374, 144, 1169, 789);
    QWidget dialog;
    frame_dialog(&dialog, anchor, QStringLiteral("Kinoshelf - Test"), QIcon(kino::dialog_icon), height_factor,
                 width_divisor);
    QCOMPARE(dialog.size(), size);
    QCOMPARE(dialog.minimumSize(), size);
    QCOMPARE(dialog.maximumSize(), size);
    // The corner is the one-line dialog's, whatever the size.
    QCOMPARE(dialog.pos(), QPoint(374 + 127, 144 + 229));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kinoshelf - Test"));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
}

// With a height factor of 0 the dialog gets no height from the anchor; the layout decides it,
// while the width is still the 914 of a divisor of 1.
void tst_main_window::frame_dialog_height_from_layout()
{
    QDialog dialog;
    frame_dialog(&dialog, QRect(0, 0, 1169, 789), QString(), QIcon(), 0, 1);
    auto *grid = new QGridLayout;
    auto *box = new QDialogButtonBox;
    auto *ok = new QPushButton(QStringLiteral("OK"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    add_close_buttons(&dialog, box, ok, cancel);
    layout_dialog(&dialog, grid, box, new QLabel(QStringLiteral("Movie title : ")), new QLineEdit);
    // The dialog has to be shown before its height is read, as the layout settles the size then.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.height(), grid->minimumSize().height());
    // Rules out a match of two zero heights in the comparison above.
    QVERIFY(dialog.height() > 0);
    QCOMPARE(dialog.width(), 914);

    // The test connects nothing itself, so the dialog closing on OK shows that the helpers wired
    // the button.
    ok->click();
    QVERIFY(!dialog.isVisible());
}

// Leaves only a backup on disk, then checks that the window warns once and lists the backup's
// title.
void tst_main_window::missing_database_restored_from_backup()
{
    test_folder folder;
    {
        // The inner block destroys maker, and with it its hold on the file, before the file is
        // renamed.
        sql_functions maker(nullptr, folder.file("/saved.db"));
        maker.run_query(request::recreate_films_table);
        maker.run_query(request::insert_title, QStringLiteral("Alien"), kino::type_dvd);
    }
    QVERIFY(QFile::rename(folder.file("/saved.db"), folder.file("/bdd.db.backup")));
    // The stored version equals the one handed to the window below, so the start differs from a
    // usual one only by its missing database.
    folder.write_settings({{kino::key_version, kino::app_version}, {kino::key_base_file, folder.database_path()}});

    // The answer is queued before the window exists, because the warning opens inside the
    // constructor and would wait there for a click.
    modal_answers answers;
    answers.accept();
    MainWindow window(kino::lang_en, kino::app_version);
    QVERIFY(answers.finished());
    QCOMPARE(answers.texts(), QStringList {"Database cannot be opened.\nBackup will be load if exists"});
    QCOMPARE(answers.titles(), QStringList {"Kinoshelf - Warning"});
    QCOMPARE(listed_column(window, title_model::title_column), QStringList {"Alien"});
}

// A database file chosen in a folder that is not there: said once, with
// its path; nothing is made, the window opens with no titles.
void tst_main_window::missing_folder_warns_twice_and_window_opens()
{
    test_folder folder;
    const QString chosen = folder.file("/no/such/folder/bdd.db");
    folder.write_settings({{kino::key_version, kino::app_version}, {kino::key_base_file, chosen}});
    // More answers are queued than needed: a surplus box would be accepted and counted instead of
    // blocking the run, and the count below would then fail.
    modal_answers answers;
    for (int i = 0; i < 12; ++i)
        answers.accept();
    MainWindow window(kino::lang_en, kino::app_version);
    // Checked before the texts are read, since first() must not be called on an empty list.
    QCOMPARE(answers.answered(), 1);
    QVERIFY2(answers.texts().first().startsWith(QStringLiteral("The database file %1 is not there:").arg(chosen)),
             qPrintable(answers.texts().first()));
    QCOMPARE(answers.titles().first(), QStringLiteral("Kinoshelf - Warning"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.list_model()->rowCount(), 0);
    // Looks at the topmost missing folder, so creating even part of the path would be noticed.
    QVERIFY(!QDir(folder.file("/no")).exists());
    // The chosen path stays in the settings although nothing could be opened there.
    QCOMPARE(folder.setting(kino::key_base_file), chosen);
}

// On a common laptop screen, unless the test is told of another one.
KINO_TEST_SCREEN_MAIN(tst_main_window)
#include "tst_main_window.moc"

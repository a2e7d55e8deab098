// The keyboard in the forms and the main window: Return or Enter is OK,
// Escape is Cancel, Tab goes through a form's fields and then OK and Cancel,
// Tab leaves the list, Ctrl+F reaches the filter line and F1 opens the help
// window; the image-only buttons have names.

#include "tst_title_fixture.h"

#include "common/app_paths.h"
#include "test_screen.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSettings>
#include <QTextBrowser>
#include <QToolBar>

namespace {

// Finds the widget that a key press should go to. QWidget::focusWidget() gives the child that has,
// or would get, the focus inside this window, so it works even before the window is active. When
// no child has had the focus, the key goes to the window itself, which can still handle Return or
// Escape.
QWidget *key_target(QWidget *window)
{
    QWidget *focus = window->focusWidget();
    return focus ? focus : window;
}

// Turns the value of a "key:" step into a Qt key. Any value other than "Return" and "Enter"
// becomes Escape, so a misspelt key name in a row is sent as Escape and not reported.
Qt::Key key_named(const QString &name)
{
    if (name == QLatin1String("Return"))
        return Qt::Key_Return;
    if (name == QLatin1String("Enter"))
        return Qt::Key_Enter;
    return Qt::Key_Escape;
}

} // namespace

// Qt Test calls the slot ending in _data first and then runs the slot of the same name once for
// each row it added. The test slots each build their own title_fixture, so no row relies on what
// another has stored.
class tst_dialog_keys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void return_and_escape_data();
    void return_and_escape();
    void tab_leaves_the_list();
    void tab_reaches_ok_then_cancel_data();
    void tab_reaches_ok_then_cancel();
    void filter_and_help_keys();
    void image_buttons_are_named_data();
    void image_buttons_are_named();
};

void tst_dialog_keys::initTestCase()
{
    // Qt's own dialogs are ordinary widgets that can be found and sent key events from here; the
    // platform's native ones are not.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_dialog_keys::return_and_escape_data()
{
    // Steps, in order, on the one open window:
    //   type:TEXT   types into its focused field
    //   pick:N      selects row N of its list and gives the list the focus
    //   focus:TEXT  gives the focus to its button with this text
    //   tick:TEXT   clicks its radio button with this text
    //   name:TEXT   answers the borrower box that the next key opens
    //   key:K       presses Return, Enter (keypad) or Escape where the focus is
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("keep_names"); // Conf/KeepName afterwards
    QTest::addColumn<QStringList>("shown"); // the list afterwards; empty: every stored title

    const QString alien = unlent(kino::type_dvd, "Alien").text();
    const QString heat = unlent(kino::type_combo, "Heat").text();
    const QString brazil = dvd_lent_to("Brazil", "Paul").text();
    // Follows the seeding order in return_and_escape(). The lists are compared element by element,
    // so a change in that order must be made in both places.
    const QStringList untouched {alien, heat, brazil};
    const QString up = unlent(kino::type_dvd, "Up").text();

    // A new title is expected at the end, after the three seeded ones.
    QTest::newRow("add: Return in the field") << "action_add" << QStringList {"type:Up", "key:Return"}
                                              << (untouched + QStringList {up}) << "1" << QStringList();
    QTest::newRow("add: keypad Enter in the field") << "action_add" << QStringList {"type:Up", "key:Enter"}
                                                    << (untouched + QStringList {up}) << "1" << QStringList();
    QTest::newRow("add: Escape") << "action_add" << QStringList {"type:Up", "key:Escape"} << untouched << "1"
                                 << QStringList();
    QTest::newRow("add: Return on OK") << "action_add" << QStringList {"type:Up", "focus:OK", "key:Return"}
                                       << (untouched + QStringList {up}) << "1" << QStringList();
    QTest::newRow("add: Return on Cancel")
        << "action_add" << QStringList {"type:Up", "focus:Cancel", "key:Return"} << untouched << "1" << QStringList();
    // One of the form's five titles is filled in, and exactly one new row is expected: the fields
    // left blank must store nothing.
    QTest::newRow("add five: Return") << "action_add_5" << QStringList {"type:Up", "key:Return"}
                                      << (untouched + QStringList {up}) << "1" << QStringList();
    // The first Return takes "Hea" from the search form to the result list, and the second
    // confirms row 0 there. Heat is gone afterwards, while Alien and Brazil keep their order.
    QTest::newRow("delete: Return in both forms")
        << "action_delete" << QStringList {"type:Hea", "key:Return", "pick:0", "key:Return"}
        << QStringList {alien, brazil} << "1" << QStringList();
    QTest::newRow("delete: Escape in the result list")
        << "action_delete" << QStringList {"type:Hea", "key:Return", "pick:0", "key:Escape"} << untouched << "1"
        << QStringList();
    QTest::newRow("delete: Escape in the search form")
        << "action_delete" << QStringList {"type:Hea", "key:Escape"} << untouched << "1" << QStringList();
    // The third Return confirms the title form. The row stays a combo and stays in second place;
    // just its title changes from Heat to Ronin.
    QTest::newRow("modify: Return in the three forms")
        << "action_modify" << QStringList {"type:Hea", "key:Return", "pick:0", "key:Return", "type:Ronin", "key:Return"}
        << QStringList {alien, unlent(kino::type_combo, "Ronin").text(), brazil} << "1" << QStringList();
    QTest::newRow("modify: Escape in the title form")
        << "action_modify" << QStringList {"type:Hea", "key:Return", "pick:0", "key:Return", "type:Ronin", "key:Escape"}
        << untouched << "1" << QStringList();
    // The name step stands before the key that opens the borrower box, because the answer has to
    // be ready by the time the box appears.
    QTest::newRow("lend: Return in both forms")
        << "action_lent" << QStringList {"type:Ali", "key:Return", "pick:0", "name:Anne", "key:Return"}
        << QStringList {dvd_lent_to("Alien", "Anne").text(), heat, brazil} << "1" << QStringList();
    QTest::newRow("lend: Escape in the result list")
        << "action_lent" << QStringList {"type:Ali", "key:Return", "pick:0", "key:Escape"} << untouched << "1"
        << QStringList();
    // After the return, Brazil is expected with "0" and three empty values behind its title, in
    // its old third place.
    QTest::newRow("return: Return in both forms")
        << "action_back" << QStringList {"type:Bra", "key:Return", "pick:0", "key:Return"}
        << QStringList {alien, heat, film {kino::type_dvd, "Brazil", "0", QString(), QString(), QString()}.text()}
        << "1" << QStringList();
    // A row is selected, so OK would have something to act on; with the focus on Cancel, Return
    // must still change nothing.
    QTest::newRow("return: Return on Cancel in the result list")
        << "action_back" << QStringList {"type:Bra", "key:Return", "pick:0", "focus:Cancel", "key:Return"} << untouched
        << "1" << QStringList();
    QTest::newRow("lend: keypad Enter on Cancel in the search form")
        << "action_lent" << QStringList {"type:Ali", "focus:Cancel", "key:Enter"} << untouched << "1" << QStringList();
    QTest::newRow("return: Escape in the search form")
        << "action_back" << QStringList {"type:Bra", "key:Escape"} << untouched << "1" << QStringList();
    // The setting starts as 1 in return_and_escape(), so "0" shows that Return saved the choice,
    // and "1" in the Escape row that it was dropped.
    QTest::newRow("configuration: Return")
        << "action_configuration" << QStringList {"tick:Don't keep", "key:Return"} << untouched << "0" << QStringList();
    QTest::newRow("configuration: Escape")
        << "action_configuration" << QStringList {"tick:Don't keep", "key:Escape"} << untouched << "1" << QStringList();
    QTest::newRow("help: Return") << "action_help" << QStringList {"key:Return"} << untouched << "1" << QStringList();
    QTest::newRow("help: Escape") << "action_help" << QStringList {"key:Escape"} << untouched << "1" << QStringList();
    // A search narrows the list without touching the stored titles, so the expected list is given
    // separately here: "Hea" leaves Heat alone.
    QTest::newRow("search: Return") << "action_search" << QStringList {"type:Hea", "key:Return"} << untouched << "1"
                                    << QStringList {"Heat"};
    QTest::newRow("search: Escape") << "action_search" << QStringList {"type:Hea", "key:Escape"} << untouched << "1"
                                    << QStringList {"Alien", "Brazil", "Heat"};
}

void tst_dialog_keys::return_and_escape()
{
    QFETCH(QString, action);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, stored);
    QFETCH(QString, keep_names);
    QFETCH(QStringList, shown);

    title_fixture program;
    QDir(app_paths::application_dir()).mkpath(QStringLiteral("help"));
    // QFile::copy() does not create folders, hence the mkpath() before it. It does not overwrite
    // either, so a help file that is already there stays as it is.
    QFile::copy(QStringLiteral(KINO_BINARY_DIR "/help/help_en.html"), app_paths::file("/help/help_en.html"));
    {
        // The inner block ends the life of this QSettings before the action is triggered; its
        // destructor writes the pending values to the file.
        QSettings settings(app_paths::file(kino::settings_file), QSettings::IniFormat);
        settings.setValue(kino::key_version, kino::app_version);
        settings.setValue(kino::key_lang, kino::lang_en);
        settings.setValue(kino::key_keep_name, 1);
    }
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_combo, "Heat"), dvd_lent_to("Brazil", "Paul")});
    // The temporary byte array lives until the end of this statement, so the pointer is valid for
    // the duration of the call but must not be kept in a variable.
    program.trigger(action.toLatin1().constData());

    // Declared outside the loop because a name step prepares the answer and a later key step uses
    // it.
    modal_answers answers;
    for (const QString &step : std::as_const(steps)) {
        // Looked up again at each step, since a key may have closed one form and opened the next.
        QWidget *window = open_window();
        QVERIFY2(window, qPrintable(step));
        // The step is split at its first colon: "type:Up" gives "type" and "Up". The value takes
        // everything after that colon, so it may contain colons itself.
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString value = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("type")) {
            // No step moves the focus to a field, so typing relies on the form opening with the
            // focus in a line edit. Otherwise the cast gives null and the row stops here with the
            // step's text.
            auto *field = qobject_cast<QLineEdit *>(window->focusWidget());
            QVERIFY2(field, qPrintable(step));
            type_into(field, value);
        } else if (verb == QLatin1String("pick")) {
            QListView *list = result_list_of(window);
            QVERIFY(list);
            select_in_list(list, {value.toInt()});
            // The next key must start from the list, as it would for a user who has just picked a
            // row.
            list->setFocus();
        } else if (verb == QLatin1String("focus")) {
            QPushButton *button = button_of(window, value);
            QVERIFY2(button, qPrintable(step));
            button->setFocus();
        } else if (verb == QLatin1String("tick")) {
            QRadioButton *choice = nullptr;
            // The loop does not stop at a match, so the last button with this text would win.
            // Without a match the choice stays null and the check below fails.
            for (QRadioButton *radio : window->findChildren<QRadioButton *>())
                choice = radio->text() == value ? radio : choice;
            QVERIFY2(choice, qPrintable(step));
            choice->click();
        } else if (verb == QLatin1String("name")) {
            answers.type_and_accept(value);
        } else {
            // Every verb not handled above ends up here as a key press. "key:Enter" also carries
            // the keypad modifier, as the Enter key of a real keypad does.
            QTest::keyClick(key_target(window), key_named(value),
                            value == QLatin1String("Enter") ? Qt::KeypadModifier : Qt::NoModifier);
        }
    }
    QTRY_VERIFY(answers.finished());
    // The last key closed the last window.
    QTRY_VERIFY(!open_window());
    QCOMPARE(program.stored(), stored);
    // Read as text, so that the number 1 written above and whatever the program saves compare in
    // the same form.
    QCOMPARE(
        QSettings(app_paths::file(kino::settings_file), QSettings::IniFormat).value(kino::key_keep_name).toString(),
        keep_names);
    // An empty expectation is filled in from the stored rows: the part between the first and
    // second bar is the title. Alien, Heat, Brazil becomes Alien, Brazil, Heat after sorting, the
    // order in which the list has to show them.
    if (shown.isEmpty()) {
        for (const QString &row : std::as_const(stored))
            shown.append(row.section(QLatin1Char('|'), 1, 1));
        shown.sort();
    }
    QCOMPARE(program.shown_titles(), shown);
}

// A QTableView by default uses Tab to move from cell to cell, which would trap the keyboard in the
// list. This walks out of it and back in.
void tst_dialog_keys::tab_leaves_the_list()
{
    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_combo, "Heat")});
    MainWindow &window = program.window();
    QApplication::setActiveWindow(&window);
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView *list = window.title_table();
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());

    auto *filter = window.findChild<QLineEdit *>("filter_line");
    QTest::keyClick(list, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), filter);
    // On to the display buttons, then back to the list.
    QTest::keyClick(filter, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.findChild<QPushButton *>("mode_button_0"));
    // The first Backtab goes from the display button to the filter line, the second from there to
    // the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), list);
}

void tst_dialog_keys::tab_reaches_ok_then_cancel_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("fragment"); // typed into the search form, then Return, when not empty
    // The starting widget is not part of the walk. The add form opens in its title field, so its
    // walk begins with "type".
    QTest::addColumn<QStringList>("walk"); // where Tab goes from the focus the form opens with
    QTest::addColumn<bool>("tail_only"); // the walk's last steps only

    QTest::newRow("add") << "action_add"
                         << "" << QStringList {"type", "OK", "Cancel"} << false;
    // Five pairs of title and type, less the title where the walk starts, leave five types and
    // four titles before OK and Cancel.
    QTest::newRow("add five") << "action_add_5"
                              << "" << QStringList {"type", "title", "type", "title", "type",  "title",
                                                    "type", "title", "type", "OK",    "Cancel"}
                              << false;
    QTest::newRow("search") << "action_search"
                            << "" << QStringList {"OK", "Cancel"} << false;
    // The letter "a" occurs in both seeded titles, Alien and Heat. The walk starts from the result
    // list that the search leads to.
    QTest::newRow("delete result list") << "action_delete"
                                        << "a" << QStringList {"OK", "Cancel"} << false;
    QTest::newRow("lend search") << "action_lent"
                                 << "" << QStringList {"OK", "Cancel"} << false;
    QTest::newRow("lend result list") << "action_lent"
                                      << "a" << QStringList {"OK", "Cancel"} << false;
    // The widgets ahead of OK are not spelled out for this form; just the last two stops are
    // compared.
    QTest::newRow("configuration") << "action_configuration"
                                   << "" << QStringList {"OK", "Cancel"} << true;
}

// The keyboard goes through a form's own fields first, then OK, then Cancel,
// and back to where the form opened.
void tst_dialog_keys::tab_reaches_ok_then_cancel()
{
    QFETCH(QString, action);
    QFETCH(QString, fragment);
    QFETCH(QStringList, walk);
    QFETCH(bool, tail_only);

    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_combo, "Heat")});
    program.trigger(action.toLatin1().constData());
    if (!fragment.isEmpty()) {
        QWidget *search = open_window();
        QVERIFY(search);
        // Typing and Return finish the search form, so that the next open_window() finds the
        // result list.
        type_into(qobject_cast<QLineEdit *>(search->focusWidget()), fragment);
        QTest::keyClick(search->focusWidget(), Qt::Key_Return);
    }
    QWidget *form = open_window();
    QVERIFY(form);
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Marks both the beginning and the end of the round trip.
    QWidget *start = QApplication::focusWidget();
    QVERIFY(start && start->window() == form);

    QStringList walked;
    // The longest expected walk has 11 stops, so 20 is ample. The limit ends the loop if Tab never
    // comes back to the start, and the focus check after it then fails.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now == start)
            break;
        if (auto *button = qobject_cast<QPushButton *>(now))
            walked << button->text();
        else
            walked << (qobject_cast<QComboBox *>(now) ? "type" : "title");
    }
    // With two expected stops and, say, six walked, mid(4) keeps the last two.
    QCOMPARE(tail_only ? walked.mid(walked.size() - walk.size()) : walked, walk);
    // For a row that compares just the tail, this also rules out an OK met earlier in the walk.
    QCOMPARE(walked.count("OK"), 1);
    QCOMPARE(QApplication::focusWidget(), start);
    press(form, "Cancel");
}

void tst_dialog_keys::filter_and_help_keys()
{
    title_fixture program;
    QDir(app_paths::application_dir()).mkpath(QStringLiteral("help"));
    QFile::copy(QStringLiteral(KINO_BINARY_DIR "/help/help_en.html"), app_paths::file("/help/help_en.html"));
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_combo, "Heat")});
    MainWindow &window = program.window();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.title_table()->setFocus();

    // Ctrl+F puts the cursor in the filter line, whatever it holds.
    auto *filter = window.findChild<QLineEdit *>("filter_line");
    // Leaves old text in the line, and the focus then goes back to the list, so that Ctrl+F has
    // both something to replace and a move to make.
    QTest::keyClicks(filter, QStringLiteral("Hea"));
    window.title_table()->setFocus();
    QTest::keyClick(window.title_table(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), filter);
    QTest::keyClicks(filter, QStringLiteral("Ali"));
    // Nothing here clears the line, so "Ali" and not "HeaAli" means that Ctrl+F selected the old
    // text and typing replaced it.
    QCOMPARE(filter->text(), QStringLiteral("Ali"));
    QCOMPARE(program.shown_titles(), QStringList {"Alien"});

    // F1 opens the help window.
    QTest::keyClick(filter, Qt::Key_F1);
    auto *help = qobject_cast<QTextBrowser *>(open_window());
    QVERIFY(help);
    QCOMPARE(help->windowTitle(), QStringLiteral("Kinoshelf - Help"));
    help->close();
}

// Pairs of object name and expected text. The filter line is checked along with the five display
// buttons.
void tst_dialog_keys::image_buttons_are_named_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("all") << "mode_button_0"
                         << "All titles";
    QTest::newRow("dvd") << "mode_button_1"
                         << "DVDs";
    QTest::newRow("bluray") << "mode_button_2"
                            << "Blu-rays";
    QTest::newRow("combo") << "mode_button_3"
                           << "Combos";
    QTest::newRow("lent") << "mode_button_4"
                          << "Lent titles";
    QTest::newRow("filter") << "filter_line"
                            << "Filter titles";
}

void tst_dialog_keys::image_buttons_are_named()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    title_fixture program;
    // Searched for as a plain QWidget, because the names cover both buttons and a line edit.
    auto *widget = program.window().findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), text);
    // The tool tip serves the mouse, while the accessible name is what a screen reader announces;
    // both must carry the same text.
    QCOMPARE(widget->accessibleName(), text);
}

// On a common screen: where the tool bar has room for the filter line.
KINO_TEST_SCREEN_MAIN(tst_dialog_keys)
#include "tst_dialog_keys.moc"

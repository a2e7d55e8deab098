// What a screen reader and the keyboard alone get from the program: every
// control that takes the focus has a name and no markup in it, the mode
// shown is exposed, the keyboard reaches the titles the actions act on, and
// every result form opens with the focus in its list.

#include "tst_title_fixture.h"

#include "accessible_reading.h"
#include "common/app_paths.h"
#include "import/ui/import_list.h"
#include "store/borrower_functions.h"
#include "test_screen.h"
#include "ui/progress_window.h"

#include <QAccessible>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// Qt keeps the interface in its own cache, so callers must not delete it. It is null for a null
// widget.
QAccessibleInterface *interface_of(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

// A widget without an interface gives an empty name, which the walk below then reports as having
// no name.
QString accessible_name(QWidget *widget)
{
    QAccessibleInterface *accessible = interface_of(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

bool has_markup(const QString &text)
{
    // A tag needs a letter after the "<" and an optional slash: "<b>" and "</b>" match, "a < 3"
    // does not. The expression is static, so it is compiled once.
    static const QRegularExpression tag(QStringLiteral("<\\s*/?\\s*[A-Za-z][^>]*>"));
    return tag.match(text).hasMatch();
}

// Every control of the window a user can reach with Tab, on every page of
// its tabs, with what a screen reader calls it; the faults, one a line.
QStringList unnamed_controls(QWidget *window, int &walked)
{
    QStringList faults;
    const auto widgets = window->findChildren<QWidget *>();
    // Strong and wheel focus include the Tab bit, click focus does not. Controls on a tab page
    // that is not in front are invisible without being hidden themselves, so isHidden() lets them
    // through where a test of isVisible() would drop them.
    for (QWidget *widget : widgets) {
        // A widget with a focus proxy hands the focus on: the proxy is walked.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->isWindow() || widget->focusProxy())
            continue;
        // Parts of another control (the tab bar's scroll arrows) that the
        // control keeps hidden are not reached.
        if (widget->isHidden())
            continue;
        // Counted up from what the caller passed in, so that the caller can tell a window without
        // faults from a walk that found no controls.
        ++walked;
        const QString name = accessible_name(widget);
        // Class and object name identify the control in the failure text, as in "QLineEdit
        // filter_line: no name".
        const QString what
            = QStringLiteral("%1 %2").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
        if (name.trimmed().isEmpty())
            faults << what + QStringLiteral(": no name");
        else if (has_markup(name))
            faults << what + QStringLiteral(": markup in \"") + name + QLatin1Char('"');
    }
    return faults;
}

// Presses the keys as the window system hands them over: through the
// window, to whatever has the focus.
void press_keys(QWidget *window, const QList<Qt::Key> &keys)
{
    // The window has to be shown first, since windowHandle() is null until then, and active, for
    // one of its widgets to have the focus.
    for (Qt::Key key : keys)
        QTest::keyClick(window->windowHandle(), key);
}

// What the window system makes of the Menu key: a context menu request from
// the keyboard, to the widget with the focus.
void press_menu_key()
{
    // Null when no window of the program is active. The check leaves only this helper, so the test
    // itself goes on after a failure.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    const QPoint inside(focus->width() / 2, focus->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, inside, focus->mapToGlobal(inside));
    // sendEvent() delivers at once and does not take the event over, so it can live on the stack.
    // A menu run from the handler is finished before this returns: what to pick in it must be
    // arranged beforehand.
    QApplication::sendEvent(focus, &event);
}

// The current cell is where the keyboard stands; it is separate from the selection, which the
// tests check on its own.
QModelIndex current_cell(MainWindow &window)
{
    return window.title_table()->currentIndex();
}

} // namespace

// Each test builds its own title_fixture, seeds it when it needs titles, and works on the forms
// through shared helpers such as open_window() and fields_of(). A function ending in _data
// supplies the rows for the test of the same name, which Qt Test runs once per row. Where an
// action opens a box, modal_answers is prepared first, and finished() then tells whether all the
// expected boxes came.
class tst_accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void every_control_is_named_data();
    void every_control_is_named();
    void rich_question_is_named_in_plain_words();
    void five_title_rows_are_heard_with_their_row();
    void disc_type_choosers_say_their_value_data();
    void disc_type_choosers_say_their_value();
    void mode_shown_is_exposed_data();
    void mode_shown_is_exposed();
    void focused_mode_button_shows_it();
    void keyboard_lends_a_title_data();
    void keyboard_lends_a_title();
    void lending_nothing_remembers_no_name();
    void current_cell_stays_on_titles_data();
    void current_cell_stays_on_titles();
    void filter_line_keys_data();
    void filter_line_keys();
    void result_forms_open_in_their_list_data();
    void result_forms_open_in_their_list();
    void enter_takes_the_highlighted_title_data();
    void enter_takes_the_highlighted_title();
    void progress_leaves_the_form_in_sight();
    void configuration_tabs_and_layout();
};

void tst_accessibility::initTestCase()
{
    // Qt's own dialogs are widgets of this process, which a test can find, read and close; those
    // of the desktop are not.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_accessibility::every_control_is_named_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("open"); // an action, "context menu" (Modify on two titles), or "" for the main window
    QTest::addColumn<QString>("fragment"); // typed into the search form, then OK, when not empty

    // Every window is walked in both languages, as a name can be lost in one of them only.
    for (const QString &language : {kino::lang_en, kino::lang_fr}) {
        // The row is handed back by address because a lambda returning a reference without saying
        // so would try to copy it, and a QTestData cannot be copied.
        const auto row = [&language](const char *name) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(language, QLatin1String(name))));
        };
        *row("main window") << language << ""
                            << "";
        *row("add one title") << language << "action_add"
                              << "";
        *row("add five titles") << language << "action_add_5"
                                << "";
        *row("search") << language << "action_search"
                       << "";
        *row("delete result list") << language << "action_delete"
                                   << "a";
        *row("modify result list") << language << "action_modify"
                                   << "a";
        *row("modify two titles") << language << "context menu"
                                  << "";
        *row("lend search") << language << "action_lent"
                            << "";
        *row("lend result list") << language << "action_lent"
                                 << "a";
        *row("return result list") << language << "action_back"
                                   << "a";
        *row("configuration") << language << "action_configuration"
                              << "";
    }
}

void tst_accessibility::every_control_is_named()
{
    QFETCH(QString, language);
    QFETCH(QString, open);
    QFETCH(QString, fragment);

    // Declared ahead of the fixture and installed before it is built, so that the windows are
    // created with French texts and the translator outlives them.
    std::unique_ptr<QTranslator> translator;
    if (language == kino::lang_fr) {
        translator = std::make_unique<QTranslator>();
        QVERIFY(translator->load(QStringLiteral("Kinoshelf_fr"), QStringLiteral(KINO_BINARY_DIR "/lang")));
        QCoreApplication::installTranslator(translator.get());
    }
    title_fixture program;
    // Both titles contain the letter the rows search for, and one is lent while the other is not,
    // so there is one to take back and one to lend.
    program.seed({dvd_lent_to("Alien", "Paul"), unlent(kino::type_combo_digital, "Matrix")});
    QWidget *window = &program.window();
    if (open == QLatin1String("context menu")) {
        program.select_titles({"Alien", "Matrix"});
        // The context menu is searched by the text it shows, so the entry is translated the same
        // way as the menu.
        program.choose_in_context_menu(QCoreApplication::translate("MainWindow", "Modify"));
    } else if (!open.isEmpty()) {
        program.trigger(open.toLatin1().constData());
    }
    // Rows with a fragment take two steps: the action opens the search form, and its OK brings up
    // the result list that is to be walked.
    if (!fragment.isEmpty()) {
        QWidget *search = open_window();
        QVERIFY(search);
        type_text(fields_of(search).value(0), fragment);
        press(search, QCoreApplication::translate("title_menu", "OK"));
    }
    // Asked for only now, after the search, so that it finds the result list and not the search
    // form.
    if (!open.isEmpty())
        window = open_window();
    QVERIFY(window);

    int walked = 0;
    const QStringList faults = unnamed_controls(window, walked);
    // The form is closed and the translator removed before the checks, since a failed check
    // returns at once and would leave both behind for the next row.
    if (window != &program.window())
        window->close();
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    QVERIFY(walked >= 3); // the walk found the controls: OK, Cancel and more
    // Joined into one text, so that a failure prints the faults themselves and not just the number
    // of them.
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

// The question about a title already lent shows the title in bold; a screen
// reader reads the question without its tags.
void tst_accessibility::rich_question_is_named_in_plain_words()
{
    title_fixture program;
    program.seed({dvd_lent_to("Blanc hiver", "Paul")});
    QString shown;
    QString name;
    modal_answers answers;
    // Two boxes come in turn: the one asking for the name, answered with Anne, then the question.
    // Its texts are copied inside the step because the box is gone afterwards, and rejecting it
    // leaves the title with Paul.
    answers.type_and_accept(QStringLiteral("Anne")).then([&](QDialog *box) {
        shown = modal_answers::text_of(box);
        name = accessible_name(box);
        box->reject();
    });
    program.select_titles({"Blanc hiver"});
    program.choose_in_context_menu(QStringLiteral("Lent to"));
    QVERIFY(answers.finished());
    // Without tags in the text shown, a plain name would prove nothing.
    QVERIFY(has_markup(shown));
    QCOMPARE(name, QStringLiteral("Blanc hiver is already lent. Do you want to change the name of the borrower"));
}

// A screen reader calls a field after the label the field is related to,
// not after the field's own name: both say the row.
void tst_accessibility::five_title_rows_are_heard_with_their_row()
{
    title_fixture program;
    program.trigger("action_add_5");
    QWidget *form = open_window();
    QVERIFY(form);
    const QList<QLineEdit *> fields = fields_of(form);
    const QList<QComboBox *> choosers = choosers_of(form);
    QCOMPARE(fields.size(), 5);
    QCOMPARE(choosers.size(), 5);
    QStringList heard;
    QStringList expected;
    for (int r = 0; r < 5; ++r) {
        // The casts give the line edit and the chooser one common type, which the braced list
        // needs.
        for (QWidget *field : {static_cast<QWidget *>(fields[r]), static_cast<QWidget *>(choosers[r])}) {
            QAccessibleInterface *accessible = interface_of(field);
            QVERIFY(accessible);
            QStringList labels;
            // Asks for the objects that label this field; the first of each pair is the label's
            // interface.
            const auto relations = accessible->relations(QAccessible::Label);
            for (const auto &relation : relations)
                labels << relation.first->text(QAccessible::Name);
            // Rows are counted from 1 for the user: index 0 is "Movie title, row 1".
            const QString name = field == fields[r] ? QStringLiteral("Movie title, row %1").arg(r + 1)
                                                    : QStringLiteral("Type of disc, row %1").arg(r + 1);
            // The name is expected twice, once from the label and once from the field: "Movie
            // title, row 1 / Movie title, row 1".
            expected << name + QStringLiteral(" / ") + name;
            // A field without a label leaves the first half empty, and one with two labels gets
            // them joined by "+"; either differs from the expected text.
            heard << labels.join(QLatin1Char('+')) + QStringLiteral(" / ")
                    + (field == fields[r] ? accessible->text(QAccessible::Name) : field->accessibleName());
        }
    }
    // Compared after the loop, so all ten controls are read, titles and choosers alternating row
    // by row.
    QCOMPARE(heard, expected);
    form->close();
}

void tst_accessibility::disc_type_choosers_say_their_value_data()
{
    QTest::addColumn<QString>("open"); // an action, a context menu entry on Heat, or "import"
    QTest::addColumn<QString>("first"); // the value shown first
    QTest::addColumn<QString>("next"); // the value after Down

    QTest::newRow("add one title") << "action_add"
                                   << "DVD"
                                   << "BLURAY";
    QTest::newRow("add five titles") << "action_add_5"
                                     << "DVD"
                                     << "BLURAY";
    // Heat is stored as a combo, so this form opens on COMBO. Down leads from there to BLURAY,
    // which in the other choosers comes after DVD.
    QTest::newRow("modify") << "Modify"
                            << "COMBO"
                            << "BLURAY";
    QTest::newRow("lend a combo") << "Lent to"
                                  << "DVD"
                                  << "BLURAY";
    QTest::newRow("take a combo back") << "Back"
                                       << "DVD"
                                       << "BLURAY";
    QTest::newRow("import") << "import"
                            << "DVD"
                            << "BLURAY";
}

// A screen reader reads a chooser's value from its text, and says a new
// value when the text that comes in is the text shown selected: every
// disc-type chooser holds its value as its text, all of it selected, before
// and after the user changes it.
void tst_accessibility::disc_type_choosers_say_their_value()
{
    QFETCH(QString, open);
    QFETCH(QString, first);
    QFETCH(QString, next);

    title_fixture program;
    // A combo with both lent flags set and Paul as borrower twice, so that the rows can lend it
    // again as well as take it back.
    program.seed({{kino::type_combo, "Heat", "1", "1", "Paul", "Paul"}});
    QStringList heard;
    // Adds four entries for each chooser, text and selected text before and after Down: DVD, DVD,
    // BLURAY, BLURAY. A failed check leaves only the lambda, and the list then comes out too
    // short.
    const auto listen = [&heard, next](QComboBox *chooser) {
        QVERIFY(chooser);
        heard << accessible_reading::text_of(chooser) << accessible_reading::selected_text_of(chooser);
        QTest::keyClick(chooser, Qt::Key_Down);
        QCOMPARE(chooser->currentText(), next);
        heard << accessible_reading::text_of(chooser) << accessible_reading::selected_text_of(chooser);
    };
    if (open.startsWith(QLatin1String("action_"))) {
        program.trigger(open.toLatin1().constData());
        QWidget *form = open_window();
        QVERIFY(form);
        for (QComboBox *chooser : choosers_of(form))
            listen(chooser);
        form->close();
    } else if (open == QLatin1String("Modify")) {
        program.select_titles({"Heat"});
        program.choose_in_context_menu(open);
        QWidget *form = open_window();
        QVERIFY(form);
        listen(choosers_of(form).value(0));
        form->close();
    } else if (open == QLatin1String("import")) {
        // The folder is deleted at the end of this branch, so the import has to be over by then.
        QTemporaryDir folder;
        const QString list = folder.filePath(QStringLiteral("list.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first line is the column heading; Alien is the only title.
        file.write("Title\nAlien\n");
        // Closing writes out what is still buffered, before the import opens the file by its path.
        file.close();
        modal_answers answers;
        // The step runs while the preview is open. It rejects the preview, so nothing is imported
        // and offer() can return.
        answers.then([&](QDialog *preview) {
            listen(preview->findChild<QComboBox *>(QStringLiteral("disc_type")));
            preview->reject();
        });
        import_list::offer(&program.window(), list);
        QVERIFY(answers.finished());
    } else {
        // Lending asks for the name first and for the disc in a second box; taking back goes
        // straight to the disc. The steps are queued in that order, and the last one rejects its
        // box so that Heat stays as it was.
        modal_answers answers;
        if (open == QLatin1String("Lent to"))
            answers.type_and_accept(QStringLiteral("Anne"));
        answers.then([&](QDialog *box) {
            listen(box->findChild<QComboBox *>());
            box->reject();
        });
        program.select_titles({"Heat"});
        program.choose_in_context_menu(open);
        QVERIFY(answers.finished());
    }
    // Only the form for five titles has more than one chooser; it gives 5 x 4 = 20 entries, the
    // others 4.
    const int choosers = open == QLatin1String("action_add_5") ? 5 : 1;
    QStringList expected;
    for (int i = 0; i < choosers; ++i)
        expected << first << first << next << next;
    QCOMPARE(heard, expected);
}

void tst_accessibility::mode_shown_is_exposed_data()
{
    QTest::addColumn<QString>("action"); // a Display entry, or "filter" to filter the list
    QTest::addColumn<int>("checked"); // the mode button said to be on; -1 none

    // An empty action splits into no steps, so this row looks at the window as it opens, with
    // button 0 on.
    QTest::newRow("start") << "" << 0;
    QTest::newRow("DVDs") << "action_dvd" << 1;
    QTest::newRow("Blu-rays") << "action_bluray" << 2;
    QTest::newRow("combos") << "action_combo" << 3;
    QTest::newRow("lent") << "action_lent_titles" << 4;
    // Two steps separated by a space: the second mode has to switch the first one's button off.
    QTest::newRow("DVDs, then all") << "action_dvd action_all" << 0;
    // No button has the number -1, so all five have to be off: a filtered list belongs to none of
    // the modes.
    QTest::newRow("filtered") << "filter" << -1;
    QTest::newRow("lent, then filtered") << "action_lent_titles filter" << -1;
}

void tst_accessibility::mode_shown_is_exposed()
{
    QFETCH(QString, action);
    QFETCH(int, checked);

    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_bluray, "Heat")});
    MainWindow &window = program.window();
    // Empty parts are skipped, otherwise the start row would trigger an action without a name.
    for (const QString &step : action.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("filter"))
            type_text(window.findChild<QLineEdit *>(QStringLiteral("filter_line")), QStringLiteral("e"));
        else
            program.trigger(step.toLatin1().constData());
    }
    for (int m = 0; m < 5; ++m) {
        auto *button = window.findChild<QPushButton *>(QStringLiteral("mode_button_%1").arg(m));
        QVERIFY(button);
        const QAccessible::State state = interface_of(button)->state();
        QVERIFY(state.checkable);
        // The state is a bit-field, which cannot be bound to the references QCOMPARE takes; the
        // cast makes a bool of it.
        QCOMPARE(bool(state.checked), m == checked);
        // The look stays: the button shown is grey.
        QCOMPARE(button->styleSheet(),
                 m == checked ? QStringLiteral("background-color: gray;") : QStringLiteral("background-color: none;"));
    }
}

void tst_accessibility::keyboard_lends_a_title_data()
{
    // Titles are listed in alphabetical order, so the number of Down presses is also the row
    // reached: 1 is Brazil.
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("lent");
    QTest::addColumn<bool>("shift_f10"); // instead of the Menu key
    QTest::newRow("first") << 0 << "Alien" << false;
    QTest::newRow("second") << 1 << "Brazil" << false;
    QTest::newRow("third") << 2 << "Heat" << false;
    QTest::newRow("first, Shift+F10") << 0 << "Alien" << true;
    QTest::newRow("third, Shift+F10") << 2 << "Heat" << true;
}

// The grey button of the mode shown still shows when it has the keyboard.
void tst_accessibility::focused_mode_button_shows_it()
{
    title_fixture program;
    MainWindow &window = program.window();
    // A widget gets the keyboard focus only in the active window, so the window is activated and
    // waited for first.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *button = window.findChild<QPushButton *>(QStringLiteral("mode_button_0"));
    QVERIFY(button->isChecked());
    // Taken while the button is on but without the focus, so the focus is the only thing that
    // changes before the second picture.
    const QImage without_focus = button->grab().toImage();
    // The reason matters: some styles draw the focus frame only when the focus came from the
    // keyboard.
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    QVERIFY(button->grab().toImage() != without_focus);
}

// With the keyboard alone: the list has the focus when the window opens,
// on the first title; Down moves down the titles, the Menu key (or
// Shift+F10, for keyboards without it) opens the list's menu, "Lent to", a
// name and Enter lend the title reached.
void tst_accessibility::keyboard_lends_a_title()
{
    QFETCH(int, downs);
    QFETCH(QString, lent);
    QFETCH(bool, shift_f10);

    title_fixture program;
    const QStringList titles {"Alien", "Brazil", "Heat"};
    program.seed(
        {unlent(kino::type_dvd, titles[0]), unlent(kino::type_dvd, titles[1]), unlent(kino::type_dvd, titles[2])});
    MainWindow &window = program.window();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The test gives the focus to nothing itself: the list must have it from the opening of the
    // window.
    QCOMPARE(QApplication::focusWidget(), window.title_table());

    modal_answers answers;
    // Types into whatever has the focus in the box instead of looking for the field, so a box that
    // opens with the focus elsewhere fails.
    answers.then([](QDialog *box) {
        QWidget *field = box->focusWidget();
        QVERIFY(field);
        type_text(field, QStringLiteral("Anne"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    for (int i = 0; i < downs; ++i)
        press_keys(&window, {Qt::Key_Down});
    // Arranged before the menu opens, since the call that opens it may not return until the menu
    // is closed.
    pick_in_next_menu(QStringLiteral("Lent to"));
    if (shift_f10)
        QTest::keyClick(window.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    else
        press_menu_key();
    QTRY_VERIFY(answers.finished());
    QCOMPARE(answers.texts(), QStringList {"What is the borrower name ?"});
    // One title changes and the others must not: with one Down, Brazil is lent to Anne while Alien
    // and Heat stay unlent.
    QStringList expected;
    for (const QString &title : titles)
        expected << (title == lent ? dvd_lent_to(title, "Anne") : unlent(kino::type_dvd, title)).text();
    QCOMPARE(program.stored(), expected);
}

// "Lent to" with no title chosen lends nothing and keeps no name.
void tst_accessibility::lending_nothing_remembers_no_name()
{
    title_fixture program;
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // so the value is on disk for the check below.
    QSettings(app_paths::file(kino::settings_file), QSettings::IniFormat).setValue(kino::key_keep_name, 1);
    program.seed({unlent(kino::type_dvd, "Alien")});
    MainWindow &window = program.window();
    // Makes sure that names are being kept; otherwise the empty list at the end would hold for any
    // behaviour.
    QVERIFY(borrower_functions(window.database()).keep_names());
    // Row 0 is selected only in its type column: there is a selection, but no title in it.
    program.select_cells({{0, title_model::type_column}});
    modal_answers answers;
    // The name is still asked for and accepted, so the program has one at hand that it must not
    // remember.
    answers.type_and_accept(QStringLiteral("Anne"));
    program.choose_in_context_menu(QStringLiteral("Lent to"));
    QVERIFY(answers.finished());
    QCOMPARE(program.stored(), QStringList {unlent(kino::type_dvd, "Alien").text()});
    QCOMPARE(borrower_functions(window.database()).borrower_names(), QStringList());
}

void tst_accessibility::current_cell_stays_on_titles_data()
{
    QTest::addColumn<QString>("steps"); // "key:NAME", "filter:TEXT", "action:NAME", "change"
    QTest::addColumn<int>("row"); // of the current cell, which is always a TITLE cell

    QTest::newRow("start") << "" << 0;
    QTest::newRow("down") << "key:Down" << 1;
    // Five titles are seeded, so the last row is 4.
    QTest::newRow("end") << "key:End" << 4;
    QTest::newRow("end, home") << "key:End key:Home" << 0;
    // The whole list fits on one page, which makes a page down end on the last title.
    QTest::newRow("page down") << "key:PageDown" << 4;
    QTest::newRow("page down, page up") << "key:PageDown key:PageUp" << 0;
    // The filter leaves Alien, Brazil, Heat and Ran. Brazil is still shown in row 1, yet the
    // current cell goes back to the first row.
    QTest::newRow("filtered") << "key:Down filter:a" << 0;
    QTest::newRow("another mode") << "key:End action:action_dvd" << 0;
    // A refresh also starts again at the top, though the titles are the same as before.
    QTest::newRow("refreshed after a change") << "key:End change" << 0;
}

void tst_accessibility::current_cell_stays_on_titles()
{
    QFETCH(QString, steps);
    QFETCH(int, row);

    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_dvd, "Brazil"), unlent(kino::type_dvd, "Heat"),
                  unlent(kino::type_dvd, "Ran"), unlent(kino::type_dvd, "Up")});
    MainWindow &window = program.window();
    QTableView *table = window.title_table();
    table->setFocus();
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "key:Down" gives the verb key and the value Down; "change" has no colon and gives an
        // empty value. Steps are split at spaces, so a value cannot contain one.
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString value = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("key")) {
            // A key used in a row has to be listed here, as value() gives no error for an unknown
            // name.
            const QMap<QString, Qt::Key> keys {{"Down", Qt::Key_Down},     {"End", Qt::Key_End},
                                               {"Home", Qt::Key_Home},     {"PageDown", Qt::Key_PageDown},
                                               {"PageUp", Qt::Key_PageUp}, {"Left", Qt::Key_Left}};
            QTest::keyClick(table, keys.value(value));
        } else if (verb == QLatin1String("filter")) {
            type_text(window.findChild<QLineEdit *>(QStringLiteral("filter_line")), value);
        } else if (verb == QLatin1String("action")) {
            program.trigger(value.toLatin1().constData());
        } else {
            window.refresh_after_change(0);
        }
    }
    const QModelIndex current = current_cell(window);
    QVERIFY(current.isValid());
    // Checked in every row, because the actions work on title cells: a current cell in another
    // column would leave them nothing to act on.
    QCOMPARE(current.column(), int(title_model::title_column));
    QCOMPARE(current.row(), row);
}

void tst_accessibility::filter_line_keys_data()
{
    QTest::addColumn<QString>("typed"); // into the filter line first
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("filter_after");
    QTest::addColumn<bool>("list_has_focus");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("chosen"); // selected TITLE cells

    const QStringList all {"Alien", "Brazil", "Heat"};
    // Escape empties the line and brings all titles back, but the focus stays in the line; the
    // first title is selected all the same.
    QTest::newRow("escape clears") << "e" << int(Qt::Key_Escape) << "" << false << all << QStringList {"Alien"};
    QTest::newRow("escape when empty") << "" << int(Qt::Key_Escape) << "" << false << all << QStringList {"Alien"};
    // An "i" is in Alien and Brazil but not in Heat. Down keeps the filter and moves the focus to
    // the list.
    QTest::newRow("down to the first title")
        << "i" << int(Qt::Key_Down) << "i" << true << QStringList {"Alien", "Brazil"} << QStringList {"Alien"};
    QTest::newRow("return to the first title")
        << "z" << int(Qt::Key_Return) << "z" << true << QStringList {"Brazil"} << QStringList {"Brazil"};
    // Key_Enter is the key of the number pad, distinct from Return, and has to work in the same
    // way.
    QTest::newRow("enter to the first title") << "" << int(Qt::Key_Enter) << "" << true << all << QStringList {"Alien"};
}

void tst_accessibility::filter_line_keys()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, filter_after);
    QFETCH(bool, list_has_focus);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, chosen);

    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_dvd, "Brazil"), unlent(kino::type_dvd, "Heat")});
    MainWindow &window = program.window();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *filter = window.findChild<QLineEdit *>(QStringLiteral("filter_line"));
    filter->setFocus();
    // The focus may arrive a little later, so it is waited for; typing earlier could be judged
    // with the list still focused.
    QTRY_COMPARE(QApplication::focusWidget(), filter);
    type_text(filter, typed);
    // A real keypad Enter carries the keypad modifier, so the test sends it too.
    QTest::keyClick(filter, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QCOMPARE(filter->text(), filter_after);
    // Compares two truths, so the Escape rows fail if the focus moves to the list.
    QCOMPARE(QApplication::focusWidget() == window.title_table(), list_has_focus);
    QCOMPARE(program.shown_titles(), shown);
    QCOMPARE(window.selected_titles(), chosen);
    QCOMPARE(current_cell(window).column(), int(title_model::title_column));
}

void tst_accessibility::result_forms_open_in_their_list_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("delete") << "action_delete";
    QTest::newRow("modify") << "action_modify";
    QTest::newRow("lend") << "action_lent";
    QTest::newRow("return") << "action_back";
}

// Nothing is chosen when the list opens; arrows and Space choose at once.
void tst_accessibility::result_forms_open_in_their_list()
{
    QFETCH(QString, action);

    title_fixture program;
    // Both titles are lent and contain the letter searched for, so the same data serves all four
    // actions, the return included.
    program.seed({dvd_lent_to("Alien", "Paul"), dvd_lent_to("Brazil", "Anne")});
    program.trigger(action.toLatin1().constData());
    QWidget *search = open_window();
    QVERIFY(search);
    type_text(fields_of(search).value(0), QStringLiteral("a"));
    // Return goes to the widget that has the focus in the form, so the search is made without
    // touching a button.
    QTest::keyClick(search->focusWidget(), Qt::Key_Return);
    QWidget *form = open_window();
    QVERIFY(form);
    QListView *list = result_list_of(form);
    QVERIFY(list);
    // The form's own focus widget is known before the form is active, so this shows where it opens
    // and not where the test put it.
    QCOMPARE(form->focusWidget(), list);
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());

    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Space selects the current item, so one selected index afterwards shows that the list had a
    // current item from the start.
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
    form->close();
}

void tst_accessibility::enter_takes_the_highlighted_title_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("lent"); // titles lent to Paul, all matching the fragment
    QTest::addColumn<bool>("down"); // pressed before Enter
    QTest::addColumn<QString>("taken");

    const QStringList one {"Alien"};
    const QStringList two {"Alien", "Brazil"};
    // With a single title Down has nowhere to go: Alien has to stay highlighted and unchosen. The
    // rows with two titles press Enter straight away and expect the first one.
    QTest::newRow("modify, one title, down") << "action_modify" << one << true << "Alien";
    QTest::newRow("modify, two titles") << "action_modify" << two << false << "Alien";
    QTest::newRow("return, one title, down") << "action_back" << one << true << "Alien";
    QTest::newRow("return, two titles") << "action_back" << two << false << "Alien";
}

// The result list opens with its first title highlighted but none chosen;
// Enter takes the title the keyboard is on instead of closing the form
// with nothing done.
void tst_accessibility::enter_takes_the_highlighted_title()
{
    QFETCH(QString, action);
    QFETCH(QStringList, lent);
    QFETCH(bool, down);
    QFETCH(QString, taken);

    title_fixture program;
    QList<film> films;
    for (const QString &title : lent)
        films.push_back(dvd_lent_to(title, "Paul"));
    program.seed(films);
    program.trigger(action.toLatin1().constData());
    QWidget *search = open_window();
    QVERIFY(search);
    type_text(fields_of(search).value(0), QStringLiteral("a"));
    QTest::keyClick(search->focusWidget(), Qt::Key_Return);
    QWidget *form = open_window();
    QVERIFY(form);
    QListView *list = result_list_of(form);
    QVERIFY(list);
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    // The keys below are sent to the window and not to the list, so the list must have the focus
    // for them to reach it.
    QCOMPARE(QApplication::focusWidget(), list);
    if (down)
        QTest::keyClick(form->windowHandle(), Qt::Key_Down);
    // Checked after Down as well: nothing may be selected yet, or Enter would be taking a choice
    // already made and not the highlighted title.
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(list->currentIndex().isValid());
    QTest::keyClick(form->windowHandle(), Qt::Key_Return);

    QStringList expected;
    // Modify only opens the update form with the title filled in. That form is closed unused, so
    // every title is expected as it was seeded.
    if (action == QLatin1String("action_modify")) {
        // Looked up by its window title, which tells it from the result list that Enter was
        // pressed in.
        QWidget *update = visible_form(QStringLiteral("Kinoshelf - Update title"));
        QVERIFY(update);
        QCOMPARE(update == form, false);
        QCOMPARE(fields_of(update).size(), 1);
        QCOMPARE(fields_of(update).first()->text(), taken);
        update->close();
        for (const QString &title : lent)
            expected << dvd_lent_to(title, "Paul").text();
    } else {
        for (const QString &title : lent) {
            // Only the title taken loses its lent flag and its borrower. With Alien and Brazil
            // lent, Alien comes back and Brazil stays with Paul.
            expected << (title == taken ? film {kino::type_dvd, title, "0", QString(), "", QString()}
                                        : dvd_lent_to(title, "Paul"))
                            .text();
        }
    }
    QCOMPARE(program.stored(), expected);
}

// The window of a long deletion or snapshot opens while the result form
// whose OK started it is still up: beside it, not over its list and
// buttons.
void tst_accessibility::progress_leaves_the_form_in_sight()
{
    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_dvd, "Brazil")});
    program.trigger("action_delete");
    QWidget *search = open_window();
    QVERIFY(search);
    type_text(fields_of(search).value(0), QStringLiteral("a"));
    press(search, QStringLiteral("OK"));
    QWidget *form = open_window();
    QVERIFY(form);
    QVERIFY(result_list_of(form));
    // The screen the form is on, since the progress window has to fit beside the form there.
    const QRect screen = form->screen()->availableGeometry();
    // The one and the other window of a deletion, in turn.
    for (int shown = 0; shown < 2; ++shown) {
        // Built directly, without deleting anything. It is destroyed at the end of each pass, so
        // the second window is placed afresh and must find a free spot too.
        progress_window progress(program.window().geometry(), QStringLiteral("Kinoshelf - Deleting titles"), true, 10);
        QVERIFY(progress.isVisible());
        // Frames are compared, title bars and borders included, so that no edge of the form is
        // covered either.
        QVERIFY2(!progress.frameGeometry().intersects(form->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 over the form at %5,%6 %7x%8")
                                .arg(progress.x())
                                .arg(progress.y())
                                .arg(progress.width())
                                .arg(progress.height())
                                .arg(form->x())
                                .arg(form->y())
                                .arg(form->width())
                                .arg(form->height())));
        QVERIFY(screen.contains(progress.frameGeometry()));
    }
    form->close();
}

// Ctrl+PageDown and Ctrl+PageUp go through the tabs; OK and Cancel keep
// their size at the right; the database path sits right under its label.
void tst_accessibility::configuration_tabs_and_layout()
{
    title_fixture program;
    program.trigger("action_configuration");
    QWidget *window = open_window();
    QVERIFY(window);
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *tabs = window->findChild<QTabWidget *>();
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), 0);
    QList<int> pages;
    // With three tabs, starting at 0, three steps forward give 1, 2, 0 and two steps back give 2,
    // 1: both directions go round at the ends.
    for (const auto &[key, count] : {std::pair {Qt::Key_PageDown, 3}, std::pair {Qt::Key_PageUp, 2}}) {
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(window->windowHandle(), key, Qt::ControlModifier);
            pages << tabs->currentIndex();
        }
    }
    // The outer parentheses keep the commas of the list from being read as further arguments of
    // the macro.
    QCOMPARE(pages, (QList<int> {1, 2, 0, 2, 1}));

    QPushButton *ok = button_of(window, QStringLiteral("OK"));
    QPushButton *cancel = button_of(window, QStringLiteral("Cancel"));
    QVERIFY(ok && cancel);
    // A width equal to the size hint means the layout has not stretched the button.
    QCOMPARE(ok->width(), ok->sizeHint().width());
    QCOMPARE(cancel->width(), cancel->sizeHint().width());
    QVERIFY(ok->x() < cancel->x());
    const int right_margin = window->width() - (cancel->x() + cancel->width());
    // Allows for nested layouts that each add a margin: with a margin of 9 the limit is 28. The 1
    // keeps the limit above zero for a style without margins.
    QVERIFY2(right_margin < 3 * window->style()->pixelMetric(QStyle::PM_LayoutRightMargin) + 1,
             qPrintable(QString::number(right_margin)));

    // The page is brought to the front first, because the places of its widgets are settled only
    // once it is shown.
    tabs->setCurrentIndex(1);
    auto *path = window->findChild<QLineEdit *>(QStringLiteral("database_path_edit"));
    QVERIFY(path);
    QLabel *label = nullptr;
    // The label is recognised by its buddy, the field its access key leads to, so its wording does
    // not matter here.
    for (QLabel *candidate : window->findChildren<QLabel *>())
        label = candidate->buddy() == path ? candidate : label;
    QVERIFY(label);
    // Both points are brought into the window's coordinates, as the two widgets may have different
    // parents. A label ending at y 56 and a field starting at 62 give a gap of 6; an overlap gives
    // a negative one.
    const int gap = path->mapTo(window, QPoint(0, 0)).y() - label->mapTo(window, QPoint(0, label->height())).y();
    QVERIFY2(gap >= 0 && gap < path->height(), qPrintable(QString::number(gap)));
    window->close();
}

// On a common laptop screen.
KINO_TEST_SCREEN_MAIN(tst_accessibility)
#include "tst_accessibility.moc"

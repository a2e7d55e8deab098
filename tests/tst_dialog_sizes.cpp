// Every form on a small screen or with large fonts: at least as large as its
// layout needs, and no smaller than the size the main window gives it. The
// screen is 1366x768 at 96 dpi, or the one KINO_TEST_SCREEN names
// ("1920x1080@144").

#include "tst_title_fixture.h"

#include "common/app_paths.h"
#include "test_screen.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QScreen>
#include <QSettings>

// Opens the forms through the actions and the context menu of the main window and checks the size
// each one ends up with. The data tables name the action and the expected numbers; each row then
// runs on a title_fixture of its own, which is seeded, opens the form and has it measured while it
// shows. One test goes on to the box that follows the form, so its answers are queued before the
// button is pressed. initTestCase() makes sure of the screen first, as sizes mean little on
// another.
class tst_dialog_sizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void forms_fit_their_layout_data();
    void forms_fit_their_layout();
    void long_title_box_shows_the_title();
    void title_field_takes_the_width_data();
    void title_field_takes_the_width();
};

void tst_dialog_sizes::initTestCase()
{
    // Boxes are then Qt widgets, whose line edits findChild() can reach; a dialog of the platform
    // has none to find.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const test_screen wanted = screen_from_environment();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Had the platform ignored the wanted screen, the forms could pass on a roomier one. A failure
    // in initTestCase() keeps the other test functions from running.
    QCOMPARE(screen->geometry(), QRect(0, 0, wanted.width, wanted.height));
    QCOMPARE(qRound(screen->logicalDotsPerInch()), wanted.dpi);
}

void tst_dialog_sizes::forms_fit_their_layout_data()
{
    QTest::addColumn<QString>("open"); // an action, or "context menu" (Modify on two titles)
    QTest::addColumn<QString>("fragment"); // typed into the search form, then OK, when not empty
    QTest::addColumn<int>("height_factor"); // 0: as high as the layout needs

    QTest::newRow("add one title") << "action_add"
                                   << "" << 0;
    QTest::newRow("add five titles") << "action_add_5"
                                     << "" << 4;
    QTest::newRow("search") << "action_search"
                            << "" << 1;
    QTest::newRow("delete search") << "action_delete"
                                   << "" << 1;
    QTest::newRow("delete result list") << "action_delete"
                                        << "a" << 2;
    QTest::newRow("modify search") << "action_modify"
                                   << "" << 1;
    QTest::newRow("modify result list") << "action_modify"
                                        << "a" << 2;
    QTest::newRow("modify two titles") << "context menu"
                                       << "" << 1;
    QTest::newRow("lend search") << "action_lent"
                                 << "" << 1;
    QTest::newRow("lend result list") << "action_lent"
                                      << "a" << 2;
    QTest::newRow("return search") << "action_back"
                                   << "" << 1;
    QTest::newRow("return result list") << "action_back"
                                        << "a" << 2;
    QTest::newRow("configuration") << "action_configuration"
                                   << "" << 3;
}

void tst_dialog_sizes::forms_fit_their_layout()
{
    QFETCH(QString, open);
    QFETCH(QString, fragment);
    QFETCH(int, height_factor);

    title_fixture program;
    // The temporary QSettings writes the file when it is destroyed at the end of this statement,
    // before any form opens. English is needed because the menu entry and the buttons are found by
    // their English texts.
    QSettings(app_paths::file(kino::settings_file), QSettings::IniFormat).setValue(kino::key_lang, kino::lang_en);
    program.seed({dvd_lent_to("Alien", "Paul"), unlent(kino::type_combo_digital, "Matrix")});
    if (open == QLatin1String("context menu")) {
        program.select_titles({"Alien", "Matrix"});
        program.choose_in_context_menu("Modify");
    } else {
        program.trigger(open.toLatin1().constData());
    }
    if (!fragment.isEmpty()) {
        // The search form comes first and OK leads on to the result list, so the second call of
        // open_window() below has to find another form. With an empty fragment that call finds the
        // form the action opened.
        QWidget *search = open_window();
        QVERIFY(search);
        type_text(fields_of(search).value(0), fragment);
        press(search, QStringLiteral("OK"));
    }
    QWidget *form = open_window();
    QVERIFY(form);

    const QRect anchor = program.window().geometry();
    // The height is cut to a whole number before it is multiplied: a window 750 high gives 0.13 *
    // 750 = 97.5, so 97, and factor 4 makes 388, not 390. Factor 0 leaves a height of 0, so that
    // expandedTo() takes the layout's height while the width can still be the frame's.
    const QSize framed(static_cast<int>(0.782 * anchor.width()),
                       static_cast<int>(0.13 * anchor.height()) * height_factor);
    const QSize needed = form->minimumSizeHint();
    // A widget without a layout has an invalid hint of -1 by -1, and the comparison below would
    // then pass on the frame's size alone.
    QVERIFY(needed.isValid());
    // The layout's minimum wherever it is larger, the frame's size elsewhere.
    QCOMPARE(form->size(), framed.expandedTo(needed));
    // The size stays fixed.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    press(form, QStringLiteral("Cancel"));
}

void tst_dialog_sizes::long_title_box_shows_the_title()
{
    title_fixture program;
    program.trigger("action_add");
    QWidget *form = open_window();
    QVERIFY(form);
    const QString title = QStringLiteral("The Assassination of Jesse James by the Coward Robert Ford, ")
        + QStringLiteral("extended edition with the director's commentary");
    // 60 and 47 characters, 107 in all; a shorter title could fit a narrow field and prove
    // nothing.
    QVERIFY(title.size() > 100);
    type_text(fields_of(form).value(0), title);

    // Both stay 0 when the box has no line edit, and 0 > 0 fails the last check.
    int field_width = 0;
    int text_width = 0;
    modal_answers answers;
    // Queued before OK is pressed, because the boxes open and are answered inside that call. The
    // first box is accepted, the second measured while it is still open.
    answers.accept().then([&](QDialog *box) {
        auto *field = box->findChild<QLineEdit *>();
        if (field) {
            field_width = field->width();
            text_width = field->fontMetrics().horizontalAdvance(field->text());
        }
        // Done with or without a field, as the box has to close before press() can return.
        box->reject();
    });
    press(form, QStringLiteral("OK"));
    QVERIFY(answers.finished());
    QCOMPARE(answers.texts().value(1), QStringLiteral("What is the title to add ? "));
    QVERIFY2(field_width > text_width, qPrintable(QStringLiteral("%1 <= %2").arg(field_width).arg(text_width)));
}

void tst_dialog_sizes::title_field_takes_the_width_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("rows");

    QTest::newRow("add one title") << "action_add"
                                   << "Kinoshelf - Add title" << 1;
    QTest::newRow("add five titles") << "action_add_5"
                                     << "Kinoshelf - Add title" << 5;
    QTest::newRow("update two titles") << "context menu"
                                       << "Kinoshelf - Update title" << 2;
}

// The title field takes the width the form has; the disc-type chooser
// beside it is only as wide as its column needs.
void tst_dialog_sizes::title_field_takes_the_width()
{
    QFETCH(QString, open);
    QFETCH(QString, title);
    QFETCH(int, rows);

    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_dvd, "Brazil")});
    if (open == QLatin1String("context menu")) {
        program.select_titles({"Alien", "Brazil"});
        program.choose_in_context_menu("Modify");
    } else {
        program.trigger(open.toLatin1().constData());
    }
    QWidget *form = visible_form(title);
    QVERIFY(form);
    const QList<QLineEdit *> fields = fields_of(form);
    const QList<QComboBox *> choosers = choosers_of(form);
    // The loop reads both lists by index, so their sizes are settled first.
    QCOMPARE(fields.size(), rows);
    QCOMPARE(choosers.size(), rows);
    // The buttons below share the chooser's column.
    const auto *buttons = form->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    for (int r = 0; r < rows; ++r) {
        QLineEdit *field = fields[r];
        QComboBox *chooser = choosers[r];
        // The wider of the two sets the column: with hints of 120 for the chooser and 170 for the
        // buttons, the chooser may be 170 wide but not 171.
        const int column_needs = qMax(chooser->sizeHint().width(), buttons->sizeHint().width());
        QVERIFY2(chooser->width() <= column_needs,
                 qPrintable(QStringLiteral("chooser %1, needs %2").arg(chooser->width()).arg(column_needs)));
        // At least one and a half times the chooser, in whole numbers without rounding: beside a
        // chooser of 171, a field of 257 passes (514 >= 513) and one of 256 does not.
        QVERIFY2(2 * field->width() >= 3 * chooser->width(),
                 qPrintable(QStringLiteral("field %1, chooser %2").arg(field->width()).arg(chooser->width())));
        // Some 35 characters of a title at least.
        QVERIFY2(field->width() >= 35 * field->fontMetrics().averageCharWidth(),
                 qPrintable(QStringLiteral("field %1").arg(field->width())));
    }
    form->close();
}

KINO_TEST_SCREEN_MAIN(tst_dialog_sizes)

#include "tst_dialog_sizes.moc"

// The title and lending forms: where they stand, how large they are, what
// they say, where their buttons sit.

#include "tst_title_fixture.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QProxyStyle>
#include <QStyleFactory>

#include <set>

namespace {

// A desktop whose button boxes order their buttons its own way.
class desktop_button_order : public QProxyStyle
{
public:
    // The layout arrives as an int because styleHint() has to return one. With no base style
    // passed on, QProxyStyle builds on the platform's default style, so the rest of the drawing
    // stays as usual.
    explicit desktop_button_order(int layout)
        : m_layout(layout)
    { }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *answer) const override
    {
        // QDialogButtonBox asks the style for this hint when it arranges its buttons, so answering
        // it here is enough to imitate another desktop.
        if (hint == SH_DialogButtonLayout)
            return m_layout;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }

private:
    int m_layout;
};

// Opens the form an action or the context menu gives, typing the fragment
// into its search form first when there is one.
QWidget *open_form(title_fixture &program, const QString &open, const QString &title, const QString &fragment)
{
    // This way needs "Alien" and "Brazil" to be seeded already. Two titles are selected so that
    // the update form opens with two title rows.
    if (open == "context menu") {
        program.select_titles({"Alien", "Brazil"});
        program.choose_in_context_menu("Modify");
    } else {
        // The temporary byte array lives until the end of the whole statement, so the pointer
        // stays valid while the action runs.
        program.trigger(open.toLatin1().constData());
    }
    // The search form and the result list that follows it carry the same window title, so one
    // title finds both. As visible_form() gives nullptr when two visible forms share a title, the
    // search form must be gone before the last lookup.
    if (!fragment.isEmpty())
        search_in_form(title, fragment);
    return visible_form(title);
}

} // namespace

class tst_title_forms : public QObject
{
    Q_OBJECT

private slots:
    void framed_over_the_main_window_data();
    void framed_over_the_main_window();
    void ok_stays_before_cancel_data();
    void ok_stays_before_cancel();
};

void tst_title_forms::framed_over_the_main_window_data()
{
    QTest::addColumn<QString>("open"); // an action name, or "context menu"
    QTest::addColumn<QString>("fragment"); // typed into the search form first, when not empty
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("height_factor"); // 0: as high as the rows need
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QPoint>("buttons"); // grid row and column of the buttons

    // The labels stand in sorted order, because the test gathers the shown ones in a std::set
    // before comparing.
    const QStringList add_labels {"Movie title  : ", "Type of disc : "};
    const QStringList search_labels {"Movie title : "};
    // One grid row stays empty above the buttons of a form with title rows.
    QTest::newRow("add one title") << "action_add"
                                   << ""
                                   << "Kinoshelf - Add title" << 0 << add_labels << QPoint(2, 7);
    // The five title rows take grid rows 0 to 4 and row 5 stays empty, which puts the buttons in
    // row 6. The same sum gives row 2 for one title and row 3 for two.
    QTest::newRow("add five titles") << "action_add_5"
                                     << ""
                                     << "Kinoshelf - Add title" << 4 << add_labels << QPoint(6, 7);
    QTest::newRow("search") << "action_search"
                            << ""
                            << "Kinoshelf - Search title" << 1 << search_labels << QPoint(1, 4);
    QTest::newRow("delete search") << "action_delete"
                                   << ""
                                   << "Kinoshelf - Delete title" << 1 << search_labels << QPoint(1, 4);
    // The fragment "a" occurs in both seeded titles, "Alien" and "Brazil". A result list has no
    // labels of its own, hence the empty list.
    QTest::newRow("delete result list") << "action_delete"
                                        << "a"
                                        << "Kinoshelf - Delete title" << 2 << QStringList() << QPoint(1, 3);
    QTest::newRow("update search") << "action_modify"
                                   << ""
                                   << "Kinoshelf - Update title" << 1 << search_labels << QPoint(1, 4);
    QTest::newRow("update result list") << "action_modify"
                                        << "a"
                                        << "Kinoshelf - Update title" << 2 << QStringList() << QPoint(1, 3);
    QTest::newRow("update two titles") << "context menu"
                                       << ""
                                       << "Kinoshelf - Update title" << 1
                                       << QStringList {"Movie Title  : ", "Type of disc : "} << QPoint(3, 7);
    QTest::newRow("lend search") << "action_lent"
                                 << ""
                                 << "Kinoshelf - Lent title" << 1 << search_labels << QPoint(1, 4);
    // Here one grid row stays empty above the buttons too.
    QTest::newRow("lend result list") << "action_lent"
                                      << "a"
                                      << "Kinoshelf - Lent title" << 2 << QStringList() << QPoint(2, 3);
    QTest::newRow("return search") << "action_back"
                                   << ""
                                   << "Kinoshelf - Title back" << 1 << search_labels << QPoint(1, 4);
    QTest::newRow("return result list") << "action_back"
                                        << "a"
                                        << "Kinoshelf - Title back" << 2 << QStringList() << QPoint(1, 3);
}

void tst_title_forms::framed_over_the_main_window()
{
    QFETCH(QString, open);
    QFETCH(QString, fragment);
    QFETCH(QString, title);
    QFETCH(int, height_factor);
    QFETCH(QStringList, labels);
    QFETCH(QPoint, buttons);

    // Each data row gets its own program and database, so nothing carries over from the form
    // before.
    title_fixture program;
    // One title is at home and one is lent, so that lending and returning both have a title to
    // work on.
    program.seed({unlent(kino::type_dvd, "Alien"), dvd_lent_to("Brazil", "Paul")});
    QWidget *form = open_form(program, open, title, fragment);
    QVERIFY(form);
    // Without a parent the form is a window of its own, and pos() further down is in screen
    // coordinates like the main window's geometry. Being application modal is what still blocks
    // the main window.
    QVERIFY(!form->parentWidget());
    QCOMPARE(form->windowModality(), Qt::ApplicationModal);
    const QRect anchor = program.window().geometry();
    // The casts cut the fraction off, and the expected values have to do the same. A main window
    // of 801 by 610 gives a base of 626 (from 626.382) by 79 (from 79.3).
    const int base_width = static_cast<int>(0.782 * anchor.width());
    const int base_height = static_cast<int>(0.13 * anchor.height());
    // The frame's size, or the layout's minimum where that is larger (this
    // small test screen is narrower than the add form's row).
    const QSize needed = form->minimumSizeHint();
    // The height factor has no counterpart for the width: all forms share one base width and grow
    // past it only when their content needs more.
    QCOMPARE(form->width(), qMax(base_width, needed.width()));
    if (height_factor > 0)
        QCOMPARE(form->height(), qMax(base_height * height_factor, needed.height()));
    else
        QVERIFY(form->height() >= form->layout()->minimumSize().height());
    // The position comes from the base size, not from the form's real size, so a taller or wider
    // form keeps the same top left corner. With a main window of 801 by 610 at 0,0 that corner is
    // (801 - 626) / 2 = 87 and (610 - 79) / 3 = 177.
    QCOMPARE(
        form->pos(),
        QPoint(anchor.left() + (anchor.width() - base_width) / 2, anchor.top() + (anchor.height() - base_height) / 3));
    // The set drops repeated labels, so the form with five title rows still yields two texts, and
    // it sorts them for the comparison.
    std::set<QString> shown_labels;
    for (QLabel *label : form->findChildren<QLabel *>())
        shown_labels.insert(label->text());
    QCOMPARE(QStringList(shown_labels.begin(), shown_labels.end()), labels);
    QVERIFY(button_of(form, "OK"));
    auto *grid = qobject_cast<QGridLayout *>(form->layout());
    auto *box = form->findChild<QDialogButtonBox *>();
    QVERIFY(grid && box);
    // The start values of -1 match no expected cell, so a box whose position is not found in the
    // grid cannot pass by accident.
    int row = -1, column = -1, row_span = 0, column_span = 0;
    grid->getItemPosition(grid->indexOf(box), &row, &column, &row_span, &column_span);
    // The point is used as a pair here: x holds the grid row and y the column, as in the data
    // table.
    QCOMPARE(QPoint(row, column), buttons);
    QCOMPARE(box->buttons().size(), 2);

    // Leaving through Cancel must close the form and change nothing: both seeded rows remain, and
    // the modified flag, which seed() cleared, is still off.
    press(form, "Cancel");
    QVERIFY(!any_form_visible());
    QCOMPARE(program.stored().size(), 2);
    QVERIFY(!program.window().is_database_modified());
}

void tst_title_forms::ok_stays_before_cancel_data()
{
    QTest::addColumn<int>("desktop_layout");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fragment");

    const QList<std::pair<const char *, int>> desktops {{"GNOME", QDialogButtonBox::GnomeLayout},
                                                        {"macOS", QDialogButtonBox::MacLayout}};
    // Two desktops with three forms each make six rows, named for example "GNOME: add".
    for (const auto &[desktop, layout] : desktops) {
        QTest::addRow("%s: add", desktop) << layout << "action_add"
                                          << "Kinoshelf - Add title"
                                          << "";
        QTest::addRow("%s: lend result list", desktop) << layout << "action_lent"
                                                       << "Kinoshelf - Lent title"
                                                       << "a";
        QTest::addRow("%s: configuration", desktop) << layout << "action_configuration"
                                                    << "Kinoshelf - Configuration"
                                                    << "";
    }
}

// Some desktops would put Cancel first in a button box; the forms keep
// their buttons as the program has always shown them.
void tst_title_forms::ok_stays_before_cancel()
{
    QFETCH(int, desktop_layout);
    QFETCH(QString, open);
    QFETCH(QString, title);
    QFETCH(QString, fragment);

    // The name is read before the switch because QApplication deletes the style it replaces; a
    // pointer to the old style would dangle.
    const QString style_name = QApplication::style()->name();
    // QApplication takes ownership of the new style. It has to be in place before any form is
    // built, so that the button boxes are laid out under its hint.
    QApplication::setStyle(new desktop_button_order(desktop_layout));
    {
        // The block ends the program, with its window and forms, before the style under them is
        // exchanged again.
        title_fixture program;
        program.seed({unlent(kino::type_dvd, "Alien"), dvd_lent_to("Brazil", "Paul")});
        QWidget *form = open_form(program, open, title, fragment);
        QVERIFY(form);
        QPushButton *ok = button_of(form, "OK");
        QPushButton *cancel = button_of(form, "Cancel");
        QVERIFY(ok && cancel);
        // A button's own x counts from its parent, the button box. Mapping both to the form
        // compares them in one coordinate system, however deeply they are nested.
        QVERIFY2(ok->mapTo(form, QPoint()).x() < cancel->mapTo(form, QPoint()).x(), qPrintable(title));
        press(form, "Cancel");
    }
    // A fresh style is made from the saved name, so that the next data row starts from the usual
    // one.
    QApplication::setStyle(QStyleFactory::create(style_name));
}

QTEST_MAIN(tst_title_forms)
#include "tst_title_forms.moc"

#include "tst_title_fixture.h"

#include <QLabel>
#include <QLayout>

#include <set>

class tst_title_forms : public QObject
{
    Q_OBJECT

private slots:
    void framed_over_the_main_window_data();
    void framed_over_the_main_window();
};

void tst_title_forms::framed_over_the_main_window_data()
{
    QTest::addColumn<QString>("open"); // an action name, or "context menu"
    QTest::addColumn<QString>("fragment"); // typed into the search form first, when not empty
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("height_factor"); // 0: as high as the rows need
    QTest::addColumn<QStringList>("labels");

    const QStringList add_labels {"Movie title  : ", "Type of disc : "};
    const QStringList search_labels {"Movie title : "};
    QTest::newRow("add one title") << "action_add"
                                   << ""
                                   << "Kinoshelf - Add title" << 0 << add_labels;
    QTest::newRow("add five titles") << "action_add_5"
                                     << ""
                                     << "Kinoshelf - Add title" << 4 << add_labels;
    QTest::newRow("search") << "action_search"
                            << ""
                            << "Kinoshelf - Search title" << 1 << search_labels;
    QTest::newRow("delete search") << "action_delete"
                                   << ""
                                   << "Kinoshelf - Delete title" << 1 << search_labels;
    QTest::newRow("delete result list") << "action_delete"
                                        << "a"
                                        << "Kinoshelf - Delete title" << 2 << QStringList();
    QTest::newRow("update search") << "action_modify"
                                   << ""
                                   << "Kinoshelf - Update title" << 1 << search_labels;
    QTest::newRow("update result list") << "action_modify"
                                        << "a"
                                        << "Kinoshelf - Update title" << 2 << QStringList();
    QTest::newRow("update two titles") << "context menu"
                                       << ""
                                       << "Kinoshelf - Update title" << 1
                                       << QStringList {"Movie Title  : ", "Type of disc : "};
}

void tst_title_forms::framed_over_the_main_window()
{
    QFETCH(QString, open);
    QFETCH(QString, fragment);
    QFETCH(QString, title);
    QFETCH(int, height_factor);
    QFETCH(QStringList, labels);

    title_fixture program;
    program.seed({unlent(kino::type_dvd, "Alien"), unlent(kino::type_dvd, "Brazil")});
    if (open == "context menu") {
        program.select_titles({"Alien", "Brazil"});
        program.choose_in_context_menu("Modify");
    } else {
        program.trigger(open.toLatin1().constData());
    }
    if (!fragment.isEmpty())
        search_in_form(title, fragment);

    QWidget *form = visible_form(title);
    QVERIFY(form);
    QVERIFY(!form->parentWidget());
    QCOMPARE(form->windowModality(), Qt::ApplicationModal);
    const QRect anchor = program.window().geometry();
    const int base_width = static_cast<int>(0.782 * anchor.width());
    const int base_height = static_cast<int>(0.13 * anchor.height());
    // The frame's size, or the layout's minimum where that is larger (this
    // small test screen is narrower than the add form's row).
    const QSize needed = form->minimumSizeHint();
    QCOMPARE(form->width(), qMax(base_width, needed.width()));
    if (height_factor > 0)
        QCOMPARE(form->height(), qMax(base_height * height_factor, needed.height()));
    else
        QVERIFY(form->height() >= form->layout()->minimumSize().height());
    QCOMPARE(
        form->pos(),
        QPoint(anchor.left() + (anchor.width() - base_width) / 2, anchor.top() + (anchor.height() - base_height) / 3));
    std::set<QString> shown_labels;
    for (QLabel *label : form->findChildren<QLabel *>())
        shown_labels.insert(label->text());
    QCOMPARE(QStringList(shown_labels.begin(), shown_labels.end()), labels);
    QVERIFY(button_of(form, "OK"));

    press(form, "Cancel");
    QVERIFY(!any_form_visible());
    QCOMPARE(program.stored().size(), 2);
    QVERIFY(!program.window().is_database_modified());
}

QTEST_MAIN(tst_title_forms)
#include "tst_title_forms.moc"

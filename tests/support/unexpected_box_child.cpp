// A windowed test that provokes boxes, run by tst_test_support one function
// at a time to see what the support of the windowed tests makes of them
// (unexpected_boxes.cpp): a box that no step waits for fails the function
// and is closed, so the function goes on to its end, where it says so.
//
//   unexpected_box_child <function>

#include "tst_title_fixture.h"

namespace {

void say_the_end_was_reached()
{
    std::printf("end of the function reached\n");
    std::fflush(stdout);
}

// The search form with a fragment no title holds: the program warns.
void search_for_nothing(title_fixture &program)
{
    program.seed({unlent(kino::type_dvd, "Alien")});
    program.trigger("action_search");
    QWidget *form = open_window();
    QVERIFY(form);
    type_text(fields_of(form).value(0), QStringLiteral("zzz"));
    press(form, QStringLiteral("OK"));
}

} // namespace

class unexpected_box_child : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void message_box_not_awaited()
    {
        title_fixture program;
        search_for_nothing(program);
        say_the_end_was_reached();
    }

    void input_box_not_awaited()
    {
        title_fixture program;
        program.seed({unlent(kino::type_dvd, "Alien")});
        program.select_titles({"Alien"});
        program.choose_in_context_menu(QStringLiteral("Lent to"));
        say_the_end_was_reached();
    }

    void file_box_not_awaited()
    {
        title_fixture program;
        program.trigger("action_export_html");
        say_the_end_was_reached();
    }

    void message_box_awaited()
    {
        title_fixture program;
        modal_answers answers;
        answers.accept();
        search_for_nothing(program);
        QVERIFY(answers.finished());
        say_the_end_was_reached();
    }
};

QTEST_MAIN(unexpected_box_child)
#include "unexpected_box_child.moc"

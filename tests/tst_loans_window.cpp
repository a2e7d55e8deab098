// The loans window: who has what, the loan period and due dates, the
// overdue discs, and a return from the window as from the lending menu;
// the overdue marks of the main list.

#include "lending_fixture.h"
#include "modal_answers.h"

#include "lending/core/loan_overview.h"
#include "lending/loans_model.h"
#include "lending/loans_window.h"
#include "store/loan_log.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTreeView>

namespace {

const QDate today(2026, 12, 18);

// Combos lent to two people, a combo lent whole, a disc lent before loan
// dates were kept, a returned loan and a title never lent.
const QList<title_row> fixture_titles {
    {kino::type_combo, "Alien", "Paul", "Anne"},
    {kino::type_dvd, "Heat"},
    {kino::type_bluray, "Brazil", QString(), "Anne"},
    {kino::type_combo, "Casino", "Marc", "Marc"},
    {kino::type_dvd, "Dune", "Zoe"},
    {kino::type_dvd, "Eden"},
};

void date_the_loans(lending_scene &scene)
{
    const QString path = scene.folder().database_path();
    const QString loans = loan_log::table;
    for (const QString &statement :
         {QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to='Paul' WHERE title='Heat';"),
          QStringLiteral("UPDATE %1 SET lent_on='2026-11-20T10:00:00' WHERE title='Alien';").arg(loans),
          QStringLiteral("UPDATE %1 SET lent_on='2026-10-03T18:30:00' WHERE title='Brazil';").arg(loans),
          QStringLiteral("UPDATE %1 SET lent_on='2026-12-01T09:00:00' WHERE title='Casino';").arg(loans),
          QStringLiteral("UPDATE %1 SET lent_on='2026-09-01T09:00:00',returned_on='2026-09-05T09:00:00' "
                         "WHERE title='Dune';")
              .arg(loans),
          QStringLiteral("UPDATE films SET dvd_lent=0,dvd_lent_to='' WHERE title='Dune';")})
        read_database(path, statement);
}

// The scene with its loans dated and the day fixed, the list read again.
std::unique_ptr<lending_scene> dated_scene(const QList<QPair<QString, QString>> &settings = keeping_off)
{
    auto scene = std::make_unique<lending_scene>(fixture_titles, settings);
    date_the_loans(*scene);
    scene->reopen();
    scene->window().loans_terms()->today = [] { return today; };
    return scene;
}

loans_window *open_window(lending_scene &scene)
{
    scene.trigger("action_loans_by_borrower");
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *loans = qobject_cast<loans_window *>(window); loans && loans->isVisible())
            return loans;
    }
    return nullptr;
}

// Each row of the window as text: a borrower's row, then its discs' cells
// joined by " | ".
QStringList window_rows(const loans_window &window)
{
    QStringList rows;
    const loans_model *model = window.model();
    for (int b = 0; b < model->rowCount(); ++b) {
        const QModelIndex borrower = model->index(b, 0);
        QStringList cells;
        for (int c = 0; c < loans_model::column_count; ++c)
            cells << model->index(b, c).data().toString();
        rows << cells.join(QStringLiteral(" | "));
        for (int d = 0; d < model->rowCount(borrower); ++d) {
            cells.clear();
            for (int c = 0; c < loans_model::column_count; ++c)
                cells << model->index(d, c, borrower).data().toString();
            rows << QStringLiteral("  ") + cells.join(QStringLiteral(" | "));
        }
    }
    return rows;
}

// Selects the disc row of this title and disc.
bool select_disc(loans_window &window, const QString &title, const QString &disc)
{
    loans_model *model = window.model();
    for (int b = 0; b < model->rowCount(); ++b) {
        const QModelIndex borrower = model->index(b, 0);
        for (int d = 0; d < model->rowCount(borrower); ++d) {
            const QModelIndex row = model->index(d, 0, borrower);
            const held_disc *held = model->disc_at(row);
            if (held->title == title && held->disc == disc) {
                window.list()->setCurrentIndex(row);
                window.list()->selectionModel()->select(
                    row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return true;
            }
        }
    }
    return false;
}

// The lending columns of every title and every loan row, dates cut to the
// day: what a return leaves in the file.
QStringList stored_state(const lending_scene &scene)
{
    QStringList state;
    const QString path = scene.folder().database_path();
    for (const QVariantList &r : read_database(path,
                                               QStringLiteral("SELECT title,dvd_lent,bluray_lent,dvd_lent_to,"
                                                              "bluray_lent_to FROM films ORDER BY Id;"))) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        state << cells.join(QLatin1Char('|'));
    }
    for (const QVariantList &r :
         read_database(path,
                       QStringLiteral("SELECT title,disc,borrower,substr(lent_on,1,10),substr(returned_on,1,10),"
                                      "due_on FROM %1 ORDER BY rowid;")
                           .arg(loan_log::table))) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        state << cells.join(QLatin1Char('|'));
    }
    return state;
}

QString cell_tip(lending_scene &scene, const QString &title, int column, int role = Qt::ToolTipRole)
{
    const title_model *model = scene.window().list_model();
    return model->index(scene.row_of(title), column).data(role).toString();
}

} // namespace

class tst_loans_window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menu_entry_after_a_separator();
    void lists_who_has_what();
    void period_and_overdue_only();
    void due_date_set_in_window();
    void return_equals_menu_return_data();
    void return_equals_menu_return();
    void overdue_in_main_list_data();
    void overdue_in_main_list();
    void every_control_is_named();
};

void tst_loans_window::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// The lending menu keeps its entries; the window is reached by one more, at
// its end, behind a separator.
void tst_loans_window::menu_entry_after_a_separator()
{
    lending_scene scene(fixture_titles, keeping_off);
    QMenu *lent = nullptr;
    for (QAction *menu : scene.window().menuBar()->actions()) {
        if (menu->text() == QStringLiteral("&Lent"))
            lent = menu->menu();
    }
    QVERIFY(lent);
    QStringList entries;
    for (QAction *action : lent->actions())
        entries << (action->isSeparator() ? QStringLiteral("-")
                                          : action->text() + QLatin1Char(' ') + action->shortcut().toString());
    QCOMPARE(entries,
             (QStringList {"&Lent Ctrl+L", "Len&t titles list Ctrl+T", "&Back Ctrl+B", "-",
                           QString::fromUtf8("Loans by borrower… Ctrl+Shift+L")}));
}

void tst_loans_window::lists_who_has_what()
{
    auto scene = dated_scene();
    loans_window *window = open_window(*scene);
    QVERIFY(window);
    QCOMPARE(window_rows(*window),
             (QStringList {"Paul: 2 discs |  |  |  | ", "  Heat | DVD | date unknown |  | ",
                           "  Alien | DVD | since 20 November 2026, 28 days |  | ", "Anne: 2 discs |  |  |  | ",
                           "  Brazil | BLURAY | since 3 October 2026, 76 days |  | ",
                           "  Alien | BLURAY | since 20 November 2026, 28 days |  | ", "Marc: 2 discs |  |  |  | ",
                           "  Casino | DVD | since 1 December 2026, 17 days |  | ",
                           "  Casino | BLURAY | since 1 December 2026, 17 days |  | "}));
    // A screen reader reads each row whole.
    const QModelIndex anne = window->model()->index(1, 0);
    QCOMPARE(window->model()->index(0, loans_model::since_column, anne).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Brazil, BLURAY, since 3 October 2026, 76 days, no due date"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("loans_summary"))->text(),
             QStringLiteral("3 borrowers, 6 discs, 0 overdue"));
}

// The period is kept in settings.ini; with it, the loans past their due
// date say so in words and can be shown alone, and the main list's marks
// follow.
void tst_loans_window::period_and_overdue_only()
{
    auto scene = dated_scene();
    loans_window *window = open_window(*scene);
    QVERIFY(window);
    auto *period = window->findChild<QSpinBox *>(QStringLiteral("loan_period"));
    QCOMPARE(period->text(), QStringLiteral("none"));
    period->setValue(4);
    QCOMPARE(scene->folder().setting(kino::key_loan_weeks), QStringLiteral("4"));
    QCOMPARE(scene->window().loans_terms()->weeks, 4);

    QStringList rows = window_rows(*window);
    QCOMPARE(rows.at(4),
             QStringLiteral("  Brazil | BLURAY | since 3 October 2026, 76 days | 31 October 2026 | "
                            "6 weeks overdue"));
    QCOMPARE(rows.at(3), QStringLiteral("Anne: 2 discs |  |  |  | 1 overdue"));
    QCOMPARE(rows.at(2), QStringLiteral("  Alien | DVD | since 20 November 2026, 28 days | 18 December 2026 | "));

    window->findChild<QCheckBox *>(QStringLiteral("overdue_only"))->setChecked(true);
    QCOMPARE(window_rows(*window),
             (QStringList {"Anne: 1 disc |  |  |  | 1 overdue",
                           "  Brazil | BLURAY | since 3 October 2026, 76 days | 31 October 2026 | 6 weeks overdue"}));
    QVERIFY(!scene->window()
                 .list_model()
                 ->index(scene->row_of("Brazil"), title_model::borrower_column)
                 .data(Qt::DecorationRole)
                 .isNull());

    // The next start finds the period again.
    window->close();
    scene->reopen();
    QCOMPARE(scene->window().loans_terms()->weeks, 4);
}

void tst_loans_window::due_date_set_in_window()
{
    auto scene = dated_scene();
    loans_window *window = open_window(*scene);
    QVERIFY(window);
    QVERIFY(select_disc(*window, "Heat", kino::type_dvd));
    window->findChild<QDateEdit *>(QStringLiteral("due_date"))->setDate(QDate(2026, 12, 10));
    window->findChild<QPushButton *>(QStringLiteral("set_due"))->click();

    QCOMPARE(window_rows(*window).at(1),
             QStringLiteral("  Heat | DVD | date unknown | 10 December 2026 | "
                            "1 week overdue"));
    QVERIFY(stored_state(*scene).contains(QStringLiteral("Heat|DVD|Paul|||2026-12-10")));
    QVERIFY(scene->window().is_database_modified());
    // The disc stays selected; its due date can be taken away again.
    window->findChild<QPushButton *>(QStringLiteral("clear_due"))->click();
    QCOMPARE(window_rows(*window).at(1), QStringLiteral("  Heat | DVD | date unknown |  | "));
}

void tst_loans_window::return_equals_menu_return_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("combo_answer"); // the disc picked in the menu's question

    QTest::newRow("a Blu-ray title") << "Brazil" << kino::type_bluray << QString();
    QTest::newRow("the DVD of a combo lent to two people") << "Alien" << kino::type_dvd << kino::type_dvd;
    QTest::newRow("one disc of a combo lent whole") << "Casino" << kino::type_bluray << kino::type_bluray;
    QTest::newRow("a disc lent before dates were kept") << "Heat" << kino::type_dvd << QString();
}

// The same disc taken back from the window and from the main list's
// context menu leaves the same file; the window and the list follow.
void tst_loans_window::return_equals_menu_return()
{
    QFETCH(QString, title);
    QFETCH(QString, disc);
    QFETCH(QString, combo_answer);

    auto by_menu = dated_scene();
    by_menu->select_titles({title});
    {
        modal_answers answers;
        if (!combo_answer.isEmpty())
            answers.choose_and_accept(combo_answer);
        catch_unexpected_boxes(answers);
        by_menu->choose_in_context_menu(QStringLiteral("Back"));
        QCOMPARE(answers.answered(), combo_answer.isEmpty() ? 0 : 1);
    }
    const QStringList menu_state = stored_state(*by_menu);
    by_menu.reset();

    auto by_window = dated_scene();
    loans_window *window = open_window(*by_window);
    QVERIFY(window);
    const int discs_before = static_cast<int>(window_rows(*window).size());
    QVERIFY(select_disc(*window, title, disc));
    const int refreshes = by_window->refreshes();
    {
        modal_answers answers;
        catch_unexpected_boxes(answers);
        window->findChild<QPushButton *>(QStringLiteral("return_discs"))->click();
        QCOMPARE(answers.answered(), 0);
    }
    QCOMPARE(stored_state(*by_window), menu_state);
    QVERIFY(by_window->window().is_database_modified());
    QCOMPARE(by_window->refreshes() - refreshes, 1);
    QVERIFY(!window_rows(*window).join('\n').contains(QStringLiteral("  %1 | %2 |").arg(title, disc)));
    QCOMPARE(window_rows(*window).size(), discs_before - 1);
}

void tst_loans_window::overdue_in_main_list_data()
{
    QTest::addColumn<QString>("weeks");
    QTest::addColumn<QString>("borrower_tip");
    QTest::addColumn<bool>("marked");

    QTest::newRow("no period") << ""
                               << "Lent to Anne on 3 October 2026 (76 days ago)" << false;
    QTest::newRow("four weeks") << "4"
                                << QString::fromUtf8("Lent to Anne on 3 October 2026 (76 days ago) — 6 weeks overdue")
                                << true;
    QTest::newRow("eleven weeks: due tomorrow") << "11"
                                                << "Lent to Anne on 3 October 2026 (76 days ago)" << false;
    QTest::newRow("ten weeks: a day late")
        << "10" << QString::fromUtf8("Lent to Anne on 3 October 2026 (76 days ago) — 6 days overdue") << true;
}

// With a period, an overdue disc says so in its cells' descriptions, and
// its BORROWER cell carries a mark beside the unchanged text.
void tst_loans_window::overdue_in_main_list()
{
    QFETCH(QString, weeks);
    QFETCH(QString, borrower_tip);
    QFETCH(bool, marked);

    auto scene = dated_scene({{kino::key_keep_name, "0"}, {kino::key_loan_weeks, weeks}});
    scene->window().list_model()->forget_overdue();
    const QModelIndex borrower
        = scene->window().list_model()->index(scene->row_of("Brazil"), title_model::borrower_column);
    QCOMPARE(borrower.data().toString(), QStringLiteral("Anne"));
    QVERIFY(cell_tip(*scene, "Brazil", title_model::borrower_column).startsWith(borrower_tip));
    QCOMPARE(cell_tip(*scene, "Brazil", title_model::lent_column, Qt::AccessibleDescriptionRole), borrower_tip);
    QCOMPARE(!borrower.data(Qt::DecorationRole).isNull(), marked);
    // The TITLE cell's history says it of the loan still open.
    const QString late = borrower_tip.section(QString::fromUtf8(" — "), 1);
    QCOMPARE(cell_tip(*scene, "Brazil", title_model::title_column),
             late.isEmpty() ? QStringLiteral("Lent 1 time: to Anne since 3 October 2026")
                            : QString::fromUtf8("Lent 1 time: to Anne since 3 October 2026 — ") + late);
    // A title lent a week later is never overdue first.
    const QModelIndex casino
        = scene->window().list_model()->index(scene->row_of("Casino"), title_model::borrower_column);
    QVERIFY(casino.data(Qt::DecorationRole).isNull());
    QVERIFY(!cell_tip(*scene, "Casino", title_model::lent_column).contains(QStringLiteral("overdue")));
}

// Every control says what it is, and the keyboard reaches each one.
void tst_loans_window::every_control_is_named()
{
    auto scene = dated_scene();
    loans_window *window = open_window(*scene);
    QVERIFY(window);
    QVERIFY(!window->windowTitle().isEmpty());
    // It never keeps the program running once the main window is closed.
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
    const auto controls = window->findChildren<QWidget *>();
    QStringList unnamed;
    for (QWidget *control : controls) {
        if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus || control->parentWidget() != window)
            continue;
        const bool labelled = qobject_cast<QAbstractButton *>(control)
            ? !static_cast<QAbstractButton *>(control)->text().isEmpty()
            : !control->accessibleName().isEmpty();
        if (!labelled)
            unnamed << control->metaObject()->className();
    }
    QCOMPARE(unnamed, QStringList());
    // Tab goes round every control the window has.
    QWidget *first = window->list();
    QSet<QWidget *> reached;
    QWidget *at = first;
    do {
        reached.insert(at);
        at = at->nextInFocusChain();
    } while (at != first && reached.size() < 100);
    for (const char *name : {"loan_period", "overdue_only", "loans_list", "due_date", "set_due", "return_discs"})
        QVERIFY2(reached.contains(window->findChild<QWidget *>(QLatin1String(name))), name);
    // Enter in the list leaves the window open; Escape closes it.
    QPointer<loans_window> alive(window);
    QTest::keyClick(window->list(), Qt::Key_Return);
    QVERIFY(alive && alive->isVisible());
    QTest::keyClick(window->list(), Qt::Key_Escape);
    QVERIFY(!alive || !alive->isVisible());
}

QTEST_MAIN(tst_loans_window)
#include "tst_loans_window.moc"

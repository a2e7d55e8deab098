/*
 * Finds, reads and selects rows of the main window's title list, and works its menus and actions
 * from a test. Rows are read through the window's model and selected through the table's selection
 * model. A menu blocks in its own event loop, so the pick is armed as a timer before the menu is
 * opened. The counter at the end listens to the model's signals and folds those that come close
 * together into one.
 */
#include "list_driver.h"

#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

int row_of(const MainWindow &window, const QString &title)
{
    const title_model *model = window.list_model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->data(model->index(r, title_model::title_column)).toString() == title)
            return r;
    }
    return -1;
}

QList<QStringList> listed_rows(const MainWindow &window)
{
    const title_model *model = window.list_model();
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        // Rows without a title are left out, so a position in the result can be smaller than the
        // row number in the model, which row_of gives.
        if (!cells.at(title_model::title_column).isEmpty())
            rows << cells;
    }
    return rows;
}

QStringList listed_column(const MainWindow &window, int column)
{
    QStringList texts;
    const auto rows = listed_rows(window);
    for (const QStringList &cells : rows)
        texts << cells.at(column);
    return texts;
}

void select_cells(MainWindow &window, const QList<QPair<int, int>> &cells)
{
    QItemSelectionModel *selection = window.title_table()->selectionModel();
    selection->clearSelection();
    for (const auto &cell : cells)
        selection->select(window.list_model()->index(cell.first, cell.second), QItemSelectionModel::Select);
}

void select_titles(MainWindow &window, const QStringList &titles)
{
    QList<QPair<int, int>> cells;
    // A title that is not listed goes on as row -1; nothing here reports it.
    for (const QString &title : titles)
        cells.append({row_of(window, title), title_model::title_column});
    select_cells(window, cells);
}

QTimer *pick_in_next_menu(const QString &entry)
{
    // The menu runs its own event loop: the entry is picked from a timer
    // that waits for it to pop up.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, entry] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->stop();
        // Deleted later, not at once: the timer is still emitting the signal that runs this
        // lambda, and the lambda's copy of entry is needed below.
        poll->deleteLater();
        const auto actions = menu->actions();
        for (QAction *action : actions) {
            if (action->text() == entry) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // Without a match the menu has to be closed, or its event loop would keep the test
        // waiting.
        menu->close();
    });
    poll->start();
    return poll;
}

void choose_in_context_menu(MainWindow &window, const QString &entry)
{
    // The poll deletes itself once a menu came; the QPointer is null from then on, which makes the
    // delete at the end harmless.
    const QPointer<QTimer> poll = pick_in_next_menu(entry);
    const QPoint inside = window.title_table()->viewport()->mapTo(&window, QPoint(5, 5));
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, window.mapToGlobal(inside));
    QApplication::sendEvent(&window, &event);
    // A window that showed no menu leaves no poll to pick in a later one.
    delete poll;
}

void trigger_action(MainWindow &window, const char *action_name)
{
    auto *action = window.findChild<QAction *>(QLatin1String(action_name));
    // On a missing action QVERIFY2 returns from this function only: the trigger is skipped, but
    // the calling test runs on.
    QVERIFY2(action, action_name);
    action->trigger();
}

QStringList texts_of(const QListView *view)
{
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        texts.append(view->model()->index(r, 0).data().toString());
    return texts;
}

void select_in_list(QListView *view, const QList<int> &rows)
{
    for (int r : rows)
        view->selectionModel()->select(view->model()->index(r, 0), QItemSelectionModel::Select);
}

void check_list_model(MainWindow &window)
{
    title_model *model = window.list_model();
    // The model owns the tester, which therefore goes with it. Each call adds another one.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

redisplay_counter::redisplay_counter(const QAbstractItemModel *model)
{
    connect(model, &QAbstractItemModel::modelReset, this, &redisplay_counter::count_burst);
    connect(model, &QAbstractItemModel::rowsInserted, this, &redisplay_counter::count_burst);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &redisplay_counter::count_burst);
    connect(model, &QAbstractItemModel::dataChanged, this, &redisplay_counter::count_burst);
}

void redisplay_counter::count_burst()
{
    // A reset followed at once by three dataChanged signals counts as 1. The flag falls when the
    // event loop runs the zero timer, and the next signal makes it 2.
    if (m_in_burst)
        return;
    ++m_count;
    m_in_burst = true;
    QTimer::singleShot(0, this, [this] { m_in_burst = false; });
}

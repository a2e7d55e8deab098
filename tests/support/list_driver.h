#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <QObject>

class MainWindow;
class QAbstractItemModel;
class QListView;
class QTimer;

// Hands on the main window's title list and on the result lists of the
// forms, working them the way a user does.

// Row of the main list that shows the title, or -1.
int row_of(const MainWindow &window, const QString &title);

// The cells of the main list's rows that show a title, top to bottom, as
// the view reads them.
QList<QStringList> listed_rows(const MainWindow &window);
// One column of those rows.
QStringList listed_column(const MainWindow &window, int column);

// Selects exactly these (row, column) cells of the main list, in this order.
void select_cells(MainWindow &window, const QList<QPair<int, int>> &cells);

// Selects exactly the title cells of these titles, in this order.
void select_titles(MainWindow &window, const QStringList &titles);

// Picks an entry of the next menu that pops up, by keyboard; without such
// an entry the menu is closed and nothing is picked. The poll that waits for
// the menu goes once the menu came; deleting it stops the wait.
QTimer *pick_in_next_menu(const QString &entry);

// Opens the main list's context menu and picks one of its entries by
// keyboard; without such an entry the menu is closed and nothing is picked.
void choose_in_context_menu(MainWindow &window, const QString &entry);

// Triggers the window's action with this object name; a test fails when the
// window has none.
void trigger_action(MainWindow &window, const char *action_name);

// The texts of a result list, top to bottom.
QStringList texts_of(const QListView *view);

// Adds rows of a result list to its selection by number, in this order.
void select_in_list(QListView *view, const QList<int> &rows);

// Has Qt's checks of a model (QAbstractItemModelTester) run on the main
// list now and at every change of its rows, as long as the list lives; a
// fault fails the test where it shows.
void check_list_model(MainWindow &window);

// Counts the redisplays of a list: one redisplay is one burst of changes of
// its model before the events run again, whether the list was read whole
// (a reset) or patched row by row.
class redisplay_counter : public QObject
{
public:
    explicit redisplay_counter(const QAbstractItemModel *model);
    int count() const { return m_count; }

private:
    void count_burst();

    int m_count = 0;
    bool m_in_burst = false;
};

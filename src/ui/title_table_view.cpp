#include "title_table_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>

title_table_view::title_table_view(int title_column, QWidget *parent)
    : QTableView(parent)
    , m_title_column(title_column)
{
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &title_table_view::on_scrolled);
}

QModelIndex title_table_view::title_cell(int view_row) const
{
    return model() ? model()->index(view_row, m_title_column) : QModelIndex();
}

int title_table_view::first_shown_row() const
{
    return model() && model()->rowCount() > 0 ? 0 : -1;
}

int title_table_view::last_shown_row() const
{
    return model() ? model()->rowCount() - 1 : -1;
}

void title_table_view::set_current_title(int view_row)
{
    const QModelIndex cell = title_cell(view_row);
    if (cell.isValid())
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
}

bool title_table_view::choose_first_title()
{
    const QModelIndex cell = title_cell(first_shown_row());
    if (!cell.isValid())
        return false;
    // Chosen first: the focus then brings the title to screen readers once.
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool title_table_view::read_end()
{
    if (!m_read_end || !m_read_end())
        return false;
    // The rows read are laid out now, not at the next paint: the move or the
    // scroll that asked for them goes on from them.
    executeDelayedItemsLayout();
    return true;
}

void title_table_view::on_scrolled(int value)
{
    QScrollBar *bar = verticalScrollBar();
    if (value > 0 && value == bar->maximum() && read_end())
        bar->setValue(bar->maximum());
}

QModelIndex title_table_view::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // With no current cell (an empty list just filled, the first key after
    // a reset), any move starts at the first title.
    if (!currentIndex().isValid())
        return title_cell(first_shown_row());
    switch (action) {
    case MoveHome:
        return title_cell(first_shown_row()).siblingAtColumn(currentIndex().column());
    case MoveEnd:
        read_end();
        return title_cell(last_shown_row()).siblingAtColumn(currentIndex().column());
    case MoveDown:
    case MoveNext:
    case MovePageDown: {
        // Past the last row read are the titles still to be read.
        const QModelIndex next = QTableView::moveCursor(action, modifiers);
        return next.row() >= last_shown_row() && read_end() ? QTableView::moveCursor(action, modifiers) : next;
    }
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

void title_table_view::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        open_context_menu();
        return;
    }
    QTableView::keyPressEvent(event);
}

void title_table_view::open_context_menu()
{
    // Where the Menu key opens it: at the current title when it is in
    // sight, else in the middle of the list.
    QRect cell = visualRect(currentIndex());
    if (!cell.isValid() || !viewport()->rect().intersects(cell))
        cell = viewport()->rect();
    const QPoint inside = viewport()->mapTo(this, viewport()->rect().intersected(cell).center());
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, inside, mapToGlobal(inside));
    QApplication::sendEvent(this, &menu);
}

void title_table_view::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The table tells screen readers of its current cell as of a new focus,
    // whether or not it has the focus itself; the item view tells them only
    // when it has.
    if (hasFocus())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void title_table_view::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The title made current while the focus was elsewhere is told once
    // the list itself has been told as the focus, after this event.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && currentIndex().isValid())
                QTableView::currentChanged(currentIndex(), currentIndex());
        },
        Qt::QueuedConnection);
}

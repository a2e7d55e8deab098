#pragma once

#include <QTableView>

#include <functional>

// The title list. Its actions read the TITLE cells of the selection, so the
// keyboard keeps the current cell in the TITLE column: it starts there, and
// Home, End and the page keys move along that column (to the first, last,
// previous or next page of titles) instead of across the row. A list that
// is shown while its end is still being read reads it before the keys or
// the scroll bar go to its end, so that its end is the catalogue's.
class title_table_view : public QTableView
{
    Q_OBJECT

public:
    explicit title_table_view(int title_column, QWidget *parent = nullptr);

    // Makes the TITLE cell of the view row current, keeping the selection.
    void set_current_title(int view_row);
    // Makes the first title current and chosen; false when the list is empty.
    bool choose_first_title();
    // Reads the rest of a list still being read; false when there was none.
    void set_end_reader(std::function<bool()> read_end) { m_read_end = std::move(read_end); }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QModelIndex title_cell(int view_row) const;
    int first_shown_row() const;
    int last_shown_row() const;
    bool read_end();
    void on_scrolled(int value);
    void open_context_menu();

    int m_title_column;
    std::function<bool()> m_read_end;
};

#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>
#include <vector>

// The rows of the title list as plain texts. Rows are cleared and hidden,
// never removed; the view sees only the rows that are not hidden, in order.
// Changes made between begin_update() and end_update() reach the view as
// one reset, which keeps a full redisplay of a large catalogue fast.
class title_model : public QAbstractTableModel
{
public:
    static constexpr int column_count = 4;
    enum column { type_column = 0, title_column = 1, lent_column = 2, borrower_column = 3 };

    explicit title_model(int initial_rows, QObject *parent = nullptr);

    void set_headers(const QStringList &headers);

    // Says more about the loans of a row, from the cell's column and its
    // row's TITLE and TYPE texts: the tooltip and the accessible
    // description of its TITLE cell, and of its LENT and BORROWER cells
    // while it is lent; an empty text says nothing. Called only when a view
    // or a screen reader asks, never while the list is filled.
    using loan_describer = std::function<QString(int column, const QString &title, const QString &type)>;
    void set_loan_describer(loan_describer describer) { m_describe_loans = std::move(describer); }

    void begin_update();
    void end_update();

    void set_cell(int row, int column, const QString &text);
    void set_row_hidden(int row, bool hide);
    // The same as set_cell with an empty text on every cell of rows
    // 0..count-1 and showing them, in one pass.
    void clear_rows(int count);

    int stored_rows() const { return static_cast<int>(m_rows.size()); }
    // Model row of the view for a stored row, or -1 when it is hidden.
    int view_row(int stored_row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct row
    {
        std::array<QString, column_count> cells;
        bool hidden = false;
    };

    void grow_to(int row_index);
    void rebuild_visible();

    std::vector<row> m_rows;
    std::vector<int> m_visible; // stored row of each view row
    std::vector<int> m_view_of; // view row of each stored row, -1 when hidden
    QStringList m_headers;
    int m_update_depth = 0;
    loan_describer m_describe_loans;
};

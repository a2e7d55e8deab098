#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// One title of the list: its four cells, and for a list of every title
// also the row's Id, its sort key and the groups it counts in.
struct list_row
{
    // The groups of the statistics line and the display modes.
    enum group : unsigned char { dvd = 1, bluray = 2, combo = 4, lent = 8 };

    std::array<QString, 4> cells;
    qlonglong id = 0;
    // The stored key, kept only when it is not the one the title gives,
    // which is made again when it is needed: most rows keep no key.
    QString sort_key;
    bool sort_key_null = true; // NULL sorts before every text
    bool key_from_title = false;
    unsigned char groups = 0;
    bool hidden = false;

    bool in(group g) const { return (groups & g) != 0; }
    QString key() const;
    // Keeps the stored key of the row's title, or notes that the title gives it.
    void set_key(const QVariant &stored);
};

// Orders sort keys as SQLite's NOCASE collation does: by code point, with
// only the 26 ASCII letters folded, NULL first; rows of equal keys by Id.
int compare_sort_keys(const QString &a, const QString &b);
bool sorts_before(const list_row &a, const list_row &b);
bool same_key(const list_row &a, const list_row &b);

// The rows of the title list as plain texts. Rows are cleared and hidden;
// the view sees only the rows that are not hidden, in order. Changes made
// between begin_update() and end_update() reach the view as one reset, which
// keeps a full redisplay of a large catalogue fast. A list of every title
// in key order is patched row by row instead (insert_row, remove_row,
// replace_row), as the view expects of one changed title.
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

    // Every title, in key order: the rows before and aside are replaced,
    // none hidden.
    void set_all_rows(std::vector<std::unique_ptr<list_row>> rows);
    // Hides the rows outside the groups; with no group, shows every row.
    void show_groups(unsigned char groups);

    // Sets the rows aside, for a search result shown in their place; the
    // list starts empty. Rows already aside stay, and the list's go.
    void keep_aside();
    // Shows again the rows set aside, if any.
    void bring_back();

    // Patching a list of every title in key order, all rows shown.
    // Stored row where a row goes to keep the key order.
    int insert_position(const list_row &row) const;
    void insert_row(int row, list_row content);
    void remove_row(int row);
    // A row whose key is unchanged, in place.
    void replace_row(int row, list_row content);
    // Stored rows of these Ids, -1 for an Id not in the list.
    std::vector<int> rows_with_ids(const std::vector<qlonglong> &ids) const;
    const list_row &stored_row(int row) const { return *m_rows[static_cast<size_t>(row)]; }

    int stored_rows() const { return static_cast<int>(m_rows.size()); }
    // Model row of the view for a stored row, or -1 when it is hidden.
    int view_row(int stored_row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void grow_to(int row_index);
    void rebuild_visible();
    const list_row &visible_row(int view_row) const;

    // Each row on its own, so that a row inserted or removed in a large list
    // moves pointers, not rows; the Ids beside them are searched in one pass.
    std::vector<std::unique_ptr<list_row>> m_rows;
    std::vector<qlonglong> m_ids;
    bool m_has_aside = false;
    std::vector<std::unique_ptr<list_row>> m_aside_rows;
    std::vector<qlonglong> m_aside_ids;
    // With no row hidden the view shows the stored rows as they are, and
    // the two maps below stay empty.
    bool m_none_hidden = true;
    std::vector<int> m_visible; // stored row of each view row
    std::vector<int> m_view_of; // view row of each stored row, -1 when hidden
    QStringList m_headers;
    int m_update_depth = 0;
    loan_describer m_describe_loans;
};

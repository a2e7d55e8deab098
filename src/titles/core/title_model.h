#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

// The four cells of one title as the list shows them.
using title_cells = std::array<QString, 4>;

// Orders sort keys as SQLite's NOCASE collation does: by code point, with
// only the 26 ASCII letters folded.
int compare_sort_keys(const QString &a, const QString &b);

// The title list as a window onto the catalogue. Per title it holds only
// its Id and its groups, in the order the list shows them; the cells are
// read a page at a time when the view asks for them, and a bounded number
// of them is kept. A list of every title in key order hides the titles
// outside the groups of a display mode in memory, and is patched row by row
// after a change (insert_row, remove_row, refresh_row). A search result
// takes its place while it is shown, the list of every title waiting aside.
class title_model : public QAbstractTableModel
{
public:
    static constexpr int column_count = 4;
    enum column { type_column = 0, title_column = 1, lent_column = 2, borrower_column = 3 };

    // Reads the cells of the titles of these Ids, giving each one found to
    // `found`; false when nothing could be read.
    using cell_reader = std::function<bool(const std::vector<qlonglong> &ids,
                                           const std::function<void(qlonglong id, title_cells cells)> &found)>;

    explicit title_model(QObject *parent = nullptr);

    void set_headers(const QStringList &headers);
    void set_cell_reader(cell_reader reader) { m_read_cells = std::move(reader); }

    // Says more about the loans of a row, from the cell's column and its
    // row's TITLE and TYPE texts: the tooltip and the accessible
    // description of its TITLE cell, and of its LENT and BORROWER cells
    // while it is lent; an empty text says nothing. Called only when a view
    // or a screen reader asks, never while the list is filled.
    using loan_describer = std::function<QString(int column, const QString &title, const QString &type)>;
    void set_loan_describer(loan_describer describer) { m_describe_loans = std::move(describer); }

    // The Ids of the titles with an overdue disc, read when a view first
    // asks after a change of the list (or after forget_overdue()); their
    // BORROWER cell shows `mark` beside its text. Without a reader no cell
    // is marked.
    using overdue_reader = std::function<std::unordered_set<qlonglong>()>;
    void set_overdue_marks(overdue_reader reader, QVariant mark);
    // The loan period or a due date changed: the marks are read again.
    void forget_overdue() { m_overdue_read = false; }

    // Every title, in key order, with its groups; none hidden. A search
    // result shown or set aside goes.
    void set_all_titles(std::vector<qlonglong> ids, std::vector<unsigned char> groups);
    // The list of every title while its order is still being read: the
    // titles read so far are its rows, and the rows read next are added at
    // its end with add_read_titles. Counting every title first would cost a
    // large catalogue's start as much as reading them. `read_rest` reads
    // the rest of the order now, for read_whole.
    using order_reader = std::function<void()>;
    void start_all_titles(std::vector<qlonglong> ids, std::vector<unsigned char> groups, order_reader read_rest);
    void add_read_titles(const std::vector<qlonglong> &ids, const std::vector<unsigned char> &groups);
    // The read of the order ended: the rows are those read.
    void end_reading();
    bool reading() const { return m_reading; }
    // Reads the rest of the order now, if it is being read: the end of the
    // list as shown is then the end of the catalogue. False when it was
    // read whole already.
    bool read_whole();
    // Titles of the order read so far.
    int read_titles() const { return static_cast<int>(m_ids.size()); }

    // Hides the titles outside the groups; with no group, shows every title.
    void show_groups(unsigned char groups);
    // Shows these titles, in this order, in place of the list of every
    // title, which waits aside.
    void show_search_result(std::vector<qlonglong> ids);
    // Shows again the list of every title set aside, if any.
    void bring_back();
    // Forgets every cell read, for a catalogue changed in unknown ways.
    void forget_cells();

    // Patching the list of every title in key order, every title shown;
    // rows are rows of that list.
    int titles() const { return static_cast<int>(m_ids.size()); }
    qlonglong id_at(int row) const { return m_ids[static_cast<size_t>(row)]; }
    unsigned char groups_at(int row) const { return m_groups[static_cast<size_t>(row)]; }
    // Row of the title with this Id, or -1.
    int row_with_id(qlonglong id) const;
    void insert_row(int row, qlonglong id, unsigned char groups);
    void remove_row(int row);
    // A title whose cells changed and whose place did not.
    void refresh_row(int row, unsigned char groups);

    // Titles the list holds, shown or not, the ones aside included.
    int stored_rows() const { return static_cast<int>(m_has_aside ? m_aside_ids.size() : m_ids.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The texts of one column in these rows, in their order, as data()
    // gives them: the cells not kept are read in one go, not a page for
    // each row (a selection spread over a long list).
    QStringList column_texts(const std::vector<int> &view_rows, int column) const;

private:
    static constexpr int page_rows = 128;
    static constexpr int kept_cells = 64 * page_rows;

    qlonglong view_id(int view_row) const;
    // The cells of a shown row: from those kept, else read with its page.
    const title_cells *cells_of(int view_row) const;
    void rebuild_visible(unsigned char groups);

    std::vector<qlonglong> m_ids;
    bool m_reading = false;
    order_reader m_read_rest;
    std::vector<unsigned char> m_groups; // empty for a search result
    bool m_has_aside = false;
    std::vector<qlonglong> m_aside_ids;
    std::vector<unsigned char> m_aside_groups;
    // With a display mode, the row of m_ids of each view row; with every
    // title shown it stays empty.
    bool m_filtered = false;
    std::vector<int> m_visible;

    QStringList m_headers;
    cell_reader m_read_cells;
    mutable QCache<qlonglong, title_cells> m_cells {kept_cells};
    loan_describer m_describe_loans;
    overdue_reader m_read_overdue;
    QVariant m_overdue_mark; // the decoration the view draws: an icon
    mutable bool m_overdue_read = false;
    mutable QDate m_overdue_day; // the day the marks were read: a new day reads them again
    mutable std::unordered_set<qlonglong> m_overdue;
};

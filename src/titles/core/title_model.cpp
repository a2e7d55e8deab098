/*
 * Serves a table of titles to Qt views from a list of ids and a parallel list of group bits,
 * reading cell texts a page at a time as rows are asked for. A view row goes through m_visible
 * while a group filter is on, then gives an id, which is the key of the cell cache. A search
 * result takes the place of the full list, which is set aside until it is brought back. A list may
 * also arrive in pieces: it is started, extended, then ended, and single rows may be patched only
 * after that, with no filter or search on.
 */
#include "title_model.h"

#include <QVariant>

#include <algorithm>
#include <unordered_map>

namespace {

char16_t folded(char16_t unit)
{
    // Folds ASCII letters alone, so 'É' and 'é' stay different keys.
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// UTF-16 units ordered as their code points: surrogates, which stand for
// code points above U+FFFF, go after U+E000..U+FFFF.
int code_point_rank(char16_t unit)
{
    // Swaps the two ranges without overlap: E000..FFFF moves down to D800..F7FF, and the
    // surrogates D800..DFFF move up to F800..FFFF.
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

} // namespace

int compare_sort_keys(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t *left = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *right = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t l = folded(left[i]);
        const char16_t r = folded(right[i]);
        if (l != r)
            return code_point_rank(l) < code_point_rank(r) ? -1 : 1;
    }
    // With an equal common part the shorter key goes first: "ab" before "ABC", while "ab" and "AB"
    // give 0.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

title_model::title_model(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void title_model::set_headers(const QStringList &headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, column_count - 1);
}

void title_model::set_all_titles(std::vector<qlonglong> ids, std::vector<unsigned char> groups)
{
    m_overdue_read = false;
    beginResetModel();
    m_ids = std::move(ids);
    m_groups = std::move(groups);
    // Keeps both lists the same length: a title without group bits gets 0, which no group filter
    // matches.
    m_groups.resize(m_ids.size());
    // A reading still under way is given up here together with its reader, so a caller that starts
    // one sets both afterwards.
    m_reading = false;
    m_read_rest = nullptr;
    m_has_aside = false;
    m_aside_ids = {};
    m_aside_groups = {};
    m_filtered = false;
    m_visible = {};
    m_cells.clear();
    endResetModel();
}

void title_model::start_all_titles(std::vector<qlonglong> ids, std::vector<unsigned char> groups,
                                   order_reader read_rest)
{
    m_overdue_read = false;
    set_all_titles(std::move(ids), std::move(groups));
    // Set after set_all_titles, which clears the flag and the reader.
    m_reading = true;
    m_read_rest = std::move(read_rest);
}

void title_model::add_read_titles(const std::vector<qlonglong> &ids, const std::vector<unsigned char> &groups)
{
    Q_ASSERT(m_reading && ids.size() == groups.size());
    // An empty batch would announce a last row before the first, which beginInsertRows does not
    // accept.
    if (ids.empty())
        return;
    // New titles go at the end: with 100 held and 50 read, rows 100 to 149 are announced.
    beginInsertRows(QModelIndex(), titles(), titles() + static_cast<int>(ids.size()) - 1);
    m_ids.insert(m_ids.end(), ids.begin(), ids.end());
    m_groups.insert(m_groups.end(), groups.begin(), groups.end());
    endInsertRows();
}

void title_model::end_reading()
{
    m_reading = false;
    m_read_rest = nullptr;
}

// Runs the stored reader to complete a list read in pieces. The result tells whether there was a
// reader to run.
bool title_model::read_whole()
{
    if (!m_reading || !m_read_rest)
        return false;
    // The reader ends the reading, which lets it go.
    const order_reader read_rest = m_read_rest;
    read_rest();
    return true;
}

void title_model::show_groups(unsigned char groups)
{
    if (groups == 0 && !m_filtered)
        return; // the view keeps its rows, its selection and its place
    beginResetModel();
    rebuild_visible(groups);
    endResetModel();
}

void title_model::show_search_result(std::vector<qlonglong> ids)
{
    Q_ASSERT(!m_reading);
    beginResetModel();
    // Only the first search sets the full list aside. A second one replaces the first result,
    // otherwise that result would overwrite the full list.
    if (!m_has_aside) {
        m_aside_ids = std::move(m_ids);
        m_aside_groups = std::move(m_groups);
        m_has_aside = true;
    }
    m_ids = std::move(ids);
    // Search results carry no group bits, so a group filter put on them would show no row. Cached
    // cells stay usable, as they are kept by id and not by row.
    m_groups = {};
    m_filtered = false;
    m_visible = {};
    endResetModel();
}

void title_model::bring_back()
{
    if (!m_has_aside)
        return;
    beginResetModel();
    m_ids = std::move(m_aside_ids);
    m_groups = std::move(m_aside_groups);
    m_aside_ids = {};
    m_aside_groups = {};
    m_has_aside = false;
    // The group filter that was on before the search is not restored: every title shows until
    // show_groups is called again.
    m_filtered = false;
    m_visible = {};
    endResetModel();
}

// Makes the next request for a cell read it again. No signal is sent, so a view does not repaint
// because of this call.
void title_model::forget_cells()
{
    m_overdue_read = false;
    m_cells.clear();
}

// Searches the list now held from the start and gives a row of that list, which differs from the
// view's row while a group filter is on. An id that is absent gives -1.
int title_model::row_with_id(qlonglong id) const
{
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    return found == m_ids.end() ? -1 : static_cast<int>(found - m_ids.begin());
}

void title_model::insert_row(int row, qlonglong id, unsigned char groups)
{
    m_overdue_read = false;
    // Only a list with every title shown is patched: its view rows are its rows.
    Q_ASSERT(!m_reading && !m_filtered && !m_has_aside && row >= 0 && row <= titles());
    beginInsertRows(QModelIndex(), row, row);
    m_ids.insert(m_ids.begin() + row, id);
    m_groups.insert(m_groups.begin() + row, groups);
    // Drops texts that may still be cached under this id, so the new row shows what is stored now.
    m_cells.remove(id);
    endInsertRows();
}

void title_model::remove_row(int row)
{
    m_overdue_read = false;
    Q_ASSERT(!m_reading && !m_filtered && !m_has_aside && row >= 0 && row < titles());
    beginRemoveRows(QModelIndex(), row, row);
    // Has to come before the erase, after which the same position holds the next title's id.
    m_cells.remove(m_ids[static_cast<size_t>(row)]);
    m_ids.erase(m_ids.begin() + row);
    m_groups.erase(m_groups.begin() + row);
    endRemoveRows();
}

// For a title whose contents changed but whose place did not: the row keeps its position, and its
// texts are read again when next asked for.
void title_model::refresh_row(int row, unsigned char groups)
{
    m_overdue_read = false;
    Q_ASSERT(!m_reading && !m_filtered && !m_has_aside && row >= 0 && row < titles());
    m_groups[static_cast<size_t>(row)] = groups;
    m_cells.remove(m_ids[static_cast<size_t>(row)]);
    emit dataChanged(index(row, 0), index(row, column_count - 1));
}

int title_model::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_filtered ? m_visible.size() : m_ids.size());
}

int title_model::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : column_count;
}

// Translates a view row to an id without a bounds check, so callers compare the row with
// rowCount() first.
qlonglong title_model::view_id(int view_row) const
{
    const size_t row
        = m_filtered ? static_cast<size_t>(m_visible[static_cast<size_t>(view_row)]) : static_cast<size_t>(view_row);
    return m_ids[row];
}

// Gives the cells of a row, reading its page when they are not cached. The pointer belongs to the
// cache and holds only until the entry is dropped.
const title_cells *title_model::cells_of(int view_row) const
{
    const qlonglong id = view_id(view_row);
    if (const title_cells *kept = m_cells.object(id))
        return kept;
    if (!m_read_cells)
        return nullptr;
    // The page of the row, as the view shows it: the rows around it are
    // asked for next as the view paints or scrolls.
    const int first = view_row - view_row % page_rows;
    // Were page_rows 50, row 137 would give the page 100 to 149, cut short at the end of the list.
    const int end = std::min(rowCount(), first + page_rows);
    std::vector<qlonglong> ids;
    ids.reserve(static_cast<size_t>(end - first));
    for (int r = first; r < end; ++r) {
        const qlonglong page_id = view_id(r);
        if (!m_cells.contains(page_id))
            ids.push_back(page_id);
    }
    m_read_cells(
        ids, [this](qlonglong found, title_cells cells) { m_cells.insert(found, new title_cells(std::move(cells))); });
    // Still null when the reader gave nothing for this id, as for a title deleted meanwhile.
    return m_cells.object(id);
}

// Collects one column for many rows, such as a large selection, with a single read. What it reads
// stays in a local map, so it does not push the view's pages out of the cache.
QStringList title_model::column_texts(const std::vector<int> &view_rows, int column) const
{
    std::unordered_map<qlonglong, title_cells> read;
    std::vector<qlonglong> missing;
    for (const int row : view_rows) {
        if (row < 0 || row >= rowCount())
            continue;
        const qlonglong id = view_id(row);
        // The map serves here as a set of ids already seen, so a row listed twice is asked for
        // once.
        if (!m_cells.contains(id) && read.emplace(id, title_cells()).second)
            missing.push_back(id);
    }
    read.clear();
    if (!missing.empty() && m_read_cells)
        m_read_cells(missing, [&read](qlonglong found, title_cells cells) { read[found] = std::move(cells); });
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(view_rows.size()));
    for (const int row : view_rows) {
        QString text;
        if (row >= 0 && row < rowCount() && column >= 0 && column < column_count) {
            const qlonglong id = view_id(row);
            if (const title_cells *kept = m_cells.object(id))
                text = (*kept)[static_cast<size_t>(column)];
            else if (const auto found = read.find(id); found != read.end())
                text = found->second[static_cast<size_t>(column)];
        }
        // Appended for a row out of range or without cells too, as an empty text, so that the
        // result lines up with view_rows.
        texts.append(text);
    }
    return texts;
}

void title_model::set_overdue_marks(overdue_reader reader, QVariant mark)
{
    m_read_overdue = std::move(reader);
    m_overdue_mark = std::move(mark);
    m_overdue_read = false;
}

QVariant title_model::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole) {
        if (!m_read_overdue || !index.isValid() || index.column() != borrower_column || index.row() >= rowCount())
            return QVariant();
        const QDate today = QDate::currentDate();
        // The set of overdue ids is kept between paints and read again after a change to the list
        // or when the date changes, as for a program left open past midnight.
        if (!m_overdue_read || m_overdue_day != today) {
            m_overdue = m_read_overdue();
            m_overdue_read = true;
            m_overdue_day = today;
        }
        return m_overdue.count(view_id(index.row())) ? m_overdue_mark : QVariant();
    }
    const bool describes = role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole;
    if ((role != Qt::DisplayRole && !describes) || !index.isValid() || index.row() >= rowCount()
        || index.column() >= column_count)
        return QVariant();
    const title_cells *cells = cells_of(index.row());
    if (!cells)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant(); // a title gone under the program
    const title_cells &r = *cells;
    if (role == Qt::DisplayRole)
        return r[static_cast<size_t>(index.column())];
    // The TITLE cell of a title and the lending cells of a lent one say more.
    const bool lending_cell = index.column() == lent_column || index.column() == borrower_column;
    // A title cell needs a title, and a lending cell needs a text in the lent column; the others
    // have no description.
    const bool asks
        = index.column() == title_column ? !r[title_column].isEmpty() : lending_cell && !r[lent_column].isEmpty();
    if (!asks || !m_describe_loans)
        return QVariant();
    // Copied: the description reads the catalogue, which may drop the cells kept.
    const QString title = r[title_column];
    const QString type = r[type_column];
    const QString text = m_describe_loans(index.column(), title, type);
    // An invalid value tells Qt there is no description, where an empty text would still count as
    // one.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant title_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Callers wrap this in a model reset, since it changes the row count without telling the views.
void title_model::rebuild_visible(unsigned char groups)
{
    m_visible.clear();
    m_filtered = groups != 0;
    if (!m_filtered)
        return;
    for (size_t r = 0; r < m_ids.size(); ++r) {
        // One shared bit is enough: a title with groups 6 shows for the mask 2 but not for 1. The
        // size check covers search results, which have no group bits.
        if (r < m_groups.size() && (m_groups[r] & groups) != 0)
            m_visible.push_back(static_cast<int>(r));
    }
}

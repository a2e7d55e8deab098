/*
 * Serves the title list as a table whose stored rows may be partly hidden from the view, with a
 * separate array of ids kept parallel to the rows. Bulk changes run inside an update that can be
 * nested, and its outermost end rebuilds the row maps and resets the view. Inserting, removing or
 * replacing a single row signals just that row instead, and needs a list with nothing hidden. The
 * place of a new row comes from a binary search, which holds only while the rows stay in the order
 * of the comparison functions.
 */
#include "title_model.h"

#include "store/title_keys.h"

#include <QVariant>

#include <algorithm>

namespace {

// Folds A to Z alone: 'K' equals 'k', while an accented capital stays different from its small
// letter.
char16_t folded(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// UTF-16 units ordered as their code points: surrogates, which stand for
// code points above U+FFFF, go after U+E000..U+FFFF.
int code_point_rank(char16_t unit)
{
    // The two shifts swap the blocks without overlap: U+E000..U+FFFF rank as 0xD800..0xF7FF, and
    // the surrogates 0xD800..0xDFFF as 0xF800..0xFFFF.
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
    // With the common part equal, the shorter key goes first: "star" before "stars".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

QString list_row::key() const
{
    return key_from_title ? make_sort_title(cells[1]) : sort_key;
}

// The title cell must be filled before this call, since the stored key is compared with the one
// made from it. When they agree, just a flag is kept and key() makes the key anew, so a later
// change of the title cell changes the key as well.
void list_row::set_key(const QVariant &stored)
{
    sort_key_null = stored.isNull();
    sort_key = stored.toString();
    key_from_title = !sort_key_null && sort_key == make_sort_title(cells[1]);
    if (key_from_title)
        sort_key = QString();
}

bool sorts_before(const list_row &a, const list_row &b)
{
    // Rows with a null key come before all others, and among themselves go by id.
    if (a.sort_key_null != b.sort_key_null)
        return a.sort_key_null;
    if (!a.sort_key_null) {
        const int order = compare_sort_keys(a.key(), b.key());
        if (order != 0)
            return order < 0;
    }
    // The id settles equal keys, so rows with different ids have one fixed order.
    return a.id < b.id;
}

bool same_key(const list_row &a, const list_row &b)
{
    // Unlike sorts_before(), this leaves the id out; two null keys count as the same.
    return a.sort_key_null == b.sort_key_null && (a.sort_key_null || compare_sort_keys(a.key(), b.key()) == 0);
}

title_model::title_model(int initial_rows, QObject *parent)
    : QAbstractTableModel(parent)
{
    grow_to(initial_rows - 1);
    rebuild_visible();
}

void title_model::set_headers(const QStringList &headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, column_count - 1);
}

void title_model::begin_update()
{
    // Only the outermost call starts the reset, so several changes wrapped in one update reset the
    // view once. Every call needs its end_update().
    if (m_update_depth++ == 0)
        beginResetModel();
}

void title_model::end_update()
{
    if (--m_update_depth == 0) {
        // The maps must be ready before the reset ends, because views ask for the row count as
        // soon as they are told of it.
        rebuild_visible();
        endResetModel();
    }
}

void title_model::set_cell(int row_index, int column, const QString &text)
{
    if (row_index < 0 || column < 0 || column >= column_count)
        return;
    begin_update();
    // A row past the end is created together with the blank rows before it.
    grow_to(row_index);
    m_rows[static_cast<size_t>(row_index)]->cells[static_cast<size_t>(column)] = text;
    end_update();
}

void title_model::set_row_hidden(int row_index, bool hide)
{
    if (row_index < 0 || row_index >= stored_rows())
        return;
    begin_update();
    m_rows[static_cast<size_t>(row_index)]->hidden = hide;
    end_update();
}

// Blanks the first `count` rows and leaves later ones alone; a shorter list grows, so
// clear_rows(5) on three rows leaves five blank ones.
void title_model::clear_rows(int count)
{
    begin_update();
    grow_to(count - 1);
    const size_t n = static_cast<size_t>(qMax(0, count));
    for (size_t r = 0; r < n; ++r)
        *m_rows[r] = list_row();
    // rows_with_ids() reads this array alone, so a blanked row must lose its id here too.
    std::fill(m_ids.begin(), m_ids.begin() + static_cast<std::ptrdiff_t>(n), 0);
    end_update();
}

void title_model::set_all_rows(std::vector<std::unique_ptr<list_row>> rows)
{
    begin_update();
    // The new list also replaces the one set aside, so a later bring_back() does nothing.
    m_has_aside = false;
    m_aside_rows.clear();
    m_aside_ids.clear();
    m_rows = std::move(rows);
    m_ids.clear();
    m_ids.reserve(m_rows.size());
    for (const auto &row : m_rows) {
        // Each pointer is dereferenced here, so the list handed over may hold no null row.
        row->hidden = false;
        m_ids.push_back(row->id);
    }
    end_update();
}

void title_model::show_groups(unsigned char groups)
{
    // Inside an update m_none_hidden may be out of date, as it is worked out again only at the
    // end; hence the test of the depth.
    if (groups == 0 && m_none_hidden && m_update_depth == 0)
        return; // the view keeps its rows, its selection and its place
    begin_update();
    // One shared bit keeps a row in sight: a mask of 6 shows a row with groups 2 and hides one
    // with groups 8. A mask of 0 shows all.
    for (const auto &row : m_rows)
        row->hidden = groups != 0 && (row->groups & groups) == 0;
    end_update();
}

void title_model::keep_aside()
{
    begin_update();
    // A second call keeps the list first set aside and drops the rows shown since.
    if (!m_has_aside) {
        m_aside_rows = std::move(m_rows);
        m_aside_ids = std::move(m_ids);
        m_has_aside = true;
    }
    m_rows.clear();
    m_ids.clear();
    end_update();
}

void title_model::bring_back()
{
    if (!m_has_aside)
        return;
    // The rows shown meanwhile are destroyed when the kept ones move back in.
    begin_update();
    m_rows = std::move(m_aside_rows);
    m_ids = std::move(m_aside_ids);
    m_aside_rows.clear();
    m_aside_ids.clear();
    m_has_aside = false;
    end_update();
}

int title_model::insert_position(const list_row &row) const
{
    // Finds the first stored row that does not sort before the new one, or the end of the list.
    // The result is a stored row, which equals the view row only when nothing is hidden.
    const auto place = std::lower_bound(
        m_rows.begin(), m_rows.end(), row,
        [](const std::unique_ptr<list_row> &stored, const list_row &wanted) { return sorts_before(*stored, wanted); });
    return static_cast<int>(place - m_rows.begin());
}

void title_model::insert_row(int row_index, list_row content)
{
    // Only a list with every row shown is patched: its view rows are its
    // stored rows.
    Q_ASSERT(m_none_hidden && row_index >= 0 && row_index <= stored_rows());
    // A shown row keeps m_none_hidden true, so the row maps need no rebuilding here.
    content.hidden = false;
    beginInsertRows(QModelIndex(), row_index, row_index);
    m_ids.insert(m_ids.begin() + row_index, content.id);
    m_rows.insert(m_rows.begin() + row_index, std::make_unique<list_row>(std::move(content)));
    endInsertRows();
}

void title_model::remove_row(int row_index)
{
    Q_ASSERT(m_none_hidden && row_index >= 0 && row_index < stored_rows());
    beginRemoveRows(QModelIndex(), row_index, row_index);
    m_ids.erase(m_ids.begin() + row_index);
    m_rows.erase(m_rows.begin() + row_index);
    endRemoveRows();
}

void title_model::replace_row(int row_index, list_row content)
{
    Q_ASSERT(m_none_hidden && row_index >= 0 && row_index < stored_rows());
    content.hidden = false;
    // The row stays where it is even if its key changed; content that sorts elsewhere would break
    // the order insert_position() relies on.
    m_ids[static_cast<size_t>(row_index)] = content.id;
    *m_rows[static_cast<size_t>(row_index)] = std::move(content);
    emit dataChanged(index(row_index, 0), index(row_index, column_count - 1));
}

std::vector<int> title_model::rows_with_ids(const std::vector<qlonglong> &ids) const
{
    // Answers in the order of `ids`, with -1 for one not found: ids 7 and 9 against stored ids 9
    // and 3 give -1 and 0.
    std::vector<int> rows(ids.size(), -1);
    size_t found = 0;
    for (size_t r = 0; r < m_ids.size() && found < ids.size(); ++r) {
        for (size_t i = 0; i < ids.size(); ++i) {
            // The first row with an id wins. There is no break, so an id asked for twice is filled
            // in at both places.
            if (m_ids[r] == ids[i] && rows[i] < 0) {
                rows[i] = static_cast<int>(r);
                ++found;
            }
        }
    }
    return rows;
}



int title_model::view_row(int stored_row) const
{
    if (stored_row < 0 || stored_row >= stored_rows())
        return -1;
    if (m_none_hidden)
        return stored_row;
    // Holds -1 for a hidden row, the same answer as for a row out of range.
    return m_view_of[static_cast<size_t>(stored_row)];
}

int title_model::rowCount(const QModelIndex &parent) const
{
    // Cells of a table have no children, so a valid parent has no rows.
    if (parent.isValid())
        return 0;
    return m_none_hidden ? stored_rows() : static_cast<int>(m_visible.size());
}

int title_model::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : column_count;
}

const list_row &title_model::visible_row(int view_row) const
{
    // The row is not checked here; data() compares it with rowCount() first.
    const size_t stored = m_none_hidden ? static_cast<size_t>(view_row) : static_cast<size_t>(m_visible[view_row]);
    return *m_rows[stored];
}

QVariant title_model::data(const QModelIndex &index, int role) const
{
    const bool describes = role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole;
    if ((role != Qt::DisplayRole && !describes) || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    const list_row &r = visible_row(index.row());
    if (role == Qt::DisplayRole)
        return r.cells[static_cast<size_t>(index.column())];
    // The TITLE cell of a title and the lending cells of a lent one say more.
    const bool lending_cell = index.column() == lent_column || index.column() == borrower_column;
    const bool asks = index.column() == title_column ? !r.cells[title_column].isEmpty()
                                                     : lending_cell && !r.cells[lent_column].isEmpty();
    if (!asks || !m_describe_loans)
        return QVariant();
    const QString text = m_describe_loans(index.column(), r.cells[title_column], r.cells[type_column]);
    // An invalid QVariant tells the view that there is no tip or description to give.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant title_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void title_model::grow_to(int row_index)
{
    // Rows and ids grow together to keep their indexes equal; a negative index adds nothing.
    while (static_cast<int>(m_rows.size()) <= row_index) {
        m_rows.push_back(std::make_unique<list_row>());
        m_ids.push_back(0);
    }
}

void title_model::rebuild_visible()
{
    m_visible.clear();
    m_view_of.clear();
    m_none_hidden = std::none_of(m_rows.begin(), m_rows.end(), [](const auto &row) { return row->hidden; });
    // Both maps stay empty when all rows are shown, so readers must test m_none_hidden before
    // using them.
    if (m_none_hidden)
        return;
    // With row 1 of four hidden, m_visible becomes 0, 2, 3 and m_view_of becomes 0, -1, 1, 2.
    m_view_of.assign(m_rows.size(), -1);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (!m_rows[r]->hidden) {
            m_view_of[r] = static_cast<int>(m_visible.size());
            m_visible.push_back(static_cast<int>(r));
        }
    }
}

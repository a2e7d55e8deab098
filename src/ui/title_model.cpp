#include "title_model.h"

title_model::title_model(int initial_rows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(static_cast<size_t>(qMax(0, initial_rows)))
{
    rebuild_visible();
}

void title_model::set_headers(const QStringList &headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, column_count - 1);
}

void title_model::begin_update()
{
    if (m_update_depth++ == 0)
        beginResetModel();
}

void title_model::end_update()
{
    if (--m_update_depth == 0) {
        rebuild_visible();
        endResetModel();
    }
}

void title_model::set_cell(int row_index, int column, const QString &text)
{
    if (row_index < 0 || column < 0 || column >= column_count)
        return;
    begin_update();
    grow_to(row_index);
    m_rows[static_cast<size_t>(row_index)].cells[static_cast<size_t>(column)] = text;
    end_update();
}

void title_model::set_row_hidden(int row_index, bool hide)
{
    if (row_index < 0 || row_index >= stored_rows())
        return;
    begin_update();
    m_rows[static_cast<size_t>(row_index)].hidden = hide;
    end_update();
}

void title_model::clear_rows(int count)
{
    begin_update();
    const size_t n = static_cast<size_t>(qMax(0, count));
    if (n > m_rows.size())
        m_rows.resize(n);
    for (size_t r = 0; r < n; ++r) {
        for (QString &cell : m_rows[r].cells)
            cell = QString();
        m_rows[r].hidden = false;
    }
    end_update();
}

int title_model::view_row(int stored_row) const
{
    if (stored_row < 0 || stored_row >= static_cast<int>(m_view_of.size()))
        return -1;
    return m_view_of[static_cast<size_t>(stored_row)];
}

int title_model::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
}

int title_model::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : column_count;
}

QVariant title_model::data(const QModelIndex &index, int role) const
{
    const bool describes = role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole;
    if ((role != Qt::DisplayRole && !describes) || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    const row &r = m_rows[static_cast<size_t>(m_visible[static_cast<size_t>(index.row())])];
    if (role == Qt::DisplayRole)
        return r.cells[static_cast<size_t>(index.column())];
    // The TITLE cell of a title and the lending cells of a lent one say more.
    const bool lending_cell = index.column() == lent_column || index.column() == borrower_column;
    const bool asks = index.column() == title_column ? !r.cells[title_column].isEmpty()
                                                     : lending_cell && !r.cells[lent_column].isEmpty();
    if (!asks || !m_describe_loans)
        return QVariant();
    const QString text = m_describe_loans(index.column(), r.cells[title_column], r.cells[type_column]);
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
    if (static_cast<size_t>(row_index) >= m_rows.size())
        m_rows.resize(static_cast<size_t>(row_index) + 1);
}

void title_model::rebuild_visible()
{
    m_visible.clear();
    m_view_of.assign(m_rows.size(), -1);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (!m_rows[r].hidden) {
            m_view_of[r] = static_cast<int>(m_visible.size());
            m_visible.push_back(static_cast<int>(r));
        }
    }
}

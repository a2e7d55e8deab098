/*
 * Presents loans to a tree view on two levels, borrowers on top and each one's discs below. An
 * index carries no pointer, only a number that tells the level and, for a disc, which borrower it
 * belongs to; index(), parent(), rowCount() and disc_at() must all read that number alike.
 * set_loans() replaces the data and the loan terms in one reset, and due dates and overdue texts
 * are then worked out from those stored terms whenever a cell is asked for. Display and
 * description roles share the same cell helpers, so their wording agrees.
 */
#include "loans_model.h"

#include <utility>

namespace {

// Borrowers' rows carry no parent; a disc's row carries its borrower's
// position plus one.
constexpr quintptr borrower_row_id = 0;

} // namespace

loans_model::loans_model(const QLocale &locale, QIcon overdue_mark, QObject *parent)
    : QAbstractItemModel(parent)
    , m_locale(locale)
    , m_overdue_mark(std::move(overdue_mark))
{ }

void loans_model::set_loans(QVector<borrower_loans> borrowers, const loan_terms &terms)
{
    beginResetModel();
    m_borrowers = std::move(borrowers);
    // The model counts with its own copy of the terms, so a new period in the shared ones shows
    // here only after the next call.
    m_terms = terms.fixed();
    endResetModel();
}

// The pointer leads into m_borrowers and is good only until the next set_loans(). A disc of the
// third borrower carries 3, so position 2 is read.
const held_disc *loans_model::disc_at(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == borrower_row_id)
        return nullptr;
    const borrower_loans &borrower = m_borrowers.at(static_cast<int>(index.internalId() - 1));
    return &borrower.discs.at(index.row());
}

QModelIndex loans_model::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= column_count)
        return QModelIndex();
    if (!parent.isValid())
        return row < m_borrowers.size() ? createIndex(row, column, borrower_row_id) : QModelIndex();
    if (parent.internalId() != borrower_row_id || row >= m_borrowers.at(parent.row()).discs.size())
        return QModelIndex();
    // Under the borrower at row 2 the discs carry 3; the one added keeps the first borrower's
    // discs apart from the 0 of the borrowers' rows.
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex loans_model::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == borrower_row_id)
        return QModelIndex();
    // A disc carrying 3 has its parent at row 2. Column 0 is given whichever column the disc's
    // cell is in, as rowCount() reports children only under column 0.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, borrower_row_id);
}

int loans_model::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_borrowers.size());
    if (parent.internalId() != borrower_row_id || parent.column() != 0)
        return 0;
    return static_cast<int>(m_borrowers.at(parent.row()).discs.size());
}

int loans_model::columnCount(const QModelIndex &) const
{
    return column_count;
}

QStringList loans_model::disc_cells(const held_disc &disc) const
{
    const QDate due = disc.due_on(m_terms);
    // The order must be that of the column enum, since data() and disc_description() pick cells by
    // its values. Without a due date the fourth cell is empty.
    return {disc.title, disc.disc, loan_overview::since_text(disc, m_terms.today(), m_locale),
            due.isValid() ? loan_overview::long_date(due, m_locale) : QString(),
            loan_overview::overdue_text(disc.overdue_days(m_terms))};
}

QString loans_model::borrower_cell(const borrower_loans &borrower) const
{
    return loan_overview::tr("%1: %2").arg(borrower.name,
                                           loan_overview::disc_count(static_cast<int>(borrower.discs.size())));
}

QString loans_model::disc_description(const held_disc &disc) const
{
    const QStringList cells = disc_cells(disc);
    QStringList parts {cells.at(title_column), cells.at(disc_column), cells.at(since_column)};
    parts.append(cells.at(due_column).isEmpty() ? tr("no due date") : tr("due %1").arg(cells.at(due_column)));
    if (!cells.at(state_column).isEmpty())
        parts.append(cells.at(state_column));
    return parts.join(QStringLiteral(", "));
}

QString loans_model::borrower_description(const borrower_loans &borrower) const
{
    const int overdue = borrower.overdue_count(m_terms);
    const QString cell = borrower_cell(borrower);
    if (overdue == 0)
        return cell;
    return tr("%1, %2 overdue").arg(cell).arg(overdue);
}

QVariant loans_model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const held_disc *disc = disc_at(index);
    // Null can only mean a borrower's row here, as an invalid index has been turned away above.
    if (!disc) {
        const borrower_loans &borrower = m_borrowers.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            if (index.column() == title_column)
                return borrower_cell(borrower);
            if (index.column() == state_column && borrower.overdue_count(m_terms) > 0)
                return tr("%1 overdue").arg(borrower.overdue_count(m_terms));
            return QString();
        case Qt::AccessibleDescriptionRole:
        case Qt::ToolTipRole:
            return borrower_description(borrower);
        default:
            return QVariant();
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return disc_cells(*disc).at(index.column());
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole:
        return disc_description(*disc);
    case Qt::DecorationRole:
        // Beside the words, never in their place.
        if (index.column() == state_column && disc->overdue_days(m_terms) > 0)
            return m_overdue_mark;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant loans_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case title_column:
        return tr("Borrower / title");
    case disc_column:
        return tr("Disc");
    case since_column:
        return tr("Lent");
    case due_column:
        return tr("Due back");
    case state_column:
        return tr("Overdue");
    default:
        return QVariant();
    }
}

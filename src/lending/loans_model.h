#pragma once

#include "lending/core/loan_overview.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QLocale>

// The loans window's list: one row per borrower, the discs they hold under
// it. Every cell reads as text, overdue included, and each row gives screen
// readers the whole line as its description.
class loans_model : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum column { title_column = 0, disc_column, since_column, due_column, state_column, column_count };

    loans_model(const QLocale &locale, QIcon overdue_mark, QObject *parent = nullptr);

    void set_loans(QVector<borrower_loans> borrowers, const loan_terms &terms);
    const QVector<borrower_loans> &borrowers() const { return m_borrowers; }
    // The disc of a disc row; null for a borrower's row.
    const held_disc *disc_at(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The texts of one disc's row and of one borrower's row, cell by cell.
    QStringList disc_cells(const held_disc &disc) const;
    QString borrower_cell(const borrower_loans &borrower) const;

private:
    QString disc_description(const held_disc &disc) const;
    QString borrower_description(const borrower_loans &borrower) const;

    QVector<borrower_loans> m_borrowers;
    loan_terms m_terms;
    QLocale m_locale;
    QIcon m_overdue_mark;
};

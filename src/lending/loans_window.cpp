/*
 * Shows the loans grouped by borrower and lets the user change the loan period, set or clear due
 * dates and return discs. Each of these ends in reload(), which reads the database, refills the
 * model, puts the selection back and rewrites the summary; the overdue filter and the window
 * becoming active run it too. The loan terms are shared through a pointer, so a new period is
 * written there before the list is refilled and the terms_changed hook is called. What
 * selected_discs() returns points into the model and dies with each reload, so the actions copy
 * what they need first.
 */
#include "loans_window.h"

#include "common/constants.h"
#include "common/interface_language.h"
#include "lending/loans_model.h"
#include "store/change_batch.h"
#include "store/sql_functions.h"
#include "ui/dialog_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

loans_window::loans_window(sql_functions *database, std::shared_ptr<loan_terms> terms, const QString &language,
                           const QRect &anchor, hooks actions)
    : m_database(database)
    , m_terms(std::move(terms))
    , m_hooks(std::move(actions))
{
    setObjectName(QStringLiteral("loans_window"));
    setWindowTitle(tr("Kinoshelf - Loans by borrower"));
    // The window frees itself on closing, so it has to be created with new, and a holder needs a
    // pointer that notices, such as the QPointer in lent_menu.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program, this window open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The model must exist before build(), which hands it to the view, and build() must have made
    // the widgets before reload() fills them.
    m_model = new loans_model(interface_language::locale_of(language), style()->standardIcon(QStyle::SP_MessageBoxWarning),
                              this);
    build();
    // Beside the main window's list, as large as most of it.
    resize(static_cast<int>(0.8 * anchor.width()), static_cast<int>(0.7 * anchor.height()));
    // For an anchor of 1000 by 800 at (100, 50) the window is 800 by 560 at (200, 130).
    move(anchor.x() + anchor.width() / 10, anchor.y() + anchor.height() / 10);
    reload();
}

void loans_window::build()
{
    m_period = new QSpinBox(this);
    m_period->setObjectName(QStringLiteral("loan_period"));
    m_period->setRange(0, loan_terms::longest_period_weeks);
    // 0 reads as the words: no period.
    m_period->setSpecialValueText(tr("none"));
    m_period->setValue(m_terms->weeks);
    auto *period_label = new QLabel(tr("Loan &period (weeks):"), this);
    period_label->setBuddy(m_period);
    m_period->setAccessibleName(tr("Loan period (weeks)"));

    m_overdue_only = new QCheckBox(tr("Show &overdue only"), this);
    m_overdue_only->setObjectName(QStringLiteral("overdue_only"));

    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("loans_list"));
    m_list->setAccessibleName(tr("Loans by borrower"));
    m_list->setModel(m_model);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(loans_model::title_column, width() / 3);
    auto *list_label = new QLabel(tr("&Loans:"), this);
    list_label->setBuddy(m_list);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("loans_summary"));

    m_due_date = new QDateEdit(this);
    m_due_date->setObjectName(QStringLiteral("due_date"));
    m_due_date->setCalendarPopup(true);
    m_due_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto *due_label = new QLabel(tr("&Due date:"), this);
    due_label->setBuddy(m_due_date);
    m_due_date->setAccessibleName(tr("Due date"));
    m_set_due = new QPushButton(tr("&Set due date"), this);
    m_set_due->setObjectName(QStringLiteral("set_due"));
    m_clear_due = new QPushButton(tr("Clear d&ue date"), this);
    m_clear_due->setObjectName(QStringLiteral("clear_due"));
    m_return = new QPushButton(tr("&Return selected discs"), this);
    m_return->setObjectName(QStringLiteral("return_discs"));
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter pressed in the
    // period box or the list could set a due date or return discs.
    for (QPushButton *button : {m_set_due, m_clear_due, m_return})
        button->setAutoDefault(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Enter in the list never closes the window: Escape does.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(period_label);
    top->addWidget(m_period);
    top->addSpacing(20);
    top->addWidget(m_overdue_only);
    top->addStretch();
    auto *due_row = new QHBoxLayout;
    due_row->addWidget(due_label);
    due_row->addWidget(m_due_date);
    due_row->addWidget(m_set_due);
    due_row->addWidget(m_clear_due);
    due_row->addStretch();
    due_row->addWidget(m_return);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_label);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);
    layout->addLayout(due_row);
    layout->addWidget(buttons);

    // Connected only after the starting values are in place: otherwise filling in the period above
    // would already run period_changed() and write the settings.
    connect(m_period, qOverload<int>(&QSpinBox::valueChanged), this, &loans_window::period_changed);
    connect(m_overdue_only, &QCheckBox::toggled, this, &loans_window::reload);
    connect(m_set_due, &QPushButton::clicked, this, [this] { set_due(false); });
    connect(m_clear_due, &QPushButton::clicked, this, [this] { set_due(true); });
    connect(m_return, &QPushButton::clicked, this, &loans_window::return_selected);
    // setModel() gives the view a new selection model, so this has to come after it and would have
    // to be repeated if another model were set.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &loans_window::selection_changed);
    m_list->setFocus();
}

void loans_window::reload()
{
    // The discs selected stay selected when they are still lent.
    QVector<QPair<qlonglong, QString>> kept;
    // Remembered by film and disc, not by pointer or row: the refill drops the old discs and may
    // shift the rows. A selected borrower's row is not remembered.
    for (const held_disc *disc : selected_discs())
        kept.append({disc->film_id, disc->disc});

    QVector<borrower_loans> borrowers;
    const bool read = loan_overview::read(*m_database, borrowers);
    // The unfiltered list is kept for the summary, which counts every loan read even while the
    // list shows only the overdue ones.
    const QVector<borrower_loans> all = borrowers;
    if (m_overdue_only->isChecked())
        borrowers = loan_overview::overdue_only(borrowers, *m_terms);
    // While this is set, selection_changed() returns at once, so it never works on a half-refilled
    // list.
    m_reloading = true;
    m_model->set_loans(borrowers, *m_terms);
    // A model reset folds the tree, so it is opened again after each refill.
    m_list->expandAll();
    m_reloading = false;

    int discs = 0;
    int overdue = 0;
    const loan_terms terms = m_terms->fixed();
    for (const borrower_loans &borrower : all) {
        discs += static_cast<int>(borrower.discs.size());
        overdue += borrower.overdue_count(terms);
    }
    // A failed read is told apart from an empty result, so a database error does not pass for
    // nothing lent. With Paul holding two discs, one of them late, and Ann holding one, the
    // figures are 2 borrowers, 3 discs and 1 overdue.
    if (!read)
        m_summary->setText(tr("The loans cannot be read from the database."));
    else if (all.isEmpty())
        m_summary->setText(tr("Nothing is lent."));
    else
        m_summary->setText(
            tr("%1 borrowers, %2, %3 overdue").arg(all.size()).arg(loan_overview::disc_count(discs)).arg(overdue));

    // Each range spans all columns because selectedRows() reports only rows selected in full. A
    // disc returned meanwhile finds no match and simply drops out.
    QItemSelection selection;
    for (int b = 0; b < m_model->rowCount(); ++b) {
        const QModelIndex parent = m_model->index(b, 0);
        for (int d = 0; d < m_model->rowCount(parent); ++d) {
            const held_disc *disc = m_model->disc_at(m_model->index(d, 0, parent));
            if (kept.contains({disc->film_id, disc->disc}))
                selection.select(m_model->index(d, 0, parent),
                                 m_model->index(d, loans_model::column_count - 1, parent));
        }
    }
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The reset also loses the current row; the first one is made current so the keyboard has a
    // starting point, and NoUpdate leaves the restored selection alone.
    if (!m_list->currentIndex().isValid() && m_model->rowCount() > 0)
        m_list->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
    // Called directly because an empty selection that stays empty sends no signal, and the buttons
    // must still be switched off.
    selection_changed();
}

// Borrowers' rows are skipped, so selecting a borrower does not select the discs below. The
// pointers must not be held across reload() or any dialog, since coming back to this window
// reloads.
QVector<const held_disc *> loans_window::selected_discs() const
{
    QVector<const held_disc *> discs;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows) {
        if (const held_disc *disc = m_model->disc_at(row))
            discs.append(disc);
    }
    return discs;
}

void loans_window::selection_changed()
{
    if (m_reloading)
        return;
    const QVector<const held_disc *> discs = selected_discs();
    for (QPushButton *button : {m_set_due, m_clear_due, m_return})
        button->setEnabled(!discs.isEmpty());
    m_due_date->setEnabled(!discs.isEmpty());
    if (discs.isEmpty())
        return;
    // The date offered: the first disc's due date, else today plus the
    // period (or two weeks without one).
    const QDate due = discs.first()->due_on(*m_terms);
    // With a period of 3 weeks the date offered is 21 days from today; with a period of 0 it is 14
    // days.
    const QDate today = m_terms->today();
    m_due_date->setDate(due.isValid() ? due : today.addDays(7 * qint64(m_terms->weeks > 0 ? m_terms->weeks : 2)));
}

void loans_window::period_changed(int weeks)
{
    // Set before the settings are written, so the new period counts for this session even if
    // storing it fails.
    m_terms->weeks = weeks;
    if (!loan_terms::store_weeks(weeks))
        show_warning_on_carrier(geometry(), tr("Kinoshelf - Warning"),
                                tr("The loan period cannot be kept in the settings file; it holds until Kinoshelf "
                                   "ends."));
    reload();
    if (m_hooks.terms_changed)
        m_hooks.terms_changed();
}

void loans_window::set_due(bool clear)
{
    // Copied: a box shown meanwhile brings this window back, which reads the
    // loans again.
    QVector<held_disc> discs;
    for (const held_disc *disc : selected_discs())
        discs.append(*disc);
    if (discs.isEmpty())
        return;
    // Clearing passes an empty string; a date goes in ISO form, such as 2026-12-03.
    const QString due = clear ? QString() : m_due_date->date().toString(Qt::ISODate);
    {
        // One batch covers all the selected discs, and the inner block ends it before reload()
        // reads the loans back. If it cannot start, nothing is written.
        change_batch batch(m_database);
        if (!batch.started())
            return;
        // The film alone would not name the loan: the two discs of a combo can be out with
        // different people.
        for (const held_disc &disc : std::as_const(discs))
            m_database->run_query(request::set_loan_due, due, disc.disc, disc.borrower, QString::number(disc.film_id));
        batch.commit();
    }
    reload();
    if (m_hooks.terms_changed)
        m_hooks.terms_changed();
}

void loans_window::return_selected()
{
    // Titles and discs are copied out of the model first, because a box shown by the hook can
    // trigger a reload here. The list is read again afterwards whatever was returned.
    QVector<disc_to_return> discs;
    for (const held_disc *disc : selected_discs())
        discs.append({disc->title, disc->disc});
    if (discs.isEmpty() || !m_hooks.return_discs)
        return;
    m_hooks.return_discs(discs);
    reload();
}

// The event comes both on gaining and on losing activation, so isActiveWindow() picks out the
// gain. Closing a message box over this window counts as one too.
void loans_window::changeEvent(QEvent *event)
{
    // Loans made or ended in the main window meanwhile show when the user
    // comes back here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        reload();
    QDialog::changeEvent(event);
}

#pragma once

#include "lending/core/loan_overview.h"

#include <QDialog>
#include <QVector>

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeView;
class loans_model;
class sql_functions;

// One disc to take back: its title and which disc.
struct disc_to_return
{
    QString title;
    QString disc;
};

// Who has what, in a window of its own: every borrower with the discs they
// hold, since when and for how long, the oldest loans first. The loan
// period is set here (kept in settings.ini), and a due date per disc; the
// overdue discs say so in words and can be shown alone. Selected discs go
// back through the lending menu's own return.
class loans_window : public QDialog
{
    Q_OBJECT

public:
    struct hooks
    {
        // Takes the discs back as the lending menu does; the main list
        // follows.
        std::function<void(const QVector<disc_to_return> &)> return_discs;
        // The period or a due date changed: the main list's marks follow.
        std::function<void()> terms_changed;
    };

    loans_window(sql_functions *database, std::shared_ptr<loan_terms> terms, const QString &language,
                 const QRect &anchor, hooks actions);

    // Reads the loans again, keeping the selection where it can.
    void reload();

    loans_model *model() const { return m_model; }
    QTreeView *list() const { return m_list; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    QVector<const held_disc *> selected_discs() const;
    void selection_changed();
    void period_changed(int weeks);
    void set_due(bool clear);
    void return_selected();

    sql_functions *m_database;
    std::shared_ptr<loan_terms> m_terms;
    hooks m_hooks;
    loans_model *m_model = nullptr;
    QTreeView *m_list = nullptr;
    QSpinBox *m_period = nullptr;
    QCheckBox *m_overdue_only = nullptr;
    QLabel *m_summary = nullptr;
    QDateEdit *m_due_date = nullptr;
    QPushButton *m_set_due = nullptr;
    QPushButton *m_clear_due = nullptr;
    QPushButton *m_return = nullptr;
    bool m_reloading = false;
};

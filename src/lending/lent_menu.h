#pragma once

#include "ui/search_and_choose.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class catalogue_window;
class borrower_functions;
class lend_progress;
class loans_window;
struct disc_to_return;
struct loan_terms;
struct disc_loans;
class lending_questions;
class sql_functions;
struct query_result;
struct statistics;

// Lending discs, the lent list and returning discs.
class lent_menu : public QWidget
{
    Q_OBJECT

public:
    // `terms`: the loan period and today, shared with the title list.
    lent_menu(catalogue_window *main_window, sql_functions *database, std::shared_ptr<loan_terms> terms);
    ~lent_menu() override;

    // The loans window, while it is open.
    loans_window *open_loans_window() const;
    // Takes these discs back as the return of the lending menu does, in one
    // batch, with the same checks and warnings; the main list follows.
    void return_discs(const QVector<disc_to_return> &discs);

public slots:
    void slot_lent_search();
    void slot_lent_sql();
    void slot_lentlist_add();
    void slot_lentlist_lent();

private slots:
    void slot_lent_displaytitles();

public slots:
    void slot_back_search();
    void slot_back_sql();

    void slot_loans_by_borrower();

private slots:
    void slot_back_displaytitles();

private:
    // A disc the user has agreed to lend or take back, written once every
    // title of the action has been asked about.
    struct planned_change
    {
        QString title;
        QString disc;
        int position = 0; // in the titles of the action
    };

    // One entry of the list of lent titles: the title and who has its discs;
    // empty when no disc is lent.
    static QString lent_entry(const QString &title, int dvd_lent, int bluray_lent, const QString &dvd_borrower,
                              const QString &bluray_borrower);
    // The chosen titles of the result list or of the main list's title column.
    // `or_highlighted`: in the result list, with no entry chosen, the
    // highlighted one.
    QStringList chosen_titles(bool from_result_list, bool or_highlighted = false) const;
    int last_selected_row() const;
    // Lends the titles to the current borrower in one batch, remembering the
    // name with the loans when asked to; true when the list is to be shown
    // again (something was written, or a title was found gone).
    bool lend_titles(const QStringList &titles, lend_progress &progress, bool remember_name);
    // Takes the titles back in one batch; true as for lend_titles.
    bool return_titles(const QStringList &titles, bool known_lent);
    // Writes the returns agreed to in one batch; true as for lend_titles.
    bool write_returns(const std::vector<planned_change> &plan, QStringList &vanished);
    // Whether the title is still in the catalogue, looked up inside the
    // batch right before it is written; a title gone is added to `vanished`,
    // once however many of its discs the batch writes.
    bool still_stored(const QString &title, QStringList &vanished);
    // The same for the loans of a plan, looked up at once inside the batch
    // before any is written: the loans to write.
    std::vector<planned_change> still_stored(const std::vector<planned_change> &plan, QStringList &vanished);
    // The end of the slice of loans that starts at `first`, which one
    // statement writes.
    static size_t end_of_slice(const std::vector<planned_change> &changes, size_t first);
    // After a read of the title that found no row: true, and the title noted
    // in `vanished`, when the read itself succeeded.
    bool note_if_vanished(const QString &title, QStringList &vanished) const;

    QString m_borrower_name;
    QString m_current_title;
    QString m_disc_choice;
    QStringList m_lent_list;

    catalogue_window *m_main_window;
    sql_functions *m_database;
    query_result *m_query_result;
    // The search forms and the lend or return result forms.
    search_and_choose m_search;
    statistics *m_statistics;
    std::unique_ptr<borrower_functions> m_borrowers;
    std::unique_ptr<lending_questions> m_questions;
    std::shared_ptr<loan_terms> m_terms;
    QPointer<loans_window> m_loans_window;
};

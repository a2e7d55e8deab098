#pragma once

#include "titles/core/title_loans.h"
#include "titles/title_rows.h"
#include "ui/search_and_choose.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class catalogue_window;
class entry_form;
class sql_functions;
struct query_result;

// Adding, searching, updating and deleting titles. Every form it opens is a
// parentless, application-modal window, so at most one of them waits for
// the user at a time.
class title_menu : public QWidget
{
    Q_OBJECT

public:
    title_menu(sql_functions *database, catalogue_window *main_window);
    ~title_menu() override;

    // Longest title a user may type.
    static constexpr int max_title_length = 100;

public slots:
    void slot_add_1_titles();
    void slot_add_N_titles();

private slots:
    void slot_add_sql();

public slots:
    void slot_update_search();
    // From the update result form's OK: the titles picked there; from
    // anywhere else (the list's context menu): the list's selected titles.
    void slot_update();

private slots:
    void slot_update_select();
    void slot_update_sql();

public slots:
    void slot_delete_init();
    // The same choice of titles as slot_update(), for the delete result form.
    void slot_delete_sql();

private slots:
    void slot_delete_select();

public slots:
    void slot_search();

private slots:
    void slot_search_sql();

private:
    // The titles an action works on, and the row the list selects after it.
    struct chosen_titles
    {
        QStringList titles;
        int row_to_select = 0;
    };

    // A title of the update form as it was loaded, and the borrower it
    // keeps once the user has agreed to change it while it is lent.
    struct update_record
    {
        QString id;
        QString title;
        QString type;
        QString borrower;
        bool vanished = false; // the catalogue no longer holds the title
        bool unreadable = false; // broken pages of the file keep it from being read (said)
    };

    // Texts of the boxes that ask for a shorter title.
    struct reentry_texts
    {
        QString carrier_title;
        QString warning_title; // empty: the warning shows over the carrier as it is
        QString input_title;
        QString input_label;
    };

    entry_form *new_form(const QString &title, int height_factor) const;
    void open_add_form(int row_count);
    void open_search_form(const QString &title, void (title_menu::*action)());
    void open_result_form(const QString &title, const QString &no_match_text, void (title_menu::*action)());
    // `or_highlighted`: with no entry chosen, the highlighted one.
    chosen_titles chosen_in_result_list(bool or_highlighted = false) const;
    chosen_titles chosen_in_main_list() const;
    void forget_result_form();

    // Warns that the text is too long and asks for another; false when the
    // user cancels.
    bool ask_for_shorter_title(QString &text, const reentry_texts &texts) const;
    // A question whose Yes removes titles opens with No as its default
    // button (`default_yes` false); Escape answers No either way.
    bool ask_yes_no(const QString &carrier_title, const QString &question, bool default_yes = true) const;
    static bool is_blank(const QString &text);
    // Asks what the row needs; true when the record is to be updated to
    // `new_title` and the row's type.
    bool update_row(const entry_row &row, update_record &record, QString &new_title);
    bool agreed_to_update(update_record &record, const QString &new_type);
    // Deletes the agreed titles in one batch; true when something was deleted.
    bool delete_titles(const QStringList &titles);
    // The stored rows of each of these titles, read at once; a title with
    // no row is not in it. `ok` false when the read failed.
    QHash<QString, std::vector<stored_loan>> read_rows_of(const QStringList &titles, bool &ok);
    bool agreed_to_delete(const QString &title, const std::vector<stored_loan> &loans) const;
    void load_update_records(const QStringList &titles);

    catalogue_window *m_main_window;
    sql_functions *m_database;
    // A snapshot came before a deletion of this run already.
    bool m_snapshot_taken = false;
    query_result *m_query_result;

    // The add or update form open last.
    std::vector<entry_row> m_rows;
    std::vector<update_record> m_update_records;
    int m_update_row_to_select = 0;

    // The search, delete or update search form, the result forms, and the
    // other forms shown.
    search_and_choose m_search;
};

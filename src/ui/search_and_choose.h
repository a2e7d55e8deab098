#pragma once

#include "ui/entry_form.h"
#include "ui/menu_forms.h"

#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>

class QLineEdit;
class sql_functions;
struct query_result;

// How the title and lending menus have the user pick the titles of an
// action: a search form, a result form listing what the search found, and
// the titles behind the entries chosen there. The forms bear the menu's
// texts, which the menu translates in its own context; they are framed
// over the rectangle the menu gives.
class search_and_choose
{
public:
    struct texts
    {
        QString ok;
        QString cancel;
        QString search_label; // before the search field
    };

    search_and_choose(sql_functions *database, texts texts);

    // A form with the menu's OK and Cancel.
    entry_form *new_form(const QRect &anchor, const QString &title, int height_factor) const;
    // Keeps a form of the menu's own until the menu goes.
    void keep(entry_form *form);

    // The search form; its OK runs `on_ok` of `menu`, before it closes.
    template<class menu_class>
    void open_search_form(const QRect &anchor, const QString &title, menu_class *menu, void (menu_class::*on_ok)())
    {
        entry_form *form = new_form(anchor, title, 1);
        QObject::connect(form->ok_button(), &QPushButton::clicked, menu, on_ok);
        show_search_form(form);
    }
    // What the search form's field holds; empty once the form is gone.
    QString searched_text() const;
    void forget_search_form();

    // The titles holding `fragment`, in the order of the search; false when
    // the search counted none.
    bool find_titles(const QString &fragment, QStringList &titles);

    // The result form: `entries` listed under `list_name`, each standing for
    // the title at its row in `titles`; its OK runs `on_ok` of `menu`.
    template<class menu_class>
    void open_result_form(const QRect &anchor, const QString &title, const QStringList &entries,
                          const QStringList &titles, const QString &list_name, int button_row, menu_class *menu,
                          void (menu_class::*on_ok)())
    {
        entry_form *form = new_form(anchor, title, 2);
        QObject::connect(form->ok_button(), &QPushButton::clicked, menu, on_ok);
        show_result_form(form, entries, titles, list_name, button_row);
    }
    // Whether `sender` (the sender() of the running slot) is the OK of the
    // result form open last.
    bool triggered_by_result_form(const QObject *sender) const;
    // The titles behind the entries chosen in the result form.
    // `or_highlighted`: with no entry chosen, the highlighted one.
    QStringList chosen_titles(bool or_highlighted) const;
    void forget_result_form();

    // Whether the title (the row `id` of it, when given) is still in the
    // catalogue, looked up inside the batch right before it is written; a
    // title gone is added to `vanished`. A read that failed is no news of
    // the title: the write goes on and speaks for itself.
    bool still_stored(const QString &title, const QString &id, QStringList &vanished);

private:
    void show_search_form(entry_form *form);
    void show_result_form(entry_form *form, const QStringList &entries, const QStringList &titles,
                          const QString &list_name, int button_row);

    sql_functions *m_database;
    query_result *m_query_result;
    texts m_texts;
    QPointer<QLineEdit> m_search_field;
    // The forms shown, the result form among them.
    menu_forms m_forms;
    QStringList m_result_titles;
};

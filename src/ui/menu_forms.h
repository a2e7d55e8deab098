#pragma once

#include <QCoreApplication>
#include <QModelIndexList>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <vector>

class QListView;
class QObject;
class QPushButton;
class entry_form;

// The forms one menu has opened. A form deletes itself once closed; the
// ones still open when the menu goes (at the end of the run) go with it.
// It also knows the result form open last: a menu's action runs from that
// form's OK or from the main list's context menu, and the signal that ran
// it tells which.
class menu_forms
{
    Q_DECLARE_TR_FUNCTIONS(menu_forms)

public:
    menu_forms() = default;
    ~menu_forms();
    menu_forms(const menu_forms &) = delete;
    menu_forms &operator=(const menu_forms &) = delete;

    void keep(entry_form *form);
    // A form showing a list the user picks titles from.
    void keep_result_form(entry_form *form, QListView *list);

    // Whether `sender` (the sender() of the running slot) is the OK of the
    // result form open last. A result form left open or cancelled earlier
    // never speaks for the list's context menu.
    bool triggered_by_result_form(const QObject *sender) const;
    QListView *result_list() const;
    // The entries chosen in the result list, in the order the selection
    // reports them; with none chosen, the one the keyboard highlights, so
    // that Enter on a highlighted entry acts on it rather than on nothing.
    QModelIndexList chosen_or_highlighted() const;
    void forget_result_form();

    // Says, in a box over the main window's rectangle, which titles an
    // action left out because they were gone when their turn came; nothing
    // when none were. The box bears the caption of the menu's own warnings.
    static void say_vanished(const QRect &anchor, const QString &caption, const QStringList &titles);

private:
    std::vector<QPointer<entry_form>> m_forms;
    QPointer<QListView> m_result_list;
    QPointer<QPushButton> m_result_ok;
};

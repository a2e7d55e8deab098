/*
 * Tracks a menu's open forms through guarded pointers, which turn null when a form deletes itself.
 * Registering a result form also replaces the remembered list and OK button, so the sender test
 * and the reading of picked titles both concern the latest one.
 */
#include "menu_forms.h"

#include "ui/dialog_helpers.h"
#include "ui/entry_form.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>

#include <algorithm>

menu_forms::~menu_forms()
{
    // Forms already closed read as null here, and deleting null does nothing.
    for (const QPointer<entry_form> &form : m_forms)
        delete form.data();
}

void menu_forms::keep(entry_form *form)
{
    // Dropping the entries of closed forms first keeps the vector from growing with every form
    // opened.
    m_forms.erase(
        std::remove_if(m_forms.begin(), m_forms.end(), [](const QPointer<entry_form> &f) { return f.isNull(); }),
        m_forms.end());
    m_forms.emplace_back(form);
}

void menu_forms::keep_result_form(entry_form *form, QListView *list)
{
    keep(form);
    m_result_list = list;
    m_result_ok = form->ok_button();
}

bool menu_forms::triggered_by_result_form(const QObject *sender) const
{
    // Without the null test, a null sender would match a cleared or destroyed button.
    return sender && sender == m_result_ok.data();
}

QListView *menu_forms::result_list() const
{
    return m_result_list;
}

QModelIndexList menu_forms::chosen_or_highlighted() const
{
    if (!m_result_list)
        return {};
    const QModelIndexList chosen = m_result_list->selectionModel()->selectedIndexes();
    if (!chosen.isEmpty())
        return chosen;
    const QModelIndex highlighted = m_result_list->currentIndex();
    return highlighted.isValid() ? QModelIndexList {highlighted} : QModelIndexList {};
}

void menu_forms::forget_result_form()
{
    // The form itself stays in m_forms, so the destructor still deletes it if open.
    m_result_list.clear();
    m_result_ok.clear();
}

void menu_forms::say_vanished(const QRect &anchor, const QString &caption, const QStringList &titles)
{
    if (titles.isEmpty())
        return;
    show_warning_on_carrier(anchor, caption,
                            tr("No longer in the catalogue, so left out:\n%1\nAnother window of Kinoshelf or another "
                               "program has removed or renamed it since the list was shown. The list now shows the "
                               "catalogue as it is.")
                                .arg(titles.join(QLatin1Char('\n'))));
}

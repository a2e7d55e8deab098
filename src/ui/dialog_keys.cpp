/*
 * Two independent event filters are installed on a form, each its child and so deleted with it.
 * One turns Return, Enter and Escape into button clicks when the key press arrives at the form
 * itself. The other adjusts the form's fixed size on its Show event, which it lets through.
 */
#include "dialog_keys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

bool is_return(const QKeyEvent *event)
{
    // Enter on the number pad carries KeypadModifier, so that flag is dropped first; Shift+Return
    // still does not match.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

bool is_escape(const QKeyEvent *event)
{
    return event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape;
}

// Sees the key presses that no widget of the form took: they travel up to
// the window, where a dialog would have answered them.
class dialog_key_filter : public QObject
{
public:
    dialog_key_filter(QWidget *form, QAbstractButton *ok, QAbstractButton *cancel)
        : QObject(form)
        , m_form(form)
        , m_ok(ok)
        , m_cancel(cancel)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_form || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (is_return(key)) {
            auto *focused = qobject_cast<QPushButton *>(m_form->focusWidget());
            // A focused push button wins over m_ok only if it belongs to this very window. The
            // pointer is null if the button has been deleted.
            QAbstractButton *target = focused && focused->window() == m_form ? focused : m_ok.data();
            if (target && target->isEnabled())
                target->click();
            // The key is consumed even when the target is disabled or gone, so it travels no
            // further.
            return true;
        }
        if (is_escape(key)) {
            if (m_cancel)
                m_cancel->click();
            return true;
        }
        return false;
    }

private:
    QWidget *m_form;
    QPointer<QAbstractButton> m_ok;
    QPointer<QAbstractButton> m_cancel;
};

class layout_minimum_filter : public QObject
{
public:
    explicit layout_minimum_filter(QWidget *window)
        : QObject(window)
        , m_window(window)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            grow_to_layout();
        return false;
    }

private:
    void grow_to_layout()
    {
        const QSize needed = m_window->minimumSizeHint();
        // A widget without a layout gives an invalid hint, and its size is then left alone.
        if (!needed.isValid())
            return;
        // Width and height grow separately: 300x40 with a needed 280x60 becomes 300x60.
        const QSize size = m_window->size().expandedTo(needed);
        // The maximum is compared too, so a window already large enough but not yet fixed at its
        // size becomes fixed.
        if (size != m_window->size() || m_window->maximumSize() != size)
            m_window->setFixedSize(size);
    }

    QWidget *m_window;
};

} // namespace

void answer_dialog_keys(QWidget *form, QAbstractButton *ok, QAbstractButton *cancel)
{
    form->installEventFilter(new dialog_key_filter(form, ok, cancel));
}

void keep_layout_minimum(QWidget *window)
{
    static const char installed[] = "kino_keeps_layout_minimum";
    if (window->property(installed).toBool())
        return; // framed once more: one filter is enough
    window->setProperty(installed, true);
    window->installEventFilter(new layout_minimum_filter(window));
}

/*
 * Answers modal dialogs from a timer while the code under test is blocked in them. The methods
 * that name an answer only queue a step; the timer's poll looks for the active modal dialog,
 * records its texts and runs the step at the front on it. One dialog uses up one step, and the
 * timer rests when the queue is empty. A static count of queued steps is shared by all objects of
 * the class.
 */
#include "modal_answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTest>

namespace {
const char answered_property[] = "kino_test_answered";
}

modal_answers::modal_answers()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &modal_answers::poll);
}

modal_answers::~modal_answers()
{
    // Steps that never met a box leave the shared count too, or anyone_waiting() would stay true
    // for later tests.
    s_waiting_steps -= static_cast<int>(m_steps.size());
}

modal_answers &modal_answers::then(step action)
{
    m_steps.push_back(std::move(action));
    ++s_waiting_steps;
    m_timer.start();
    return *this;
}

modal_answers &modal_answers::press(QMessageBox::StandardButton button)
{
    return then([button](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        // A dialog that is no message box, or that lacks this button, is rejected, so the test
        // does not hang in it.
        QAbstractButton *target = box ? box->button(button) : nullptr;
        if (target)
            target->click();
        else
            dialog->reject();
    });
}

modal_answers &modal_answers::accept()
{
    return then([](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            const auto buttons = box->buttons();
            for (QAbstractButton *b : buttons) {
                const auto role = box->buttonRole(b);
                // Clicking the button, and not just accepting, lets the message box report it as
                // the one pressed. A box with Yes and No gets Yes.
                if (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole) {
                    b->click();
                    return;
                }
            }
        }
        dialog->accept();
    });
}

modal_answers &modal_answers::reject()
{
    return then([](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            if (QAbstractButton *no = box->button(QMessageBox::No)) {
                no->click();
                return;
            }
        }
        dialog->reject();
    });
}

modal_answers &modal_answers::type_and_accept(const QString &text)
{
    return then([text](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            if (auto *line = input->findChild<QLineEdit *>()) {
                // Emptied and typed key by key, so the line edit sends the signals it sends for a
                // user. Input without a line edit has its value set directly.
                line->selectAll();
                line->del();
                QTest::keyClicks(line, text);
            } else {
                input->setTextValue(text);
            }
        }
        dialog->accept();
    });
}

modal_answers &modal_answers::choose_and_accept(const QString &item)
{
    return then([item](QDialog *dialog) {
        if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            if (auto *combo = input->findChild<QComboBox *>())
                combo->setCurrentIndex(combo->findText(item));
            input->setTextValue(item);
        }
        dialog->accept();
    });
}

QString modal_answers::text_of(QDialog *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        return box->text();
    if (auto *input = qobject_cast<QInputDialog *>(dialog))
        return input->labelText();
    return dialog->windowTitle();
}

bool modal_answers::is_box(const QWidget *window)
{
    // Null is no box: the cast gives null and inherits() is not reached. The poll relies on this
    // when no modal widget is active.
    return qobject_cast<const QDialog *>(window) && !window->inherits("entry_form");
}

void modal_answers::poll()
{
    if (m_steps.empty()) {
        m_timer.stop();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    auto *dialog = is_box(modal) ? static_cast<QDialog *>(modal) : nullptr;
    if (!dialog || !dialog->isVisible() || dialog->property(answered_property).toBool())
        return;
    // A progress window, or the upload's window, asks nothing: the boxes of
    // the work open over it.
    if (qobject_cast<QProgressDialog *>(dialog) || dialog->objectName() == QLatin1String("upload_window"))
        return;
    // The mark keeps a dialog that stays open after its step from using up the next one as well.
    dialog->setProperty(answered_property, true);
    m_texts.append(text_of(dialog));
    QWidget *carrier = dialog->parentWidget();
    m_titles.append(carrier ? carrier->windowTitle() : dialog->windowTitle());
    m_captions.append(dialog->windowTitle());
    // The step leaves the queue before it runs, since closing the dialog can run more program
    // code; finished() and the recorded texts are up to date by then.
    step action = std::move(m_steps.front());
    m_steps.pop_front();
    --s_waiting_steps;
    action(dialog);
}

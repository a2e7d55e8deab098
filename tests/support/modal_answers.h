#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QDialog;

// Answers the modal boxes a test provokes, in order, the way a person would:
// each step waits for the next new QDialog (message, input or file box) to
// become the active modal widget, records its text and acts on it.
//
//   modal_answers answers;
//   answers.press(QMessageBox::Yes).type_and_accept("Paul");
//   window.some_action();
//   QVERIFY(answers.finished());
class modal_answers : public QObject
{
public:
    using step = std::function<void(QDialog *)>;

    modal_answers();
    ~modal_answers() override;

    modal_answers &then(step action);
    modal_answers &press(QMessageBox::StandardButton button); // a message box button
    modal_answers &accept(); // OK of any dialog
    modal_answers &reject(); // Cancel / Escape
    modal_answers &type_and_accept(const QString &text); // input box: replace text, OK
    modal_answers &choose_and_accept(const QString &item); // input box with a list

    bool finished() const { return m_steps.empty(); }
    int answered() const { return m_texts.size(); }
    const QStringList &texts() const { return m_texts; } // text of each box answered
    const QStringList &titles() const { return m_titles; } // window title of each box's carrier
    const QStringList &captions() const { return m_captions; } // each box's own window title
    QString last_text() const { return m_texts.isEmpty() ? QString() : m_texts.last(); }

    // Text shown by a box: the message, or the label of an input box.
    static QString text_of(QDialog *dialog);

    // Whether some step of some test waits for a box.
    static bool anyone_waiting() { return s_waiting_steps > 0; }

private:
    void poll();

    static inline int s_waiting_steps = 0;

    std::deque<step> m_steps;
    QStringList m_texts;
    QStringList m_titles;
    QStringList m_captions;
    QTimer m_timer;
};

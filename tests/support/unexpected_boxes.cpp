// Linked into every windowed test. A message, input or file box that no
// step of the test waits for (see modal_answers) fails the test at once
// with its text, and is closed, so the test goes on to its end instead of
// waiting in the box until its time limit.

#include "modal_answers.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

bool is_box(const QObject *object)
{
    return qobject_cast<const QMessageBox *>(object) || qobject_cast<const QInputDialog *>(object)
        || qobject_cast<const QFileDialog *>(object);
}

class unexpected_box_guard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && is_box(watched)) {
            // Looked at once the box runs its own loop, when the steps of
            // the test have had their turn to claim it.
            QPointer<QDialog> box = static_cast<QDialog *>(watched);
            QTimer::singleShot(0, this, [box] { refuse_unless_awaited(box); });
        }
        return false;
    }

private:
    static void refuse_unless_awaited(const QPointer<QDialog> &box)
    {
        if (!box || !box->isVisible() || modal_answers::anyone_waiting())
            return;
        // A question a file box asks of its own ("replace it?") belongs to
        // the step that is filling in that file box.
        if (box->parentWidget() && qobject_cast<QFileDialog *>(box->parentWidget()->window()))
            return;
        const QString text = modal_answers::text_of(box);
        QTest::qFail(qPrintable(QStringLiteral("unexpected box \"%1\": %2").arg(box->windowTitle(), text)), __FILE__,
                     __LINE__);
        box->reject();
    }
};

void install_guard()
{
    qApp->installEventFilter(new unexpected_box_guard(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install_guard)

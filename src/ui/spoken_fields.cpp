#include "spoken_fields.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

const char speaks_value[] = "kino_speaks_value";

// A chooser as Qt shows it to screen readers (its value as its name, the
// label beside it related to it, its list as its child), with its value as
// text too: that text, wholly selected like the text of a field reached
// with Tab, is what a screen reader reads and announces when it changes.
class spoken_chooser : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit spoken_chooser(QComboBox *chooser)
        : QAccessibleWidget(chooser, QAccessible::ComboBox)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            return value();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(chooser()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == chooser()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return QAccessibleWidget::doAction(action);
        if (chooser()->view()->isVisible())
            chooser()->hidePopup();
        else
            chooser()->showPopup();
    }

    // The value as a text, all of it selected.
    void selection(int index, int *start, int *end) const override
    {
        *start = 0;
        *end = index == 0 ? characterCount() : 0;
    }
    int selectionCount() const override { return value().isEmpty() ? 0 : 1; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int start, int end) const override { return value().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(value().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

private:
    QComboBox *chooser() const { return static_cast<QComboBox *>(object()); }
    QString value() const { return chooser()->currentText(); }
};

QAccessibleInterface *spoken_chooser_factory(const QString &, QObject *object)
{
    auto *chooser = qobject_cast<QComboBox *>(object);
    if (!chooser || !chooser->property(speaks_value).toBool() || chooser->isEditable())
        return nullptr;
    return new spoken_chooser(chooser);
}

// Tab selects the text of a field it reaches; the selection and the moved
// cursor are told to screen readers at once, before the field's focus, and
// Orca then takes the field as known and says nothing of it. The focus
// comes in as given by the program, and the text is selected after it.
class focus_before_selection : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
            return false;
        QFocusEvent without_selection(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(watched, &without_selection);
        QPointer<QLineEdit> field = qobject_cast<QLineEdit *>(watched);
        QTimer::singleShot(0, field, [field] {
            if (field && field->hasFocus() && !field->hasSelectedText())
                field->selectAll();
        });
        return true;
    }
};

} // namespace

namespace spoken_fields {

void speak_value(QComboBox *chooser)
{
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(spoken_chooser_factory);
        return true;
    }();
    chooser->setProperty(speaks_value, true);
    // An interface made before the chooser was marked is Qt's own: made
    // anew, it is this one.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(chooser);
        made && !dynamic_cast<spoken_chooser *>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }

    // The new value comes in as text (told as removed first, the old one
    // would be said gone: "selection deleted").
    QObject::connect(chooser, &QComboBox::currentTextChanged, chooser, [chooser](const QString &value) {
        if (!QAccessible::isActive())
            return;
        QAccessibleTextInsertEvent changed(chooser, 0, value);
        QAccessible::updateAccessibility(&changed);
    });
}

void announce_on_tab(QLineEdit *field)
{
    field->installEventFilter(new focus_before_selection(field));
}

} // namespace spoken_fields

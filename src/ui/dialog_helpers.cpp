#include "dialog_helpers.h"

#include "common/constants.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {

struct base_size
{
    int width;
    int height;
};

base_size base_of(const QRect &anchor)
{
    return {static_cast<int>(0.782 * anchor.width()), static_cast<int>(0.13 * anchor.height())};
}

// For a window of fixed size: when it shows, a size smaller than what its
// layout needs (large fonts, long translations, a small screen) grows to
// the layout's minimum, and stays fixed; a larger size is kept.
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
        if (!needed.isValid())
            return;
        const QSize size = m_window->size().expandedTo(needed);
        if (size != m_window->size() || m_window->maximumSize() != size)
            m_window->setFixedSize(size);
    }

    QWidget *m_window;
};

void keep_layout_minimum(QWidget *window)
{
    static const char installed[] = "kino_keeps_layout_minimum";
    if (window->property(installed).toBool())
        return; // framed once more: one filter is enough
    window->setProperty(installed, true);
    window->installEventFilter(new layout_minimum_filter(window));
}

// Some desktops put Cancel before OK in a button box; the program's forms
// keep OK first everywhere. Only the box takes this style: its buttons keep
// the application's own.
class buttons_as_added_style : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *answer) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

QStyle *buttons_as_added()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new buttons_as_added_style(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void frame_dialog(QWidget *dialog, const QRect &anchor, const QString &title, const QIcon &icon, int height_factor,
                  int width_divisor)
{
    const base_size base = base_of(anchor);
    dialog->setFixedSize(base.width / width_divisor, base.height * height_factor);
    // Placed from the base size, so taller dialogs grow downwards from the
    // same corner as a one-line dialog.
    dialog->move(anchor.left() + (anchor.width() - base.width) / 2, anchor.top() + (anchor.height() - base.height) / 3);
    dialog->setWindowTitle(title);
    if (!icon.isNull())
        dialog->setWindowIcon(icon);
    dialog->setWindowModality(Qt::ApplicationModal);
    // The size above suits the usual screen and fonts; with larger fonts or
    // on a small screen the content would overlap.
    keep_layout_minimum(dialog);
}

void add_close_buttons(QDialog *dialog, QDialogButtonBox *box, QPushButton *first, QPushButton *second)
{
    box->setStyle(buttons_as_added());
    // The box hears clicked() after the caller's own connection, so the
    // caller's action runs before the dialog closes.
    box->addButton(first, QDialogButtonBox::AcceptRole);
    box->addButton(second, QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void layout_dialog(QWidget *dialog, QGridLayout *grid, QWidget *buttons, QWidget *first, QWidget *second)
{
    if (second) {
        grid->addWidget(first, 0, 0);
        grid->addWidget(second, 0, 1, 1, 4);
        grid->addWidget(buttons, 1, 4);
    } else {
        grid->addWidget(first, 0, 0, 1, 4);
        grid->addWidget(buttons, 1, 3);
    }
    dialog->setLayout(grid);
}

void show_warning(QWidget *carrier, const QRect &anchor, const QIcon &icon, const QString &title, const QString &text)
{
    frame_dialog(carrier, anchor, title, icon, 1, 1);
    QMessageBox::warning(carrier, QString(), text, QMessageBox::Ok, QMessageBox::NoButton);
}

void show_titled_warning(QWidget *carrier, const QString &title, const QString &text)
{
    QMessageBox::warning(carrier, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void show_form_warning(const QRect &anchor, const QString &form_title, int height_factor, const QString &title,
                       const QString &text)
{
    QWidget carrier;
    frame_dialog(&carrier, anchor, form_title, QIcon(kino::dialog_icon), height_factor, 1);
    show_titled_warning(&carrier, title, text);
}

void show_warning_on_carrier(const QRect &anchor, const QString &title, const QString &text)
{
    QWidget carrier;
    show_warning(&carrier, anchor, QIcon(kino::dialog_icon), title, text);
}

bool ask_text_showing_all(QWidget *carrier, const QString &title, const QString &label, QString &text)
{
    QInputDialog box(carrier);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(title);
    box.setLabelText(label);
    box.setTextEchoMode(QLineEdit::Normal);
    box.setTextValue(text);
    // The usual box is about 200 pixels wide, a few words of a title that
    // is being shortened to 100 characters.
    // The margins of the box and the frame of its field: a few characters.
    const QFontMetrics metrics(box.font());
    const int wanted = metrics.horizontalAdvance(text) + 8 * metrics.averageCharWidth();
    const QScreen *screen = carrier->screen();
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    box.resize(qMax(box.sizeHint().width(), qMin(wanted, widest)), box.sizeHint().height());
    if (box.exec() != QDialog::Accepted)
        return false;
    text = box.textValue();
    return true;
}

void name_after_label(QLabel *label, QWidget *field)
{
    label->setBuddy(field);
    QString words = label->text();
    while (!words.isEmpty() && (words.back().isSpace() || words.back() == QLatin1Char(':')))
        words.chop(1);
    field->setAccessibleName(words.trimmed());
}

QString plain_words(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

bool ask_yes_no_box(QWidget *carrier, const QString &question, bool no_by_default)
{
    QMessageBox box(QMessageBox::Question, QString(), question, QMessageBox::Yes | QMessageBox::No, carrier);
    // A question whose Yes destroys titles waits for a deliberate Yes.
    if (no_by_default)
        box.setDefaultButton(QMessageBox::No);
    // A box without a caption is named after its text: never its tags.
    box.setAccessibleName(plain_words(question));
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(plain_words(question));
    return box.exec() == QMessageBox::Yes;
}

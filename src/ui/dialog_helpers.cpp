#include "dialog_helpers.h"

#include "app/constants.h"
#include "ui/dialog_keys.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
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

void add_close_buttons(QWidget *dialog, QHBoxLayout *row, QPushButton *first, QPushButton *second)
{
    row->addWidget(first);
    row->addWidget(second);
    QObject::connect(first, &QPushButton::clicked, dialog, &QWidget::close);
    QObject::connect(second, &QPushButton::clicked, dialog, &QWidget::close);
    answer_dialog_keys(dialog, first, second);
}

void layout_dialog(QWidget *dialog, QGridLayout *grid, QHBoxLayout *row, QWidget *first, QWidget *second)
{
    if (second) {
        grid->addWidget(first, 0, 0);
        grid->addWidget(second, 0, 1, 1, 4);
        grid->addLayout(row, 1, 4);
    } else {
        grid->addWidget(first, 0, 0, 1, 4);
        grid->addLayout(row, 1, 3);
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

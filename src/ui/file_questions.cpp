#include "file_questions.h"

#include <QFileDialog>

namespace {

// The box has no parent, so that no window of the program takes it along
// when it goes; it is placed over the window it would have belonged to.
// Once answered it is hidden, not destroyed: accessibility interfaces that
// still point into its file model are only destroyed by the application
// object's destructor, after every window of the program, and the model
// (with the box that gives it icons and file information) must exist then.
QString ask_file(QFileDialog *dialog, QWidget *over)
{
    if (over) {
        dialog->adjustSize();
        dialog->move(over->window()->geometry().center() - dialog->rect().center());
    }
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

} // namespace

QString ask_file_to_open(QWidget *parent, const QString &caption, const QString &filter)
{
    auto *dialog = new QFileDialog(nullptr, caption, QString(), filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return ask_file(dialog, parent);
}

QString ask_file_to_save(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter)
{
    auto *dialog = new QFileDialog(nullptr, caption, proposed, filter);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    return ask_file(dialog, parent);
}

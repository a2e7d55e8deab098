#include "file_questions.h"

#include <QFileDialog>

namespace {

// Once answered the box is taken out of its parent, hidden, and not
// destroyed: accessibility interfaces that still point into its file model
// are only destroyed by the application object's destructor, after every
// window of the program, and the model (with the box that gives it icons
// and file information) must exist then.
QString ask_file(QFileDialog *dialog)
{
    const QString chosen = dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    dialog->setParent(nullptr, dialog->windowFlags());
    return chosen;
}

} // namespace

QString ask_file_to_open(QWidget *parent, const QString &caption, const QString &filter)
{
    auto *dialog = new QFileDialog(parent, caption, QString(), filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return ask_file(dialog);
}

QString ask_file_to_save(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter)
{
    auto *dialog = new QFileDialog(parent, caption, proposed, filter);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    return ask_file(dialog);
}

/*
 * Prepares a catalogue file for a test, reads it back, and answers a save dialog. Filling and
 * reading each open the file through a sql_functions object that ends with the call. The answer to
 * the dialog is a function that types the path and accepts, with a timer standing by for the
 * question accept() may raise.
 */
#include "catalogue_fixture.h"

#include "store/sql_functions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

void fill_catalogue(const QString &database_path, const QVector<fixture_title> &titles,
                    const QStringList &borrower_names)
{
    sql_functions database(nullptr, database_path);
    database.run_query(request::recreate_films_table);
    for (const fixture_title &entry : titles) {
        database.run_query(request::insert_title, entry.title, entry.type);
        for (const auto &loan : entry.loans)
            database.run_query(request::lend_title, entry.title, loan.first, loan.second);
    }
    // With no names the borrowers table is not recreated: it stays as opening the database left
    // it.
    if (borrower_names.isEmpty())
        return;
    database.run_query(request::recreate_borrowers_table);
    for (const QString &name : borrower_names)
        database.run_query(request::insert_borrower_name, QString(), QString(), name);
}

namespace {

QStringList first_column(const QString &database_path, request code, int column)
{
    sql_functions database(nullptr, database_path);
    database.run_query(code);
    QStringList values;
    // A reference into the result of the database object, so the values are copied out while that
    // object lives.
    QSqlQuery &query = database.get_query_result()->query;
    while (query.next())
        values << query.value(column).toString();
    return values;
}

} // namespace

QStringList stored_titles(const QString &database_path)
{
    return first_column(database_path, request::select_all_titles, 1);
}

QStringList stored_borrower_names(const QString &database_path)
{
    return first_column(database_path, request::select_borrower_names, 0);
}

modal_answers::step save_as(const QString &path)
{
    return [path](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        auto *name = files ? files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            dialog->reject(); // not a save dialog: the test sees nothing written
            return;
        }
        if (!path.isEmpty()) {
            QApplication::setActiveWindow(files);
            name->setFocus();
            // The proposed name is selected and deleted first, or the typed path would be added to
            // it.
            name->selectAll();
            name->del();
            QTest::keyClicks(name, path);
        }
        // Saving over an existing file asks first, from inside accept(); the
        // answering timer of modal_answers is busy in this very step then.
        auto *replace = new QTimer(files);
        // When no question comes the timer goes on ticking, and ends with the dialog, its parent.
        QObject::connect(replace, &QTimer::timeout, files, [files, replace] {
            auto *question = files->findChild<QMessageBox *>();
            if (!question || !question->isVisible())
                return;
            // Stopped before the click, so that no later tick answers the same question again.
            replace->stop();
            question->button(QMessageBox::Yes)->click();
        });
        replace->start(10);
        dialog->accept(); // QDialog::accept is virtual: the file dialog checks the name
    };
}

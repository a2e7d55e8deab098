#pragma once

#include "file_bytes.h"
#include "modal_answers.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// A title to store before the main window opens, with its loans applied in
// order: each loan is (disc choice "DVD"/"BLURAY"/"COMBO", borrower).
struct fixture_title
{
    QString title;
    QString type;
    QVector<QPair<QString, QString>> loans;
};

// Builds the database file through the program's own requests: a fresh
// films table with the titles, and, when names are given, a borrowers table
// holding them. No other database object may be alive meanwhile.
void fill_catalogue(const QString &database_path, const QVector<fixture_title> &titles,
                    const QStringList &borrower_names = {});

// What the file holds now, read through the program's requests (no other
// database object may be alive meanwhile).
QStringList stored_titles(const QString &database_path);
QStringList stored_borrower_names(const QString &database_path);

// A step for modal_answers that answers a save dialog: keeps the proposed
// file when `path` is empty, else types `path` as the file name; then saves,
// answering Yes when the dialog asks whether to replace an existing file.
modal_answers::step save_as(const QString &path = QString());

#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// A line of the list that is not taken, and why, in the user's words.
struct list_problem
{
    int line = 0; // in the file, from 1; a quoted field may span lines
    QString reason;
};

// A title whose length passes the add form's limit: listed, never cut.
struct long_title
{
    int line = 0;
    QString title;
};

// One title line as read, its title already in the stored form the add form
// gives it. The disc type is empty when the line has none (the preview lets
// the user choose it); the borrower text is the raw cell, which only the
// disc type can split between the discs of a combo.
struct list_line
{
    int line = 0;
    QString title;
    QString type;
    bool lent = false;
    QString borrower_text;
};

// The columns a list was read with: -1 where it has none.
struct list_columns
{
    int type = -1;
    int title = -1;
    int lent = -1;
    int borrower = -1;
    bool header = false; // the first line names them
    QChar separator = QLatin1Char(';');
};

struct read_list
{
    list_columns columns;
    QVector<list_line> lines;
    QVector<list_problem> problems;
    QVector<long_title> too_long;
    bool has_titles() const { return columns.title >= 0; }
};

// Reads a list saved by this program's CSV export or by a spreadsheet:
// separator ";", "," or tab, found from the text; fields in double quotes
// with their quotes doubled, line breaks included; a header named in English
// or French, or else the columns found from what they hold.
class list_reader
{
    Q_DECLARE_TR_FUNCTIONS(list_reader)

public:
    static read_list read(const QString &text);

    // A disc type as a list may write it ("Blu-ray", "bd", "combo"), as the
    // program stores it; empty when it is none.
    static QString disc_type(const QString &cell);
    // Whether a lent cell says yes (true) or no (false); unset otherwise.
    static std::optional<bool> lent_answer(const QString &cell);
};

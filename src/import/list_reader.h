#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// A line of the list that is not taken, or taken with a change, and why,
// in the user's words.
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
    QString lent_on; // the day the loan began (yyyy-MM-dd) when the list says it
};

// Texts and numbers only: a vector of a long list's lines moves them as
// memory when it grows.
Q_DECLARE_TYPEINFO(list_problem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(long_title, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(list_line, Q_RELOCATABLE_TYPE);

// The columns a list was read with: -1 where it has none.
struct list_columns
{
    int type = -1;
    int title = -1;
    int lent = -1;
    int borrower = -1;
    int lent_on = -1;
    bool header = false; // the first line names them
    QChar separator = QLatin1Char(';'); // none for a list of one column
};

// A column as the user may choose it for the titles.
struct title_column_choice
{
    int index = 0;
    QString name; // the header's name, else empty
    QString sample; // the first cells below the header
};

// The cells of a list as a file holds them, before any meaning is given
// to its columns: what a text is cut into, or a spreadsheet's first sheet.
struct list_row
{
    int line = 0; // where the row begins
    int last_line = 0; // where it ends: later when a quoted cell holds line breaks
    QStringList cells;
    bool unclosed = false; // a quote of it runs to the end of the text
    bool blank() const;
};

Q_DECLARE_TYPEINFO(list_row, Q_RELOCATABLE_TYPE);

struct list_table
{
    QVector<list_row> rows;
    QChar separator = QLatin1Char(';'); // none for a list of one column or a sheet
    int unclosed = 0; // the line of a quote nothing closes, else 0
    int last_line = 0; // the text's last line
};

struct read_list
{
    list_columns columns;
    QVector<title_column_choice> title_choices; // the columns that may hold titles
    QVector<list_line> lines;
    QVector<list_problem> problems; // lines not imported
    QVector<list_problem> notes; // lines imported with a change the user should know
    QVector<long_title> too_long;
    // Written by this program's CSV export: a title twice is two discs of
    // the catalogue, not a line said twice.
    bool own_export = false;
    bool has_titles() const { return columns.title >= 0; }
};

// Reads a list saved by this program's CSV export, by a spreadsheet or by
// another collection program: separator ";", "," or tab, found from the
// text, or none; fields in double quotes with their quotes doubled, line
// breaks included; a header named in English or French, or else the
// columns found from what they hold. Dates, years, numbers and web
// addresses are never taken as titles; a header is never a title.
class list_reader
{
    Q_DECLARE_TR_FUNCTIONS(list_reader)

public:
    static read_list read(const QString &text);
    // The text cut into rows and cells.
    static list_table split(const QString &text);
    // The titles of the rows; `title_column`, when not -1, is the column the
    // user chose for them.
    static read_list read(const list_table &table, int title_column = -1);

    // A disc type as a list may write it ("Blu-ray", "bd", "combo"), as the
    // program stores it; empty when it is none (a video standard such as
    // PAL is none).
    static QString disc_type(const QString &cell);
    // Whether a lent cell says yes (true) or no (false); unset otherwise.
    static std::optional<bool> lent_answer(const QString &cell);
    // A cell as it can be shown in a line of text: cut when long.
    static QString shown(const QString &cell);
};

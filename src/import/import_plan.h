#pragma once

#include "import/list_reader.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QVector>

// A title the import adds, with the discs it takes over as lent.
struct planned_title
{
    int line = 0;
    QString title;
    QString type;
    bool dvd_lent = false;
    bool bluray_lent = false;
    QString dvd_borrower;
    QString bluray_borrower;
    QString lent_on; // the day the loans began, when the list says it; else the import's

    bool lent() const { return dvd_lent || bluray_lent; }
};

Q_DECLARE_TYPEINFO(planned_title, Q_RELOCATABLE_TYPE);

// The titles of the catalogue as the import compares them: the same title
// with the same disc type is already there.
class catalogue_keys
{
public:
    void reserve(qsizetype titles) { m_types.reserve(titles); }
    void add(const QString &title, const QString &type);
    // Adds the title with the disc type; false when it was there already.
    bool add_new(const QString &title, const QString &type);
    bool contains(const QString &title, const QString &type) const;
    bool empty() const { return m_types.isEmpty(); }

private:
    // Each title with the disc types it has, one bit each: looked up by the
    // title alone, with no key to build for every line of a long list.
    QHash<QString, quint8> m_types;
};

// What importing a list would do to the catalogue, decided before anything
// is written: the titles it adds, the lines it skips because the catalogue
// has them, and the lines it cannot take, each with its line number.
struct import_plan
{
    QVector<planned_title> new_titles;
    QVector<int> already_there; // lines of titles the catalogue has
    QVector<int> repeated; // lines of titles an earlier line of the list brings
    QVector<list_problem> problems; // by line
    QVector<list_problem> notes; // lines imported with a change, by line
    QVector<long_title> too_long;
    int loans = 0; // new titles taken over as lent
    int untyped = 0; // lines that take the chosen disc type

    // The plan for a list read from a file, against the catalogue. Lines
    // without a disc type take `default_type`; with `take_loans` false the
    // titles come in as not lent.
    static import_plan make(const read_list &list, const catalogue_keys &catalogue, const QString &default_type,
                            bool take_loans = true);

    Q_DECLARE_TR_FUNCTIONS(import_plan)
};

// The discs of a lent title and their borrowers, read from the borrower
// cell as the CSV export writes it for a combo ("Anne - DVD", "Anne -
// COMBO", "Anne (DVD)  -  Paul (BLURAY)"); a single-disc title lends its
// one disc to the whole text.
struct lent_discs
{
    bool dvd = false;
    bool bluray = false;
    QString dvd_borrower;
    QString bluray_borrower;
};
lent_discs split_borrowers(const QString &type, const QString &text);

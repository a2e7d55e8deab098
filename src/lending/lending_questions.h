#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class catalogue_window;
class borrower_functions;
class sql_functions;
struct query_result;

// The lending columns of one stored row of a title.
struct disc_loans
{
    int dvd_lent = 0;
    int bluray_lent = 0;
    QString dvd_borrower;
    QString bluray_borrower;
};

// What is stored under one title, read once for every question about it:
// the type of its last row (where a lookup by title ends) and the lending
// columns of every row.
struct stored_title
{
    QString type;
    QVector<disc_loans> rows;
};

// The boxes asked for each loan or return and the checks behind them: the
// borrower's name, which disc of a combo, whether a disc is already lent or
// not lent at all. The texts belong to the lending menu's translations.
class lending_questions
{
    Q_DECLARE_TR_FUNCTIONS(lent_menu)

public:
    lending_questions(catalogue_window *main_window, sql_functions *database, borrower_functions *borrowers);

    // Asks until a usable name is given (true) or the box is cancelled
    // (false). `name` is the name given last in this run: it is offered
    // again and, on success, replaced by the new normalised name.
    // `remember` tells whether it is a name to add to the remembered ones;
    // the caller stores it with the loan, so that a name is remembered only
    // when a loan to it is written.
    bool ask_borrower_name(QString &name, bool &remember);

    // Every stored row of the title, read at once so that boxes can be
    // shown while the rows are looked at.
    stored_title read_title(const QString &title);
    // The same for several titles, read at once; a title with no row is not
    // in it. `ok` false when the read failed.
    QHash<QString, stored_title> read_titles(const QStringList &titles, bool &ok);
    // How many questions have been asked so far: the catalogue may have
    // changed while one waited.
    int questions_asked() const { return m_questions_asked; }

    // The disc to lend: the stored type, or the user's pick for a combo.
    // False when the user cancelled the pick.
    bool choose_lend_disc(const QString &title, const stored_title &stored, QString &disc);

    // True when the disc is lent already and the user does not want to give
    // it to someone else. For both discs of a combo the question comes when
    // either disc is out. `planned` holds the loans of the title that the
    // running action will write.
    bool skip_already_lent(const QString &title, const stored_title &stored, const QString &disc,
                           const disc_loans &planned);

    // Whether the disc can be taken back. `known_lent` tells that the title
    // came from the list of lent titles. For a combo the user picks the disc;
    // a cancelled pick leaves `disc` empty.
    bool decide_return_disc(const QString &title, const stored_title &stored, bool known_lent, QString &disc);

private:
    bool pick_combo_disc(const QString &label, QString &disc);
    bool combo_comes_back(const disc_loans &loans, const QString &disc);

    catalogue_window *m_main_window;
    sql_functions *m_database;
    query_result *m_query_result;
    borrower_functions *m_borrowers;
    int m_questions_asked = 0;
};

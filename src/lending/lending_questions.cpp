/*
 * Asks the user what a loan or return needs to know and checks the answers against the stored
 * rows. Rows are first copied out of the database's query result into plain structures, and the
 * decisions then work on those copies. Lending picks the disc and then checks whether it is out
 * already; returning does both in one call. Nothing is written to the loans here: the caller gets
 * a disc, a name and a yes or no. Boxes about a title raise a counter, by which the caller knows
 * that its copies may be stale.
 */
#include "lending_questions.h"

#include "common/constants.h"
#include "store/borrower_functions.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"
#include "ui/catalogue_window.h"
#include "ui/dialog_helpers.h"
#include "ui/spoken_fields.h"

#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QIcon>
#include <QInputDialog>
#include <QWidget>

#include <algorithm>

namespace {

// Counted in QString units on the text as typed, before it is normalised: 20 pass, 21 are refused.
constexpr int borrower_name_limit = 20;

// The order matters: pick_combo_disc preselects position 0, the DVD. The chosen text is itself the
// disc value that is_out and combo_comes_back compare.
const QStringList &disc_items()
{
    static const QStringList items {kino::type_dvd, kino::type_bluray, kino::type_combo};
    return items;
}

// An item box over the carrier. Unlike QInputDialog::getItem, a current
// position of -1 leaves an editable input empty instead of on the first item.
bool ask_item(QWidget *carrier, const QString &title, const QString &label, const QStringList &items, int current,
              bool editable, QString &chosen)
{
    QInputDialog box(carrier);
    box.setWindowTitle(title);
    box.setLabelText(label);
    box.setComboBoxItems(items);
    box.setComboBoxEditable(editable);
    if (auto *combo = box.findChild<QComboBox *>()) {
        // Completion offers the stored names but keeps the letter case typed.
        if (combo->completer())
            combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
        // Which disc is lent or taken back is heard, as it is seen.
        if (!editable)
            spoken_fields::speak_value(combo);
    }
    // value() gives an empty string for a position outside the list, so -1 clears the field
    // instead of failing.
    box.setTextValue(items.value(current));
    if (box.exec() != QDialog::Accepted)
        return false;
    // Written only on acceptance: after a cancel the caller's variable still holds what it held
    // before.
    chosen = box.textValue();
    return true;
}

bool contains_ignoring_case(const QStringList &names, const QString &name)
{
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether the stored row has the chosen disc (or, for both discs, either
// of them) out on loan.
bool is_out(const disc_loans &loans, const QString &disc)
{
    if (disc == kino::type_dvd)
        return loans.dvd_lent == 1;
    if (disc == kino::type_bluray)
        return loans.bluray_lent == 1;
    // One disc is enough here: with the DVD out and the Bluray at home, lending both still counts
    // as already lent.
    if (kino::is_combo_type(disc))
        return loans.dvd_lent == 1 || loans.bluray_lent == 1;
    return false;
}

} // namespace

// The pointers are kept but not owned, so what they point to must outlive this object. The
// database is used at once and must not be null.
lending_questions::lending_questions(catalogue_window *main_window, sql_functions *database,
                                     borrower_functions *borrowers)
    : m_main_window(main_window)
    , m_database(database)
    , m_query_result(database->get_query_result())
    , m_borrowers(borrowers)
{ }

// Both refusals loop back with the name unchanged, so the next box makes the same offer.
// Cancelling is the one way out with false, and leaves both arguments untouched.
bool lending_questions::ask_borrower_name(QString &name, bool &remember)
{
    const QRect anchor = m_main_window->geometry();
    QWidget carrier;
    frame_dialog(&carrier, anchor, tr("Kinoshelf - Lent title"), QIcon(kino::dialog_icon), 1, 1);

    for (;;) {
        const bool keep = m_borrowers->keep_names();
        const QStringList choices = keep ? m_borrowers->borrower_names() : QStringList {name};
        // A last name that is not among the remembered ones gives -1, and the box opens empty.
        // With names not kept, the only choice is the last name itself, at 0.
        const int current = keep ? static_cast<int>(choices.indexOf(name)) : 0;

        QString typed;
        if (!ask_item(&carrier, QString(), tr("What is the borrower name ?"), choices, current, true, typed))
            return false;

        // A name of blanks only would lend the disc to nobody: it is refused
        // like an empty one.
        if (typed.trimmed().isEmpty()) {
            show_titled_warning(&carrier, tr("Kinoshelf - Warning"), tr("You don't enter a correct name (empty)"));
            continue;
        }
        if (typed.size() > borrower_name_limit) {
            show_titled_warning(&carrier, tr("Kinoshelf - Warning"),
                                tr("Borrower name have to be less than ") + QString::number(borrower_name_limit)
                                    + tr(" characters."));
            continue;
        }

        const QString normalised = normalise_entry(typed, borrower_name_limit, true);
        // Compared after normalising and without regard to case: if "Paul" is remembered, "PAUL"
        // is not added a second time.
        remember = keep && !contains_ignoring_case(choices, normalised);
        name = normalised;
        return true;
    }
}

bool lending_questions::pick_combo_disc(const QString &label, QString &disc)
{
    // Counted before the box opens, so a cancelled pick counts too: the catalogue may have changed
    // during that wait as well.
    ++m_questions_asked;
    QWidget carrier;
    frame_dialog(&carrier, m_main_window->geometry(), tr("Kinoshelf - Lent title"), QIcon(kino::dialog_icon), 1, 1);
    return ask_item(&carrier, tr("Kinoshelf - Lent title"), label, disc_items(), 0, false, disc);
}

stored_title lending_questions::read_title(const QString &title)
{
    m_database->run_query(request::select_title, title);
    stored_title stored;
    QSqlQuery &query = m_query_result->query;
    while (query.next()) {
        stored.type = query.value(0).toString();
        stored.rows.append(
            {query.value(2).toInt(), query.value(3).toInt(), query.value(4).toString(), query.value(5).toString()});
    }
    return stored;
}

QHash<QString, stored_title> lending_questions::read_titles(const QStringList &titles, bool &ok)
{
    QHash<QString, stored_title> found;
    ok = true;
    // Nothing to read is a success, and no statement is run.
    if (titles.isEmpty())
        return found;
    m_database->run_query(request::select_rows_of_titles, QString(), QString(), QString(), QString(),
                          sql_functions::titles_argument(titles));
    QSqlQuery &query = m_query_result->query;
    while (query.next()) {
        // The first row of a title creates its entry and later rows add to it, so the rows of
        // different titles may come in any order.
        stored_title &stored = found[query.value(1).toString()];
        stored.type = query.value(0).toString();
        stored.rows.append(
            {query.value(2).toInt(), query.value(3).toInt(), query.value(4).toString(), query.value(5).toString()});
    }
    ok = m_query_result->succeeded;
    return found;
}

// Only a combo brings up a box. After a cancel `disc` keeps its earlier value, so it may be used
// only when this returns true.
bool lending_questions::choose_lend_disc(const QString &title, const stored_title &stored, QString &disc)
{
    if (!kino::is_combo_type(stored.type)) {
        disc = stored.type;
        return true;
    }
    return pick_combo_disc(tr("Title ") + title.toUpper() + tr(" is available in Bluray and DVD\n")
                               + tr("Which disc(s) do you lent?"),
                           disc);
}

bool lending_questions::skip_already_lent(const QString &title, const stored_title &stored, const QString &disc,
                                          const disc_loans &planned)
{
    const QVector<disc_loans> &rows = stored.rows;
    // The stored rows do not show loans still waiting to be written. If a title comes twice in one
    // run, its second turn finds rows with 0 but `planned` with 1, and the question is asked.
    const bool lent = is_out(planned, disc)
        || std::any_of(rows.cbegin(), rows.cend(), [&disc](const disc_loans &loans) { return is_out(loans, disc); });
    if (!lent)
        return false;

    ++m_questions_asked;
    QWidget carrier;
    frame_dialog(&carrier, m_main_window->geometry(), tr("Kinoshelf - Lent title"), QIcon(kino::dialog_icon), 1, 1);
    // The title is shown in bold as it is stored; its own characters are
    // never read as markup.
    const QString question = QStringLiteral("<strong>") + title.toHtmlEscaped() + QStringLiteral("</strong>")
        + tr(" is already lent. Do you want to change the name of the borrower");
    // Agreeing to a new borrower means the title is not skipped, hence the negation.
    return !ask_yes_no_box(&carrier, question);
}

bool lending_questions::combo_comes_back(const disc_loans &loans, const QString &disc)
{
    if (disc == kino::type_dvd)
        return loans.dvd_lent == 1;
    if (disc == kino::type_bluray)
        return loans.bluray_lent == 1;
    // Taking back both needs both discs out, stricter than is_out: with only the DVD out, the user
    // has to pick the DVD.
    if (loans.dvd_lent != 1 || loans.bluray_lent != 1)
        return false;
    if (loans.dvd_borrower.compare(loans.bluray_borrower, Qt::CaseInsensitive) == 0)
        return true;
    // Two people hold the discs: each disc has to come back on its own.
    show_form_warning(m_main_window->geometry(), tr("Kinoshelf - Title back"), 2, tr("Kinoshelf - Warning"),
                      tr("Combo seems to be lent at two different person.\nDVD : ") + loans.dvd_borrower
                          + tr("\n BLURAY : ") + loans.bluray_borrower);
    return false;
}

bool lending_questions::decide_return_disc(const QString &title, const stored_title &stored, bool known_lent,
                                           QString &disc)
{
    const QVector<disc_loans> &rows = stored.rows;
    if (!kino::is_combo_type(stored.type)) {
        disc = stored.type;
        // The list of lent titles has already shown that the disc is out, so the rows are not
        // checked again.
        if (known_lent)
            return true;
        return std::any_of(rows.cbegin(), rows.cend(),
                           [&disc](const disc_loans &loans) { return is_out(loans, disc); });
    }

    // Cleared first so that the caller can tell a cancelled pick, which leaves it empty, from a
    // disc that is not lent, for which it shows a warning.
    disc.clear();
    if (!pick_combo_disc(tr("Title : ") + title.toUpper()
                             + tr(" is available in Bluray and DVD\nWhich disc do you want to choose?"),
                         disc))
        return false;
    // Stays false when there are no rows. For a DVD, rows with dvd_lent 1 and then 0 give false, 0
    // and then 1 give true.
    bool comes_back = false;
    for (const disc_loans &loans : rows)
        comes_back = combo_comes_back(loans, disc); // the last row decides
    return comes_back;
}

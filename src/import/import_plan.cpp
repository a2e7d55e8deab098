/*
 * Sorts the lines of a list into new titles, titles already there, repeats and problems, without
 * touching the database. `import_plan::make` tests a line against the catalogue, then against the
 * earlier lines of the list, then splits and checks its borrowers; what passes becomes a
 * `planned_title`. Both comparisons use `catalogue_keys`, one filled from the catalogue and one
 * from the list. No state outlives a call, so a plan can be made again for other choices.
 */
#include "import_plan.h"

#include "common/constants.h"
#include "store/title_keys.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The lending dialog's limit on a typed borrower name.
constexpr int borrower_limit = 20;

// A disc type's bit; a type the catalogue should not hold shares one.
quint8 type_bit(const QString &type)
{
    if (type == kino::type_dvd)
        return 1;
    if (type == kino::type_bluray)
        return 2;
    if (type == kino::type_combo)
        return 4;
    if (type == kino::type_combo_digital)
        return 8;
    // Two different unknown types under one title therefore count as the same type.
    return 16;
}

} // namespace

void catalogue_keys::add(const QString &title, const QString &type)
{
    // A title not yet held starts at 0, and its bits add up: DVD and Blu-ray give 1 | 2 = 3.
    // Titles match exactly, case included.
    m_types[title] |= type_bit(type);
}

bool catalogue_keys::add_new(const QString &title, const QString &type)
{
    quint8 &types = m_types[title];
    const quint8 bit = type_bit(type);
    // Tested before the bit is set. A title holding 1 that gets type 4 is new and then holds 5;
    // the same call again returns false.
    const bool added = (types & bit) == 0;
    types |= bit;
    return added;
}

bool catalogue_keys::contains(const QString &title, const QString &type) const
{
    // A lookup that inserts nothing, so asking for an unknown title does not make `empty()` false.
    const auto found = m_types.constFind(title);
    return found != m_types.cend() && (*found & type_bit(type)) != 0;
}

lent_discs split_borrowers(const QString &type, const QString &text)
{
    lent_discs discs;
    if (type == kino::type_dvd) {
        discs.dvd = true;
        discs.dvd_borrower = text;
        return discs;
    }
    if (type == kino::type_bluray) {
        discs.bluray = true;
        discs.bluray_borrower = text;
        return discs;
    }
    const QString dash = QStringLiteral(" - ");
    // Only the end is examined, so a dash inside a name stays. "Anne - DVD" loses 3 + 3 of its 10
    // characters and leaves "Anne".
    if (text.endsWith(dash + kino::type_dvd)) {
        discs.dvd = true;
        discs.dvd_borrower = text.chopped(dash.size() + kino::type_dvd.size());
        return discs;
    }
    if (text.endsWith(dash + kino::type_bluray)) {
        discs.bluray = true;
        discs.bluray_borrower = text.chopped(dash.size() + kino::type_bluray.size());
        return discs;
    }
    // No single disc was named, so both are lent; what follows only settles the names.
    discs.dvd = discs.bluray = true;
    if (text.endsWith(dash + kino::type_combo)) {
        discs.dvd_borrower = discs.bluray_borrower = text.chopped(dash.size() + kino::type_combo.size());
        return discs;
    }
    // The first group is greedy: should the separator occur twice, the text is split at the last
    // one.
    static const QRegularExpression two(QStringLiteral("^(.*) \\(DVD\\)  -  (.*) \\(BLURAY\\)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = two.match(text);
    if (match.hasMatch()) {
        discs.dvd_borrower = match.captured(1);
        discs.bluray_borrower = match.captured(2);
        return discs;
    }
    discs.dvd_borrower = discs.bluray_borrower = text;
    return discs;
}

import_plan import_plan::make(const read_list &list, const catalogue_keys &catalogue, const QString &default_type,
                              bool take_loans)
{
    import_plan plan;
    plan.problems = list.problems;
    plan.notes = list.notes;
    plan.too_long = list.too_long;
    plan.new_titles.reserve(list.lines.size());
    // Stays empty for a list with `own_export` set: the test below stops before `add_new`, and
    // equal lines each come in.
    catalogue_keys listed;
    listed.reserve(list.lines.size());
    for (const list_line &line : list.lines) {
        // Counted before any line is skipped, so the number does not depend on `default_type` or
        // `take_loans`.
        if (line.type.isEmpty())
            ++plan.untyped;
        const QString type = line.type.isEmpty() ? default_type : line.type;
        if (catalogue.contains(line.title, type)) {
            plan.already_there.append(line.line);
            continue;
        }
        // The first line of a title and disc type stands for it, even when
        // it cannot be taken; the lines after it repeat it.
        if (!list.own_export && !listed.add_new(line.title, type)) {
            plan.repeated.append(line.line);
            continue;
        }
        planned_title title;
        title.line = line.line;
        title.title = line.title;
        title.type = type;
        // Without loans the names are not looked at, so a line refused for a long name comes in as
        // not lent.
        if (line.lent && take_loans) {
            const lent_discs discs = split_borrowers(type, line.borrower_text);
            // Names as the lending dialog takes them: at most 20 characters
            // typed, stored trimmed with a capital first letter.
            const QString *too_long = nullptr;
            for (const QString *name : {&discs.dvd_borrower, &discs.bluray_borrower}) {
                if (name->trimmed().size() > borrower_limit)
                    too_long = name;
            }
            // The whole title is refused, not just its loan. A trimmed name of 20 characters
            // passes, one of 21 does not; if both are too long, the Blu-ray borrower is reported.
            if (too_long) {
                plan.problems.append({line.line,
                                      tr("the borrower name \"%1\" is longer than %2 characters")
                                          .arg(too_long->trimmed())
                                          .arg(borrower_limit)});
                continue;
            }
            title.lent_on = line.lent_on;
            title.dvd_lent = discs.dvd;
            title.bluray_lent = discs.bluray;
            if (discs.dvd)
                title.dvd_borrower = normalise_entry(discs.dvd_borrower, int(discs.dvd_borrower.size()), true);
            if (discs.bluray)
                title.bluray_borrower = normalise_entry(discs.bluray_borrower, int(discs.bluray_borrower.size()), true);
            // One per title, even when both discs are lent.
            ++plan.loans;
        }
        plan.new_titles.append(std::move(title));
    }
    // Problems found here were appended after those of the reader, so the lines are out of order
    // until sorted. The stable sort keeps entries for one line in the order they were found.
    const auto by_line = [](const list_problem &a, const list_problem &b) { return a.line < b.line; };
    std::stable_sort(plan.problems.begin(), plan.problems.end(), by_line);
    std::stable_sort(plan.notes.begin(), plan.notes.end(), by_line);
    return plan;
}

/*
 * Turns the rows of open loans into lists of lent discs by borrower, and those lists into the
 * texts shown or exported. read runs the query and group builds the discs, sorts them oldest first
 * and gathers them by name; overdue_only, plain_text and csv_text then work on that result without
 * the database. Due dates and lateness are not stored in a disc but worked out from the loan_terms
 * passed in, so a new period applies without another read. The functions that go over many loans
 * fix the terms first.
 */
#include "loan_overview.h"

#include "common/constants.h"
#include "common/settings_file.h"
#include "store/sql_functions.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

loan_terms loan_terms::fixed() const
{
    // The lambda holds the day by value, so the copy does not depend on the original terms. It
    // also keeps one day for the whole of a long job, even when midnight passes during it.
    loan_terms terms = *this;
    const QDate day = today();
    terms.today = [day] { return day; };
    return terms;
}

int loan_terms::stored_weeks()
{
    // A missing or unreadable setting converts to 0, which is also the value for no period. 104 is
    // kept as it is, while 105 or -1 is read as 0.
    const int weeks = settings::read_text(kino::key_loan_weeks).toInt();
    return weeks > 0 && weeks <= longest_period_weeks ? weeks : 0;
}

bool loan_terms::store_weeks(int weeks)
{
    settings_file file;
    file.set(kino::key_loan_weeks, weeks);
    return file.save().ok();
}

QDate held_disc::due_on(const loan_terms &terms) const
{
    // The user's date comes first, even where the period would give a later or earlier one, and it
    // counts with no period set. Otherwise a disc lent on 3 October with 4 weeks is due 28 days
    // later, on 31 October.
    if (due_set.isValid())
        return due_set;
    if (terms.weeks > 0 && lent_on.isValid())
        return lent_on.addDays(7 * qint64(terms.weeks));
    return QDate();
}

int held_disc::overdue_days(const loan_terms &terms) const
{
    const QDate due = due_on(terms);
    if (!due.isValid())
        return 0;
    // The due day itself is not late: due on the 10th, a disc gives 0 on the 10th and 1 on the
    // 11th. Days still to go come out negative and are raised to 0.
    return static_cast<int>(std::max<qint64>(0, due.daysTo(terms.today())));
}

QString held_disc::disc_label() const
{
    return kino::is_combo_type(type) ? disc : QString();
}

int borrower_loans::overdue_count(const loan_terms &terms) const
{
    // Called with terms already fixed, or for one borrower.
    return static_cast<int>(std::count_if(discs.cbegin(), discs.cend(),
                                          [&terms](const held_disc &disc) { return disc.overdue_days(terms) > 0; }));
}

bool loan_overview::read(sql_functions &database, QVector<borrower_loans> &borrowers)
{
    database.run_query(request::select_open_loans);
    query_result *result = database.get_query_result();
    if (!result->succeeded)
        return false;
    // Replaced only once the query has succeeded; after a failure the caller's list is as it was.
    borrowers = group(result->query);
    return true;
}

namespace {

// The day of a stored time ("2026-10-03T18:30:00"), read without the
// clock's time zones, which cost more than the rest of a row.
QDate day_of(const QString &stored)
{
    // Only the first ten characters matter, so a date with no time is read as well. An empty text
    // ends here with an invalid date.
    if (stored.size() < 10 || stored.at(4) != QLatin1Char('-') || stored.at(7) != QLatin1Char('-'))
        return QDate();
    bool year_ok = false;
    bool month_ok = false;
    bool day_ok = false;
    const QDate day(QStringView(stored).mid(0, 4).toInt(&year_ok), QStringView(stored).mid(5, 2).toInt(&month_ok),
                    QStringView(stored).mid(8, 2).toInt(&day_ok));
    // Digits that make no real day, such as 2026-02-30, already gave an invalid date in the
    // constructor.
    return year_ok && month_ok && day_ok ? day : QDate();
}

} // namespace

QVector<borrower_loans> loan_overview::group(QSqlQuery &rows)
{
    // One entry per lent disc of every title, its open loan found among the
    // rows of the title.
    QVector<held_disc> discs;
    QHash<qlonglong, int> first_of_title; // first entry of each title's discs
    while (rows.next()) {
        const qlonglong id = rows.value(0).toLongLong();
        auto found = first_of_title.constFind(id);
        if (found == first_of_title.constEnd()) {
            // A title whose flags are both off adds no disc, so this index may later belong to the
            // next title. The film_id test in the loop below stops such a title from touching
            // another's discs.
            found = first_of_title.insert(id, static_cast<int>(discs.size()));
            const QString type = rows.value(1).toString();
            const QString title = rows.value(2).toString();
            // A flag counts only when it is 1.
            if (rows.value(3).toInt() == 1)
                discs.append({id, title, type, kino::type_dvd, rows.value(5).toString(), {}, {}, {}});
            if (rows.value(4).toInt() == 1)
                discs.append({id, title, type, kino::type_bluray, rows.value(6).toString(), {}, {}, {}});
        }
        // The discs were added above, so a title with no open loan still appears, with its dates
        // unset.
        if (rows.isNull(7))
            continue;
        const QString disc = rows.value(7).toString();
        const QString borrower = rows.value(8).toString();
        for (int i = *found; i < discs.size() && discs.at(i).film_id == id; ++i) {
            held_disc &held = discs[i];
            // A loan left open by another program says nothing of the
            // borrower the title names now.
            if (held.disc != disc || held.borrower != borrower)
                continue;
            // When several open loans match one disc, the last row read stays.
            held.lent_at = rows.value(9).toString();
            held.lent_on = day_of(held.lent_at);
            held.due_set = day_of(rows.value(10).toString());
        }
    }

    // Oldest first; a disc lent before dates were kept is older than any.
    const auto older = [](const held_disc &a, const held_disc &b) {
        if (a.lent_on.isValid() != b.lent_on.isValid())
            return !a.lent_on.isValid();
        // Tells apart loans of one day, which lent_on alone cannot.
        if (a.lent_at != b.lent_at)
            return a.lent_at < b.lent_at; // ISO 8601 texts order as their times
        const int titles = a.title.compare(b.title, Qt::CaseInsensitive);
        if (titles != 0)
            return titles < 0;
        if (a.film_id != b.film_id)
            return a.film_id < b.film_id;
        // The last tie is between the two discs of one title. std::sort promises no order among
        // equals, so without this they could come either way round.
        return a.disc == kino::type_dvd && b.disc != kino::type_dvd;
    };
    std::sort(discs.begin(), discs.end(), older);

    QVector<borrower_loans> borrowers;
    QHash<QString, int> position;
    for (const held_disc &disc : std::as_const(discs)) {
        // "paul" and "Paul" share one entry, which shows the spelling found on the oldest disc.
        const QString key = disc.borrower.toCaseFolded();
        auto at = position.constFind(key);
        if (at == position.constEnd()) {
            at = position.insert(key, static_cast<int>(borrowers.size()));
            borrowers.append({disc.borrower, {}});
        }
        borrowers[*at].discs.append(disc);
    }
    // The borrowers come in the order of their oldest disc already.
    return borrowers;
}

QVector<borrower_loans> loan_overview::overdue_only(const QVector<borrower_loans> &borrowers,
                                                    const loan_terms &any_terms)
{
    const loan_terms terms = any_terms.fixed();
    QVector<borrower_loans> overdue;
    for (const borrower_loans &borrower : borrowers) {
        // Order is taken from the input: a borrower keeps the place given by their oldest disc,
        // even when that one is not late and is left out here.
        borrower_loans late {borrower.name, {}};
        for (const held_disc &disc : borrower.discs) {
            if (disc.overdue_days(terms) > 0)
                late.discs.append(disc);
        }
        if (!late.discs.isEmpty())
            overdue.append(late);
    }
    return overdue;
}

QString loan_overview::long_date(const QDate &date, const QLocale &locale)
{
    // French writes the first of the month as an ordinal: "1er décembre".
    const QString day
        = locale.language() == QLocale::French && date.day() == 1 ? QStringLiteral("1er") : QString::number(date.day());
    return day + QLatin1Char(' ') + locale.toString(date, QStringLiteral("MMMM yyyy"));
}

QString loan_overview::since_text(const held_disc &disc, const QDate &today, const QLocale &locale)
{
    if (!disc.lent_on.isValid())
        return tr("date unknown");
    const qint64 days = disc.lent_on.daysTo(today);
    const QString since = long_date(disc.lent_on, locale);
    // A date ahead of the clock (the clock was put back) reads as today.
    if (days <= 0)
        return tr("since %1, today").arg(since);
    if (days == 1)
        return tr("since %1, 1 day").arg(since);
    return tr("since %1, %2 days").arg(since).arg(days);
}

QString loan_overview::overdue_text(int days)
{
    if (days <= 0)
        return QString();
    if (days == 1)
        return tr("1 day overdue");
    if (days < 7)
        return tr("%1 days overdue").arg(days);
    // Whole weeks, rounded down: 13 days give 1 week, 14 give 2.
    const int weeks = days / 7;
    return weeks == 1 ? tr("1 week overdue") : tr("%1 weeks overdue").arg(weeks);
}

QString loan_overview::disc_count(int count)
{
    return count == 1 ? tr("1 disc") : tr("%1 discs").arg(count);
}

QString loan_overview::plain_text(const QVector<borrower_loans> &borrowers, const loan_terms &any_terms,
                                  const QLocale &locale)
{
    // Fixed before today is read, so the age of a loan and its lateness count from the same day.
    const loan_terms terms = any_terms.fixed();
    const QDate today = terms.today();
    QString text;
    for (const borrower_loans &borrower : borrowers) {
        // Each line already ends its own, so this adds the blank line between two borrowers.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text
            += tr("%1: %2").arg(borrower.name, disc_count(static_cast<int>(borrower.discs.size()))) + QLatin1Char('\n');
        for (const held_disc &disc : borrower.discs) {
            // Both values go in through one arg call: with two in a row, a title containing "%2"
            // would have the disc put inside it.
            QString line = disc.disc_label().isEmpty() ? disc.title
                                                       : QStringLiteral("%1 (%2)").arg(disc.title, disc.disc_label());
            line = tr("%1: %2").arg(line, since_text(disc, today, locale));
            const QDate due = disc.due_on(terms);
            if (due.isValid())
                line += tr(", due %1").arg(long_date(due, locale));
            const QString late = overdue_text(disc.overdue_days(terms));
            if (!late.isEmpty())
                line += QStringLiteral(", ") + late;
            text += QStringLiteral("  ") + line + QLatin1Char('\n');
        }
    }
    return text;
}

namespace {

QString csv_field(const QString &value)
{
    // A field is quoted only when it has to be, with its inner quotes doubled: 6" disc becomes
    // "6"" disc".
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

QString loan_overview::csv_text(const QVector<borrower_loans> &borrowers, const loan_terms &any_terms)
{
    const loan_terms terms = any_terms.fixed();
    const QDate today = terms.today();
    // Same order as the fields below; the two change together. The names are translated and may
    // contain a comma, hence csv_field for them too.
    QStringList header {tr("Borrower"), tr("Title"),  tr("Disc"),        tr("Lent on"),
                        tr("Days"),     tr("Due on"), tr("Days overdue")};
    for (QString &name : header)
        name = csv_field(name);
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const borrower_loans &borrower : borrowers) {
        for (const held_disc &disc : borrower.discs) {
            const QDate due = disc.due_on(terms);
            const int late = disc.overdue_days(terms);
            // An empty cell means unknown or none, and 0 is a real count: a disc due today has 0
            // days overdue, one without a due date has nothing there.
            const QStringList fields {
                csv_field(borrower.name),
                csv_field(disc.title),
                disc.disc,
                disc.lent_on.isValid() ? disc.lent_on.toString(Qt::ISODate) : QString(),
                disc.lent_on.isValid() ? QString::number(std::max<qint64>(0, disc.lent_on.daysTo(today))) : QString(),
                due.isValid() ? due.toString(Qt::ISODate) : QString(),
                due.isValid() ? QString::number(late) : QString(),
            };
            text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
    }
    return text;
}

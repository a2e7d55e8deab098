#include "loan_tooltip.h"

#include "common/constants.h"
#include "common/interface_language.h"
#include "lending/core/loan_overview.h"
#include "store/loan_log.h"
#include "store/sql_functions.h"
#include "titles/core/title_model.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <memory>

namespace {

// The entries a tooltip names before it says how many more there are.
constexpr int named_at_most = 5;

// One stored row of a title, with its open loans.
struct lent_discs : loan_log::film_discs
{
    lent_discs() = default;
    explicit lent_discs(const loan_log::film_discs &discs)
        : loan_log::film_discs(discs)
    { }

    QString type;
    bool is_title = true; // stored as the title described, not another of its borrowers' titles
    QDateTime dvd_since; // invalid while unknown
    QDateTime bluray_since;
    QDate dvd_due; // set by the user
    QDate bluray_due;
};

// The rows of a read of open loans (see loan_log::select_title_loans), one
// entry per stored row; with `marked`, the title and whether it is the
// title described come in columns 9 and 10.
QVector<lent_discs> read_lent_rows(QSqlQuery &query, bool marked)
{
    QVector<lent_discs> rows;
    QHash<qlonglong, int> position;
    while (query.next()) {
        const qlonglong id = query.value(0).toLongLong();
        auto found = position.constFind(id);
        if (found == position.constEnd()) {
            lent_discs row(loan_log::film_discs::of_row(query));
            row.type = query.value(1).toString();
            if (marked)
                row.is_title = query.value(10).toInt() == 1;
            found = position.insert(id, static_cast<int>(rows.size()));
            rows.append(row);
        }
        lent_discs &row = rows[*found];
        // A loan counts only for the borrower the title names now: a loan
        // left open by another program says nothing of the current one.
        const QString disc = query.value(6).toString();
        const QString borrower = query.value(7).toString();
        const QDateTime since = QDateTime::fromString(query.value(8).toString(), Qt::ISODate);
        const QDate due = QDate::fromString(query.value(11).toString(), Qt::ISODate);
        if (disc == kino::type_dvd && borrower == row.dvd_borrower) {
            row.dvd_since = since;
            row.dvd_due = due;
        } else if (disc == kino::type_bluray && borrower == row.bluray_borrower) {
            row.bluray_since = since;
            row.bluray_due = due;
        }
    }
    return rows;
}

// Two stored rows may share a title: the last of the listed type is
// described, as the actions on a title act on its last row; -1 when the
// title is not stored.
template<typename Row> int chosen_row(const QVector<Row> &rows, const QString &type)
{
    int chosen = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).is_title)
            continue;
        if (chosen < 0 || rows.at(i).type == type || rows.at(chosen).type != type)
            chosen = i;
    }
    return chosen;
}

// One loan of a title's history; the two discs of a combo lent together
// make one.
struct past_loan
{
    QString borrower;
    QString lent_on; // as stored
    QString returned_on; // empty while out
    QStringList discs;
    QString due_on; // set by the user, as stored
};

struct history_row
{
    qlonglong id = 0;
    QString type;
    bool is_title = true;
    QVector<past_loan> loans; // newest first
};

QVector<history_row> read_history_rows(QSqlQuery &query)
{
    QVector<history_row> rows;
    while (query.next()) {
        const qlonglong id = query.value(0).toLongLong();
        if (rows.isEmpty() || rows.last().id != id) // the rows come by Id
            rows.append({id, query.value(1).toString(), true, {}});
        if (query.isNull(2))
            continue; // a title never lent since loans are kept
        const past_loan loan {query.value(3).toString(),
                              query.value(4).toString(),
                              query.value(5).toString(),
                              {query.value(2).toString()},
                              query.value(6).toString()};
        QVector<past_loan> &loans = rows.last().loans;
        const auto same = std::find_if(loans.begin(), loans.end(), [&loan](const past_loan &known) {
            return known.borrower == loan.borrower && known.lent_on == loan.lent_on
                && known.returned_on == loan.returned_on;
        });
        if (same == loans.end())
            loans.append(loan);
        else if (!same->discs.contains(loan.discs.first()))
            same->discs.append(loan.discs.first());
    }
    return rows;
}

} // namespace

loan_tooltip::loan_tooltip(sql_functions *database, const QString &language, std::shared_ptr<const loan_terms> terms)
    : m_database(database)
    , m_locale(interface_language::locale_of(language))
    , m_terms(std::move(terms))
{ }

std::function<QString(int, const QString &, const QString &)>
loan_tooltip::describer(sql_functions *database, const QString &language, std::shared_ptr<const loan_terms> terms)
{
    auto tooltip = std::make_shared<const loan_tooltip>(database, language, std::move(terms));
    return [tooltip](int column, const QString &title, const QString &type) {
        return tooltip->describe(column, title, type);
    };
}

QString loan_tooltip::long_date(const QDate &date, const QLocale &locale)
{
    return loan_overview::long_date(date, locale);
}

QString loan_tooltip::loan_line(const QString &borrower, const QDateTime &lent_on, const QDate &today,
                                const QLocale &locale)
{
    if (!lent_on.isValid())
        return tr("Lent to %1 (date unknown)").arg(borrower);
    const qint64 days = lent_on.date().daysTo(today);
    // A date ahead of the clock (the clock was put back) reads as today.
    const QString age = days <= 0 ? tr("today") : days == 1 ? tr("1 day ago") : tr("%1 days ago").arg(days);
    return tr("Lent to %1 on %2 (%3)").arg(borrower, long_date(lent_on.date(), locale), age);
}

QString loan_tooltip::describe(int column, const QString &title, const QString &type) const
{
    switch (column) {
    case title_model::title_column:
        return describe_history(title, type);
    case title_model::lent_column:
        return describe_loans(title, type, false);
    case title_model::borrower_column:
        return describe_loans(title, type, true);
    default:
        return QString();
    }
}

QString loan_tooltip::day_text(const QDate &date) const
{
    return long_date(date, m_locale).section(QLatin1Char(' '), 0, 0);
}

QString loan_tooltip::period(const QDate &lent_on, const QDate &returned_on, bool open) const
{
    if (open)
        return tr("since %1").arg(long_date(lent_on, m_locale));
    if (lent_on == returned_on)
        return tr("on %1").arg(long_date(lent_on, m_locale));
    // The month and the year are said once when both dates share them.
    QString start = long_date(lent_on, m_locale);
    if (lent_on.year() == returned_on.year())
        start = lent_on.month() == returned_on.month()
            ? day_text(lent_on)
            : day_text(lent_on) + QLatin1Char(' ') + m_locale.toString(lent_on, QStringLiteral("MMMM"));
    return tr("from %1 to %2").arg(start, long_date(returned_on, m_locale));
}

namespace {

// The entries, the first few named, then how many more there are.
QString named_list(const QStringList &entries, const std::function<QString(int)> &more)
{
    QStringList named = entries.mid(0, named_at_most);
    if (entries.size() > named_at_most)
        named.append(more(static_cast<int>(entries.size()) - named_at_most));
    return named.join(QStringLiteral(", "));
}

} // namespace

QString loan_tooltip::describe_history(const QString &title, const QString &type) const
{
    m_database->run_query(request::select_title_history, title);
    if (!m_database->get_query_result()->succeeded)
        return QString(); // no loans kept in this file yet
    const QVector<history_row> rows = read_history_rows(m_database->get_query_result()->query);
    if (!m_database->rows_read_whole())
        return QString(); // a part of the loans is no history of them
    const int chosen = chosen_row(rows, type);
    if (chosen < 0 || rows.at(chosen).loans.isEmpty())
        return QString();

    const history_row &row = rows.at(chosen);
    const bool combo = kino::is_combo_type(row.type);
    QStringList entries;
    for (const past_loan &loan : row.loans) {
        // The disc of a combo is named when it went alone.
        const QString who = combo && loan.discs.size() == 1
            ? QStringLiteral("%1 (%2)").arg(loan.borrower, loan.discs.first())
            : loan.borrower;
        const QDate lent_on = QDateTime::fromString(loan.lent_on, Qt::ISODate).date();
        const QDate returned_on = QDateTime::fromString(loan.returned_on, Qt::ISODate).date();
        QString entry = lent_on.isValid()
            ? tr("to %1 %2").arg(who, period(lent_on, returned_on, !returned_on.isValid()))
            : tr("to %1").arg(who);
        // A loan still open says how late it is, with a loan period set.
        if (m_terms->weeks > 0 && loan.returned_on.isEmpty()) {
            held_disc held;
            held.lent_on = lent_on;
            held.due_set = QDate::fromString(loan.due_on, Qt::ISODate);
            const QString late = loan_overview::overdue_text(held.overdue_days(*m_terms));
            if (!late.isEmpty())
                entry = tr("%1 — %2").arg(entry, late);
        }
        entries.append(entry);
    }
    const int count = static_cast<int>(entries.size());
    const QString list
        = named_list(entries, [](int more) { return more == 1 ? tr("and 1 more") : tr("and %1 more").arg(more); });
    return count == 1 ? tr("Lent 1 time: %1").arg(list) : tr("Lent %1 times: %2").arg(count).arg(list);
}

QString loan_tooltip::describe_loans(const QString &title, const QString &type, bool with_others) const
{
    m_database->run_query(with_others ? request::select_borrower_loans : request::select_title_loans, title);
    const QVector<lent_discs> rows = read_lent_rows(m_database->get_query_result()->query, with_others);
    if (!m_database->rows_read_whole())
        return QString();
    const int chosen_at = chosen_row(rows, type);
    if (chosen_at < 0)
        return QString();
    const lent_discs &chosen = rows.at(chosen_at);

    const QDate today = m_terms->today();
    const bool combo = kino::is_combo_type(chosen.type);
    QStringList lines;
    const auto add
        = [&](bool lent, const QString &disc, const QString &borrower, const QDateTime &since, const QDate &due) {
              if (!lent)
                  return;
              QString line = loan_line(borrower, since, today, m_locale);
              // Without a loan period nothing is said of due dates here.
              if (m_terms->weeks > 0) {
                  held_disc held;
                  held.lent_on = since.date();
                  held.due_set = due;
                  const QString late = loan_overview::overdue_text(held.overdue_days(*m_terms));
                  if (!late.isEmpty())
                      line = tr("%1 — %2").arg(line, late);
              }
              // The discs of a combo are named, as they may be with two people.
              lines.append(combo ? tr("%1: %2").arg(disc, line) : line);
          };
    add(chosen.dvd_lent, kino::type_dvd, chosen.dvd_borrower, chosen.dvd_since, chosen.dvd_due);
    add(chosen.bluray_lent, kino::type_bluray, chosen.bluray_borrower, chosen.bluray_since, chosen.bluray_due);
    if (!with_others)
        return lines.join(QLatin1Char('\n'));

    QStringList borrowers;
    if (chosen.dvd_lent)
        borrowers.append(chosen.dvd_borrower);
    if (chosen.bluray_lent && !borrowers.contains(chosen.bluray_borrower))
        borrowers.append(chosen.bluray_borrower);
    for (const QString &borrower : std::as_const(borrowers)) {
        struct held
        {
            QString text;
            QDateTime since;
        };
        QVector<held> others;
        for (const lent_discs &row : rows) {
            const bool dvd = row.dvd_lent && row.dvd_borrower == borrower;
            const bool bluray = row.bluray_lent && row.bluray_borrower == borrower;
            if (row.id == chosen.id || (!dvd && !bluray))
                continue;
            const QString disc = dvd && bluray ? row.type : dvd ? kino::type_dvd : kino::type_bluray;
            const QDateTime since = dvd
                    && (!bluray || !row.bluray_since.isValid()
                        || (row.dvd_since.isValid() && row.dvd_since < row.bluray_since))
                ? row.dvd_since
                : row.bluray_since;
            const QString name = row.is_title ? title : row.title;
            others.append({since.isValid() ? tr("%1 (%2, since %3)").arg(name, disc, long_date(since.date(), m_locale))
                                           : QStringLiteral("%1 (%2)").arg(name, disc),
                           since});
        }
        if (others.isEmpty())
            continue;
        // The newest first; those without a date last.
        std::stable_sort(others.begin(), others.end(), [](const held &a, const held &b) {
            if (a.since.isValid() != b.since.isValid())
                return a.since.isValid();
            return a.since > b.since;
        });
        QStringList texts;
        for (const held &other : std::as_const(others))
            texts.append(other.text);
        lines.append(tr("%1 also has: %2").arg(borrower, named_list(texts, [](int more) {
                                                   return more == 1 ? tr("and 1 more") : tr("and %1 more").arg(more);
                                               })));
    }
    return lines.join(QLatin1Char('\n'));
}

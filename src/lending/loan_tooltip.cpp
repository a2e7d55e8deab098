#include "loan_tooltip.h"

#include "app/constants.h"
#include "store/sql_functions.h"

#include <QStringList>
#include <QVariant>

#include <memory>

namespace {

// One stored row of the title, with its open loans.
struct lent_discs
{
    qlonglong id = 0;
    QString type;
    bool dvd_lent = false;
    bool bluray_lent = false;
    QString dvd_borrower;
    QString bluray_borrower;
    QDateTime dvd_since; // invalid while unknown
    QDateTime bluray_since;
};

} // namespace

loan_tooltip::loan_tooltip(sql_functions *database, const QString &language)
    : m_database(database)
    , m_locale(language == kino::lang_fr ? QLocale(QLocale::French, QLocale::France)
                                         : QLocale(QLocale::English, QLocale::UnitedKingdom))
{ }

std::function<QString(const QString &, const QString &)> loan_tooltip::describer(sql_functions *database,
                                                                                 const QString &language)
{
    auto tooltip = std::make_shared<const loan_tooltip>(database, language);
    return [tooltip](const QString &title, const QString &type) { return tooltip->describe(title, type); };
}

QString loan_tooltip::loan_line(const QString &borrower, const QDateTime &lent_on, const QDate &today,
                                const QLocale &locale)
{
    if (!lent_on.isValid())
        return tr("Lent to %1 (date unknown)").arg(borrower);
    const qint64 days = lent_on.date().daysTo(today);
    // A date ahead of the clock (the clock was put back) reads as today.
    const QString age = days <= 0 ? tr("today") : days == 1 ? tr("1 day ago") : tr("%1 days ago").arg(days);
    // French writes the first of the month "1er".
    const bool ordinal_first = locale.language() == QLocale::French && lent_on.date().day() == 1;
    const QString date_format = ordinal_first ? QStringLiteral("d'er' MMMM yyyy") : QStringLiteral("d MMMM yyyy");
    return tr("Lent to %1 on %2 (%3)").arg(borrower, locale.toString(lent_on.date(), date_format), age);
}

QString loan_tooltip::describe(const QString &title, const QString &type) const
{
    m_database->run_query(request::select_title_loans, title);
    QSqlQuery &query = m_database->get_query_result()->query;
    // Two stored rows may share a title: the last of the listed type is
    // described, as the actions on a title act on its last row.
    lent_discs chosen;
    bool found = false;
    while (query.next()) {
        const qlonglong id = query.value(0).toLongLong();
        const QString stored_type = query.value(1).toString();
        if (!found || id != chosen.id) {
            if (found && chosen.type == type && stored_type != type)
                continue;
            chosen = lent_discs();
            chosen.id = id;
            chosen.type = stored_type;
            chosen.dvd_lent = query.value(2).toInt() == 1;
            chosen.bluray_lent = query.value(3).toInt() == 1;
            chosen.dvd_borrower = query.value(4).toString();
            chosen.bluray_borrower = query.value(5).toString();
            found = true;
        }
        // A loan counts only for the borrower the title names now: a loan
        // left open by another program says nothing of the current one.
        const QString disc = query.value(6).toString();
        const QString borrower = query.value(7).toString();
        const QDateTime since = QDateTime::fromString(query.value(8).toString(), Qt::ISODate);
        if (disc == kino::type_dvd && borrower == chosen.dvd_borrower)
            chosen.dvd_since = since;
        else if (disc == kino::type_bluray && borrower == chosen.bluray_borrower)
            chosen.bluray_since = since;
    }
    if (!found)
        return QString();

    const QDate today = QDate::currentDate();
    const bool combo = kino::is_combo_type(chosen.type);
    QStringList lines;
    const auto add = [&](bool lent, const QString &disc, const QString &borrower, const QDateTime &since) {
        if (!lent)
            return;
        const QString line = loan_line(borrower, since, today, m_locale);
        // The discs of a combo are named, as they may be with two people.
        lines.append(combo ? tr("%1: %2").arg(disc, line) : line);
    };
    add(chosen.dvd_lent, kino::type_dvd, chosen.dvd_borrower, chosen.dvd_since);
    add(chosen.bluray_lent, kino::type_bluray, chosen.bluray_borrower, chosen.bluray_since);
    return lines.join(QLatin1Char('\n'));
}

/*
 * Sorts titles into groups twice over, once as SQL text and once in C++. condition() holds the
 * test for one group, and expression() joins the four tests into a single number. of() works out
 * the same number from values already read, so a change to one side has to be made on the other.
 */
#include "title_groups.h"

#include "common/constants.h"

#include <QVariant>

namespace {

QString quoted(const QString &type)
{
    return QLatin1Char('\'') + type + QLatin1Char('\'');
}

// A lent flag as the conditions read it: `dvd_lent = 1` holds for the
// numbers 1 and 1.0 only, not for a text or NULL.
bool is_one(const QVariant &value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong() == 1;
    case QMetaType::Double:
        return value.toDouble() == 1.0;
    default:
        return false;
    }
}

} // namespace

namespace title_group {

QString condition(unsigned char group)
{
    switch (group) {
    case dvd:
        return QStringLiteral("(type = %1)").arg(quoted(kino::type_dvd));
    case bluray:
        return QStringLiteral("(type = %1)").arg(quoted(kino::type_bluray));
    case combo:
        return QStringLiteral("(type IN (%1,%2))").arg(quoted(kino::type_combo), quoted(kino::type_combo_digital));
    case lent:
        return QStringLiteral("(dvd_lent = 1 OR bluray_lent = 1)");
    default:
        // False for every row; a mix of bits such as dvd | lent (9) ends here too.
        return QStringLiteral("(0)");
    }
}

QString expression()
{
    // The type tests share one CASE, so at most one of them counts. The lent bit overlaps none of
    // them, so adding works like OR: a lent Blu-ray gives 2 + 8 = 10.
    return QStringLiteral("(CASE WHEN %1 THEN %2 WHEN %3 THEN %4 WHEN %5 THEN %6 ELSE 0 END)"
                          "+(CASE WHEN %7 THEN %8 ELSE 0 END)")
        .arg(condition(dvd), QString::number(dvd), condition(bluray), QString::number(bluray), condition(combo),
             QString::number(combo), condition(lent), QString::number(lent));
}

unsigned char of(const QString &type, const QVariant &dvd_lent, const QVariant &bluray_lent)
{
    unsigned char groups = 0;
    if (type == kino::type_dvd)
        groups |= dvd;
    else if (type == kino::type_bluray)
        groups |= bluray;
    else if (kino::is_combo_type(type))
        groups |= combo;
    // One lent disc is enough, and both lent still add 8 only once.
    if (is_one(dvd_lent) || is_one(bluray_lent))
        groups |= lent;
    return groups;
}

} // namespace title_group

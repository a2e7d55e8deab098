#pragma once

#include <QString>

class QVariant;

// The groups of the statistics line and the display modes a title counts
// in: its type of disc, and whether a disc of it is lent. The requests of
// the list and of the statistics, the reading of the list's order and the
// list's patching all say it through here.
namespace title_group {

enum : unsigned char { dvd = 1, bluray = 2, combo = 4, lent = 8 };

// The condition on the columns of films under which a title is in `group`
// (one of the bits), in parentheses.
QString condition(unsigned char group);

// The groups a title counts in, as an SQL expression over the columns of
// films: the sum of its bits.
QString expression();

// The groups of a title read with these columns of films, as expression()
// gives them.
unsigned char of(const QString &type, const QVariant &dvd_lent, const QVariant &bluray_lent);

} // namespace title_group

#include "dump_lines.h"

#include "store/title_keys.h"

#include <QStringList>

namespace {

QString quoted(const QString &piece)
{
    QString doubled = piece;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString text_at(const QVariantList &row, int position)
{
    return position < row.size() ? row.at(position).toString() : QString();
}

// The old Id as a number; an Id that is not one lets SQLite assign a new
// one rather than lose the row.
QString id_value(const QString &id)
{
    bool ok = false;
    const qlonglong number = id.trimmed().toLongLong(&ok);
    return ok ? QString::number(number) : QStringLiteral("NULL");
}

} // namespace

namespace dump_lines {

QString text_literal(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return quoted(text); // the usual case, without splitting
    QStringList pieces;
    QString current;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            pieces << quoted(current) << QStringLiteral("char(%1)").arg(c.unicode());
            current.clear();
        } else {
            current += c;
        }
    }
    pieces << quoted(current);
    return pieces.join(QStringLiteral("||"));
}

QString integer_value(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (ok)
        return QString::number(number);
    const double real = text.toDouble(&ok);
    return ok ? QString::number(static_cast<qlonglong>(real)) : QStringLiteral("0");
}

QString films_line(const QVariantList &old_row)
{
    const QString title = text_at(old_row, 2);
    const QStringList values {
        id_value(text_at(old_row, 0)),      text_literal(text_at(old_row, 1)),  text_literal(title),
        integer_value(text_at(old_row, 3)), integer_value(text_at(old_row, 4)), text_literal(text_at(old_row, 5)),
        text_literal(text_at(old_row, 6)),  integer_value(text_at(old_row, 7)), text_literal(make_sort_title(title))};
    return QStringLiteral("INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,"
                          "sort_title) VALUES (%1);")
        .arg(values.join(QLatin1Char(',')));
}

QString names_line(const QString &name)
{
    return QStringLiteral("INSERT INTO borrowers (names) VALUES (%1);").arg(text_literal(name));
}

} // namespace dump_lines

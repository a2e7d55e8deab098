#include "csv_file.h"

#include "app/constants.h"

namespace {

const QChar separator = QLatin1Char(';');

QString borrower_text(const export_row &row)
{
    const QString dash = QStringLiteral(" - ");
    switch (choose_borrower(row)) {
    case borrower_cell::dvd:
        return row.dvd_lent_to;
    case borrower_cell::bluray:
        return row.bluray_lent_to;
    case borrower_cell::combo_dvd:
        return row.dvd_lent_to + dash + kino::type_dvd;
    case borrower_cell::combo_bluray:
        return row.bluray_lent_to + dash + kino::type_bluray;
    case borrower_cell::combo_same:
        return row.dvd_lent_to + dash + kino::type_combo;
    case borrower_cell::combo_two:
        return row.dvd_lent_to + QStringLiteral(" (") + kino::type_dvd + QStringLiteral(")  -  ") + row.bluray_lent_to
            + QStringLiteral(" (") + kino::type_bluray + QStringLiteral(")");
    case borrower_cell::none:
        break;
    }
    return QString();
}

QString header_line(const export_labels &labels)
{
    QString line;
    for (const QString &label : {labels.type, labels.title, labels.lent, labels.borrower})
        line += csv_field(label) + separator;
    return line;
}

QString title_line(const export_labels &labels, const export_row &row)
{
    QString line = csv_field(row.type) + separator + csv_field(row.title) + separator;
    if (is_lent(row))
        line += csv_field(labels.yes) + separator + csv_field(borrower_text(row));
    else
        line += QStringLiteral(";;");
    return line;
}

} // namespace

QString csv_field(const QString &text)
{
    const bool needs_quotes = text.contains(separator) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needs_quotes)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString csv_file(const export_labels &labels, const QVector<export_row> &rows)
{
    QString text = header_line(labels) + QLatin1Char('\n');
    for (const export_row &row : rows)
        text += title_line(labels, row) + QLatin1Char('\n');
    return text;
}

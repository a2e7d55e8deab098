#include "html_page.h"

#include "app/constants.h"

#include <QStringList>

namespace {

QString cell(const QString &content)
{
    return QStringLiteral("<td>") + content + QStringLiteral("</td>");
}

QString escaped(const QString &stored)
{
    return stored.toHtmlEscaped(); // & < > and "
}

QStringList head_lines()
{
    return {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        kino::html_meta,
        QString(),
        QStringLiteral("  <style type=\"text/css\">"),
        QStringLiteral("  table {"),
        QStringLiteral("    border-collapse:collapse;"),
        QStringLiteral("    width:80%;"),
        QStringLiteral("  }"),
        QStringLiteral("  th, td {"),
        QStringLiteral("    border:1px solid black;"),
        QStringLiteral("  }"),
        QStringLiteral("  td {"),
        QStringLiteral("    text-align:left;"),
        QStringLiteral("    font-size: small;"),
        QStringLiteral("  }"),
        QStringLiteral("  caption {"),
        QStringLiteral("    font-weight:bold;"),
        QStringLiteral("  }"),
        QStringLiteral("  p:first-letter {"),
        QStringLiteral("    padding-left: 20px;"),
        QStringLiteral("  }"),
        QStringLiteral("  </style>"),
        QStringLiteral("</head>"),
        QString(),
    };
}

QString statistics_cell(const QString &name, const QString &separator, const QString &count)
{
    return QStringLiteral("   <td> ") + name + separator + count + QStringLiteral("</td>");
}

QStringList statistics_lines(const export_labels &labels, const export_counts &counts)
{
    // The blanks before the colons differ from cell to cell; the page has
    // always had them so.
    return {
        labels.statistics,
        QStringLiteral("<p>"),
        QStringLiteral("<table><tr>"),
        statistics_cell(labels.titles, QStringLiteral("  : "), counts.total),
        statistics_cell(kino::type_dvd, QStringLiteral("     : "), counts.dvd),
        statistics_cell(kino::type_bluray, QStringLiteral("  : "), counts.bluray),
        statistics_cell(kino::type_combo, QStringLiteral("  : "), counts.combo),
        statistics_cell(labels.lent, QStringLiteral(" : "), counts.lent),
        QStringLiteral("</tr></table>"),
        QStringLiteral("<br>"),
        QStringLiteral("<br>"),
    };
}

QStringList title_table_head(const export_labels &labels)
{
    return {
        QStringLiteral("<table>"),
        QStringLiteral("<caption>") + labels.product.toUpper() + QStringLiteral("</caption>"),
        QStringLiteral("  <tr>"),
        QStringLiteral("  <th width=08%>") + labels.type.toUpper() + QStringLiteral("</th>")
            + QStringLiteral("  <th width=72%>") + labels.title.toUpper() + QStringLiteral("</th>")
            + QStringLiteral("  <th width=05%>") + labels.lent.toUpper() + QStringLiteral("</th>")
            + QStringLiteral("  <th width=15%>") + labels.borrower.toUpper() + QStringLiteral("</th>"),
        QStringLiteral("  </tr>"),
    };
}

QString borrower_text(const export_row &row)
{
    const QString dvd = escaped(row.dvd_lent_to);
    const QString bluray = escaped(row.bluray_lent_to);
    const QString dash = QStringLiteral(" - ");
    switch (choose_borrower(row)) {
    case borrower_cell::dvd:
        return cell(dvd);
    case borrower_cell::bluray:
        return cell(bluray);
    case borrower_cell::combo_dvd:
        return cell(dvd + dash + kino::type_dvd);
    case borrower_cell::combo_bluray:
        return cell(bluray + dash + kino::type_bluray);
    case borrower_cell::combo_same:
        return cell(dvd + dash + kino::type_combo);
    case borrower_cell::combo_two:
        return cell(dvd + dash + kino::type_dvd + QStringLiteral("<br>") + bluray + dash + kino::type_bluray);
    case borrower_cell::none:
        break;
    }
    return QString();
}

QString lent_cells(const export_labels &labels, const export_row &row)
{
    if (!is_lent(row))
        return cell(QString()) + cell(QString());
    return cell(labels.yes) + borrower_text(row);
}

QStringList title_lines(const export_labels &labels, const export_row &row)
{
    return {
        QString(),
        QStringLiteral("<tr>"),
        cell(escaped(row.type)) + cell(escaped(row.title)) + lent_cells(labels, row),
        QStringLiteral("</tr>"),
    };
}

} // namespace

QString html_page(const export_labels &labels, const export_counts &counts, const QVector<export_row> &rows)
{
    QStringList lines = head_lines();
    lines += statistics_lines(labels, counts);
    lines += title_table_head(labels);
    for (const export_row &row : rows)
        lines += title_lines(labels, row);
    lines << QStringLiteral("</table>") << QStringLiteral("</html>");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

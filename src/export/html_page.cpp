/*
 * Writes a web page of a title collection, line by line, into a utf8_output: a fixed head with
 * styles, a small table of statistics, then one table row per title. Calls must come in the order
 * write_head, write_title for each row, write_end, because the head leaves the table of titles
 * open and only the end closes it. Nothing here checks that order. Stored titles, types and
 * borrower names pass through append_escaped, while labels, counts and the program's own constants
 * go out as they are.
 */
#include "html_page.h"

#include "common/constants.h"
#include "export/utf8_output.h"

namespace {

// A null entry holds a place and does not end the list: write_head goes through the whole array
// and puts kino::html_meta there, so a second null would write that line twice.
const char *const head_lines[] = {
    "<html>",
    "<head>",
    nullptr, // the meta line of the constants
    "",
    "  <style type=\"text/css\">",
    "  table {",
    "    border-collapse:collapse;",
    "    width:80%;",
    "  }",
    "  th, td {",
    "    border:1px solid black;",
    "  }",
    "  td {",
    "    text-align:left;",
    "    font-size: small;",
    "  }",
    "  caption {",
    "    font-weight:bold;",
    "  }",
    "  p:first-letter {",
    "    padding-left: 20px;",
    "  }",
    "  </style>",
    "</head>",
    "",
};

// Each byte is taken as one Latin-1 character, so UTF-8 text beyond ASCII would come out garbled
// here.
void write_line(utf8_output &out, const char *ascii)
{
    out.append(QLatin1String(ascii));
    out.end_line();
}

// Like QString::toHtmlEscaped (& < > and "), without a copy of every text.
void append_escaped(utf8_output &out, QStringView stored)
{
    // Start of the run not yet written. For A&B< the loop writes A and &amp; and moves this to 2,
    // then writes B and &lt; and moves it to 4, which leaves an empty tail.
    qsizetype plain_from = 0;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char16_t c = stored[i].unicode();
        const char *entity = c == u'<' ? "&lt;"
            : c == u'>'                ? "&gt;"
            : c == u'&'                ? "&amp;"
            : c == u'"'                ? "&quot;"
                                       : nullptr;
        if (!entity)
            continue;
        out.append(stored.mid(plain_from, i - plain_from));
        out.append(QLatin1String(entity));
        plain_from = i + 1;
    }
    // Without this the text after the last entity would be lost; a text with nothing to escape
    // goes out here whole.
    out.append(stored.mid(plain_from));
}

// The separator brings its own blanks and colon: the name Titles, the separator "  : " and the
// count 12 give "   <td> Titles  : 12</td>".
void write_statistics_cell(utf8_output &out, QStringView name, const char *separator, QStringView count)
{
    out.append(QLatin1String("   <td> "));
    out.append(name);
    out.append(QLatin1String(separator));
    out.append(count);
    out.append(QLatin1String("</td>"));
    out.end_line();
}

} // namespace

html_page_writer::html_page_writer(utf8_output &out, const export_labels &labels)
    : m_out(out)
    , m_labels(labels)
{ }

void html_page_writer::write_head(const export_counts &counts)
{
    for (const char *line : head_lines) {
        if (line) {
            write_line(m_out, line);
        } else {
            m_out.append(kino::html_meta);
            m_out.end_line();
        }
    }

    m_out.append(m_labels.statistics);
    m_out.end_line();
    write_line(m_out, "<p>");
    write_line(m_out, "<table><tr>");
    // The blanks before the colons differ from cell to cell; the page has
    // always had them so.
    write_statistics_cell(m_out, m_labels.titles, "  : ", counts.total);
    write_statistics_cell(m_out, kino::type_dvd, "     : ", counts.dvd);
    write_statistics_cell(m_out, kino::type_bluray, "  : ", counts.bluray);
    write_statistics_cell(m_out, kino::type_combo, "  : ", counts.combo);
    write_statistics_cell(m_out, m_labels.lent, " : ", counts.lent);
    write_line(m_out, "</tr></table>");
    write_line(m_out, "<br>");
    write_line(m_out, "<br>");

    // This table stays open for the rows. Its four headings set the columns that write_title has
    // to fill, in the same order: type, title, lent, borrower.
    write_line(m_out, "<table>");
    m_out.append(QLatin1String("<caption>"));
    m_out.append(m_labels.product.toUpper());
    m_out.append(QLatin1String("</caption>"));
    m_out.end_line();
    write_line(m_out, "  <tr>");
    m_out.append(QLatin1String("  <th width=08%>"));
    m_out.append(m_labels.type.toUpper());
    m_out.append(QLatin1String("</th>  <th width=72%>"));
    m_out.append(m_labels.title.toUpper());
    m_out.append(QLatin1String("</th>  <th width=05%>"));
    m_out.append(m_labels.lent.toUpper());
    m_out.append(QLatin1String("</th>  <th width=15%>"));
    m_out.append(m_labels.borrower.toUpper());
    m_out.append(QLatin1String("</th>"));
    m_out.end_line();
    write_line(m_out, "  </tr>");
}

void html_page_writer::write_title(const export_row &row)
{
    // The text before has already ended its line, so this puts an empty line ahead of each row.
    m_out.end_line();
    write_line(m_out, "<tr>");
    write_cell(row.type);
    write_cell(row.title);
    if (is_lent(row)) {
        m_out.append(QLatin1String("<td>"));
        m_out.append(m_labels.yes);
        m_out.append(QLatin1String("</td>"));
        write_borrower_cell(row);
    } else {
        // Two empty cells keep the lent and borrower columns in place for a title nobody has
        // borrowed.
        m_out.append(QLatin1String("<td></td><td></td>"));
    }
    m_out.end_line();
    write_line(m_out, "</tr>");
}

void html_page_writer::write_end()
{
    write_line(m_out, "</table>");
    write_line(m_out, "</html>");
}

void html_page_writer::write_cell(QStringView stored)
{
    m_out.append(QLatin1String("<td>"));
    append_escaped(m_out, stored);
    m_out.append(QLatin1String("</td>"));
}

// choose_borrower settles which names and discs are shown, and the switch only formats its choice.
void html_page_writer::write_borrower_cell(const export_row &row)
{
    // The disc is one of the kino type constants, so only the borrower's name needs escaping.
    const auto borrower_and_disc = [this](const QString &borrower, const QString &disc) {
        append_escaped(m_out, borrower);
        m_out.append(QLatin1String(" - "));
        m_out.append(disc);
    };
    const borrower_cell chosen = choose_borrower(row);
    if (chosen == borrower_cell::none)
        return;
    m_out.append(QLatin1String("<td>"));
    switch (chosen) {
    case borrower_cell::dvd:
        append_escaped(m_out, row.dvd_lent_to);
        break;
    case borrower_cell::bluray:
        append_escaped(m_out, row.bluray_lent_to);
        break;
    case borrower_cell::combo_dvd:
        borrower_and_disc(row.dvd_lent_to, kino::type_dvd);
        break;
    case borrower_cell::combo_bluray:
        borrower_and_disc(row.bluray_lent_to, kino::type_bluray);
        break;
    // Only dvd_lent_to is written, so this case fits only when both discs went to the same person.
    case borrower_cell::combo_same:
        borrower_and_disc(row.dvd_lent_to, kino::type_combo);
        break;
    // Both loans share one cell, so the row keeps its four columns: with the DVD at Ann and the
    // Blu-ray at Ben, Ann's line comes first, then <br>, then Ben's.
    case borrower_cell::combo_two:
        borrower_and_disc(row.dvd_lent_to, kino::type_dvd);
        m_out.append(QLatin1String("<br>"));
        borrower_and_disc(row.bluray_lent_to, kino::type_bluray);
        break;
    // Already handled by the return above; listing it without a default lets the compiler warn
    // when a new borrower_cell value is not handled.
    case borrower_cell::none:
        break;
    }
    m_out.append(QLatin1String("</td>"));
}

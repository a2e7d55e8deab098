/*
 * Turns export rows into semicolon-separated text and hands it to the output piece by piece.
 * Header labels and row texts all pass through one quoting step, so a separator or line break
 * inside a title cannot split its line. For a lent title, choose_borrower picks the case and the
 * wording is built here. Nothing checks the order of calls: the header has to be asked for once,
 * before the titles.
 */
#include "csv_file.h"

#include "common/constants.h"
#include "export/utf8_output.h"

namespace {

const QChar separator = QLatin1Char(';');

void borrower_text(const export_row &row, QString &text)
{
    const QLatin1String dash(" - ");
    // Emptied rather than replaced, so the buffer keeps its memory from line to line; the case
    // none leaves it empty.
    text.resize(0);
    switch (choose_borrower(row)) {
    case borrower_cell::dvd:
        text += row.dvd_lent_to;
        break;
    case borrower_cell::bluray:
        text += row.bluray_lent_to;
        break;
    case borrower_cell::combo_dvd:
        text += row.dvd_lent_to + dash + kino::type_dvd;
        break;
    case borrower_cell::combo_bluray:
        text += row.bluray_lent_to + dash + kino::type_bluray;
        break;
    case borrower_cell::combo_same:
        text += row.dvd_lent_to + dash + kino::type_combo;
        break;
    case borrower_cell::combo_two:
        text += row.dvd_lent_to + QLatin1String(" (") + kino::type_dvd + QLatin1String(")  -  ") + row.bluray_lent_to
            + QLatin1String(" (") + kino::type_bluray + QLatin1String(")");
        break;
    case borrower_cell::none:
        break;
    }
}

bool needs_quotes(QStringView text)
{
    for (const QChar c : text) {
        if (c == separator || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

void append_field(utf8_output &out, QStringView text)
{
    if (!needs_quotes(text)) {
        out.append(text);
        return;
    }
    out.append('"');
    // Text goes out in runs that each end with a quote, which is then doubled: a"b is sent as a"
    // then " then b, giving "a""b" with the outer quotes.
    qsizetype plain_from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'"')
            continue;
        out.append(text.mid(plain_from, i + 1 - plain_from)); // up to and with the quote
        out.append('"'); // which is doubled
        plain_from = i + 1;
    }
    out.append(text.mid(plain_from));
    out.append('"');
}

} // namespace

csv_file_writer::csv_file_writer(utf8_output &out, const export_labels &labels)
    : m_out(out)
    , m_labels(labels)
{ }

void csv_file_writer::write_header()
{
    for (const QString &label : {m_labels.type, m_labels.title, m_labels.lent, m_labels.borrower}) {
        append_field(m_out, label);
        m_out.append(';');
    }
    m_out.end_line();
}

void csv_file_writer::write_title(const export_row &row)
{
    append_field(m_out, row.type);
    m_out.append(';');
    append_field(m_out, row.title);
    m_out.append(';');
    if (is_lent(row)) {
        append_field(m_out, m_labels.yes);
        m_out.append(';');
        borrower_text(row, m_borrower);
        append_field(m_out, m_borrower);
    } else {
        m_out.append(QLatin1String(";;"));
    }
    m_out.end_line();
}

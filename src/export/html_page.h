#pragma once

#include "export/export_rows.h"

#include <QString>

class utf8_output;

// The catalogue as one static page, written piece by piece as the titles are
// read: a statistics table, then one table row per title in the order given.
// Every line ends with a line feed. Stored texts (types, titles, borrowers)
// are escaped, so the page shows them as typed and nothing typed can add
// markup to a published page.
class html_page_writer
{
public:
    html_page_writer(utf8_output &out, const export_labels &labels);

    void write_head(const export_counts &counts); // everything before the first title
    void write_title(const export_row &row);
    void write_end();

private:
    void write_borrower_cell(const export_row &row);
    void write_cell(QStringView stored);

    utf8_output &m_out;
    export_labels m_labels;
};

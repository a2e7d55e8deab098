#pragma once

#include "export/export_rows.h"

#include <QString>

class utf8_output;

// The catalogue as semicolon-separated lines, written piece by piece as the
// titles are read: a header, then one line per title in the order given,
// each ending with a line feed.
class csv_file_writer
{
public:
    csv_file_writer(utf8_output &out, const export_labels &labels);

    void write_header();
    void write_title(const export_row &row);

private:
    utf8_output &m_out;
    export_labels m_labels;
    QString m_borrower; // reused from line to line
};

#pragma once

#include "export/export_rows.h"

#include <QString>

// The catalogue as semicolon-separated lines: a header, then one line per
// title in the order given, each ending with a line feed.
QString csv_file(const export_labels &labels, const QVector<export_row> &rows);

// A field as a spreadsheet reads it back: unchanged, unless it holds a
// separator, a double quote or a line break; then it is quoted, with its
// double quotes doubled.
QString csv_field(const QString &text);

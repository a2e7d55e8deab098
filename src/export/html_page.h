#pragma once

#include "export/export_rows.h"

#include <QString>

// The catalogue as one static page: a statistics table, then one table row
// per title in the order given. Every line ends with a line feed. Stored
// texts (types, titles, borrowers) are escaped, so the page shows them as
// typed and nothing typed can add markup to a published page.
QString html_page(const export_labels &labels, const export_counts &counts, const QVector<export_row> &rows);

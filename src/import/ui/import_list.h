#pragma once

#include <QString>

class catalogue_window;

// Bringing a list of titles into the catalogue from a file: the program's
// own CSV export or a spreadsheet's list.
namespace import_list {

// Reads the file, shows what importing it would do and, when the user says
// Import, adds its titles in one transaction after a snapshot of the
// catalogue, then shows the list again. Problems are said in boxes over the
// window. True when titles were added.
bool offer(catalogue_window *window, const QString &path);

// Whether a file looks like a list this import reads, by its name: what a
// drop on the list or the command line hands over.
bool is_list_file(const QString &path);

} // namespace import_list

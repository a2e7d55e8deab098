#pragma once

#include "import/import_plan.h"

#include <QVector>

#include <functional>

class sql_functions;

// Adds the titles to the catalogue in one batch of the store, with their
// loans dated as the list says or now: all of them or, when anything fails
// (said to the user by the store), none. With `keep_names`, the borrowers
// the lending dialog would remember are remembered too. `progress` hears
// how many titles are written, out of all. True when they were written.
bool write_import(sql_functions *database, const QVector<planned_title> &titles, bool keep_names = false,
                  const std::function<void(int done, int total)> &progress = {});

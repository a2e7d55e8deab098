#pragma once

#include "import/import_plan.h"

#include <QVector>

class sql_functions;

// Adds the titles to the catalogue in one batch of the store, with their
// loans dated now: all of them or, when anything fails (said to the user by
// the store), none. True when they were written.
bool write_import(sql_functions *database, const QVector<planned_title> &titles);

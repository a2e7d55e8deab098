#pragma once

#include "ui/title_counts.h"

#include <QString>
#include <QVariant>

#include <map>
#include <set>

class sql_functions;
class title_model;
struct changed_titles;
struct query_result;
enum class request : int;

// Patches the list of every title after titles changed: reads the changed
// titles again and changes their rows only, keeping the key order and the
// counts of the statistics line.
class list_patching
{
public:
    list_patching(sql_functions *database, title_model *model);

    // Beyond this many changed titles a batch is read again whole.
    static int most_patched_titles(int rows);

    // False when the changed titles could not be read. A list read across
    // the change may hold a changed title twice.
    bool patch_titles(const changed_titles &changes, bool read_across, title_counts &counts);

private:
    // A changed title as it is now.
    struct fresh_title
    {
        unsigned char groups = 0;
        QVariant key;
    };

    bool read_fresh(request code, const QString &title, const QString &id, std::map<qlonglong, fresh_title> &fresh);
    // Whether the title at this row still sorts between its neighbours,
    // none of which changed.
    bool stays_in_place(int row, qlonglong id, const QVariant &key, const std::set<qlonglong> &changed) const;
    // Row where a title goes to keep the key order, read from the keys of a
    // few rows at a time; -1 when they could not be read.
    int insert_position(qlonglong id, const QVariant &key) const;

    query_result *m_query_result;
    sql_functions *m_database;
    title_model *m_model;
};

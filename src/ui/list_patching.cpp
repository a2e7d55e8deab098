#include "list_patching.h"

#include "common/constants.h"
#include "store/list_reading.h"
#include "store/sql_functions.h"
#include "titles/core/title_model.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Orders titles as the list does: by sort key, NULL first, then by Id.
bool sorts_before(qlonglong a_id, const QVariant &a_key, qlonglong b_id, const QVariant &b_key)
{
    if (a_key.isNull() != b_key.isNull())
        return a_key.isNull();
    if (!a_key.isNull()) {
        const int order = compare_sort_keys(a_key.toString(), b_key.toString());
        if (order != 0)
            return order < 0;
    }
    return a_id < b_id;
}

} // namespace

list_patching::list_patching(sql_functions *database, title_model *model)
    : m_query_result(database->get_query_result())
    , m_database(database)
    , m_model(model)
{ }

// Beyond this many changed titles a batch is read again whole: each patched
// title costs a few reads of the file (about a millisecond), reading the
// whole order about a microsecond a title.
int list_patching::most_patched_titles(int rows)
{
    return std::min(2000, 20 + rows / 1000);
}

bool list_patching::read_fresh(request code, const QString &title, const QString &id,
                               std::map<qlonglong, fresh_title> &fresh)
{
    m_database->run_query(code, title, QString(), QString(), id);
    QSqlQuery &query = m_query_result->query;
    while (query.next()) {
        fresh_title row;
        row.groups = title_group::of(query.value(0).toString(), query.value(2), query.value(3));
        row.key = query.value(list_column::sort_title);
        fresh[query.value(list_column::id).toLongLong()] = row;
    }
    return m_query_result->succeeded && !query.lastError().isValid();
}

bool list_patching::patch_titles(const changed_titles &changes, bool read_across, title_counts &counts)
{
    // The changed titles as they are now, by Id.
    std::map<qlonglong, fresh_title> fresh;
    for (const QString &title : changes.titles) {
        if (!read_fresh(request::select_list_rows_of_title, title, QString(), fresh))
            return false;
    }
    for (const qlonglong id : changes.ids) {
        if (!read_fresh(request::select_list_row_with_id, QString(), QString::number(id), fresh))
            return false;
    }

    // Every title that may have changed: the noted ones, gone or not, and
    // the titles of the noted names.
    std::set<qlonglong> changed(changes.ids.begin(), changes.ids.end());
    for (const auto &entry : fresh)
        changed.insert(entry.first);
    title_model *model = m_model;
    // Every row of each of them: a title read twice across a change holds two.
    std::map<qlonglong, std::vector<int>> old_rows;
    if (changed.size() <= 4 && !read_across) {
        for (const qlonglong id : changed) {
            const int row = model->row_with_id(id);
            old_rows[id] = row >= 0 ? std::vector<int> {row} : std::vector<int> {};
        }
    } else {
        for (const qlonglong id : changed)
            old_rows[id] = {};
        for (int r = 0; r < model->titles(); ++r) {
            const auto found = old_rows.find(model->id_at(r));
            if (found != old_rows.end())
                found->second.push_back(r);
        }
    }

    std::vector<int> removed;
    std::vector<qlonglong> inserted;
    for (const auto &[id, rows] : old_rows) {
        const auto now = fresh.find(id);
        for (const int row : rows)
            counts.add(model->groups_at(row), -1);
        if (now != fresh.end())
            counts.add(now->second.groups, 1);
        if (rows.size() == 1 && now != fresh.end() && stays_in_place(rows.front(), id, now->second.key, changed)) {
            model->refresh_row(rows.front(), now->second.groups);
            continue;
        }
        removed.insert(removed.end(), rows.begin(), rows.end());
        if (now != fresh.end())
            inserted.push_back(id);
    }
    std::sort(removed.begin(), removed.end(), std::greater<int>());
    for (const int row : removed)
        model->remove_row(row);
    for (const qlonglong id : inserted) {
        const fresh_title &title = fresh[id];
        const int position = insert_position(id, title.key);
        if (position < 0)
            return false;
        model->insert_row(position, id, title.groups);
    }
    return true;
}

bool list_patching::stays_in_place(int row, qlonglong id, const QVariant &key, const std::set<qlonglong> &changed) const
{
    const title_model *model = m_model;
    std::vector<qlonglong> neighbours;
    if (row > 0)
        neighbours.push_back(model->id_at(row - 1));
    if (row + 1 < model->titles())
        neighbours.push_back(model->id_at(row + 1));
    for (const qlonglong neighbour : neighbours) {
        if (changed.count(neighbour) != 0)
            return false;
    }
    std::map<qlonglong, QVariant> keys;
    if (!list_reading::read_sort_keys(neighbours, [&keys](qlonglong found, const QVariant &k) { keys[found] = k; })
        || keys.size() != neighbours.size())
        return false;
    if (row > 0 && !sorts_before(model->id_at(row - 1), keys[model->id_at(row - 1)], id, key))
        return false;
    if (row + 1 < model->titles() && !sorts_before(id, key, model->id_at(row + 1), keys[model->id_at(row + 1)]))
        return false;
    return true;
}

int list_patching::insert_position(qlonglong id, const QVariant &key) const
{
    // A search with a few probes per read of the catalogue: each read
    // narrows the range to one of its gaps.
    constexpr int probes = 32;
    const title_model *model = m_model;
    int low = 0;
    int high = model->titles();
    while (low < high) {
        const int span = high - low;
        const int count = std::min(span, probes);
        std::vector<int> rows;
        std::vector<qlonglong> ids;
        for (int j = 0; j < count; ++j) {
            rows.push_back(low + static_cast<int>(static_cast<qint64>(span) * j / count));
            ids.push_back(model->id_at(rows.back()));
        }
        std::map<qlonglong, QVariant> keys;
        if (!list_reading::read_sort_keys(ids, [&keys](qlonglong found, const QVariant &k) { keys[found] = k; })
            || keys.size() != ids.size())
            return -1; // a title of the list is gone: the list is read again
        int next_low = low;
        int next_high = high;
        for (int j = 0; j < count; ++j) {
            if (!sorts_before(ids[static_cast<size_t>(j)], keys[ids[static_cast<size_t>(j)]], id, key)) {
                next_high = rows[static_cast<size_t>(j)];
                break;
            }
            next_low = rows[static_cast<size_t>(j)] + 1;
        }
        low = next_low;
        high = next_high;
    }
    return low;
}

/*
 * Runs its requests through sql_functions and reads each answer from the query_result whose
 * pointer is taken at construction, before it runs another request.
 */
#include "borrower_functions.h"

#include "common/constants.h"
#include "common/settings_file.h"
#include "store/sql_functions.h"

#include <QVariant>

borrower_functions::borrower_functions(sql_functions *database)
    : m_database(database)
    , m_query_result(database->get_query_result())
{ }

bool borrower_functions::keep_names() const
{
    // The missing file is settled first: an empty value read further down would count as off.
    if (!settings_file::exists())
        return true;
    // An empty or missing value, "0" and "false" (any case) switch keeping off.
    return QVariant(settings::read_text(kino::key_keep_name)).toBool();
}

QStringList borrower_functions::borrower_names()
{
    ensure_borrowers_table();
    m_database->run_query(request::select_borrower_names);
    QStringList names;
    while (m_query_result->query.next())
        names.append(m_query_result->query.value(0).toString());
    return names;
}

// Unlike borrower_names(), this does not make sure of the table first.
void borrower_functions::add_borrower_name(const QString &name)
{
    m_database->run_query(request::insert_borrower_name, QString(), QString(), name);
}

void borrower_functions::ensure_borrowers_table()
{
    m_database->run_query(request::check_borrowers_table);
    if (!m_query_result->table_exists)
        m_database->run_query(request::recreate_borrowers_table);
}

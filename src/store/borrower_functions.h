#pragma once

#include <QStringList>

class sql_functions;
struct query_result;

// The remembered borrower names, kept in the borrowers table so that the
// lending dialog can offer them again. Nothing of it is shown.
class borrower_functions
{
public:
    explicit borrower_functions(sql_functions *database);

    // Conf/KeepName of settings.ini; names are kept when the file is missing.
    bool keep_names() const;
    // Sorted without regard to case; creates the table on first use.
    QStringList borrower_names();
    // Stores the name as given: the caller decides whether it is new.
    void add_borrower_name(const QString &name);
    void ensure_borrowers_table();

private:
    sql_functions *m_database;
    query_result *m_query_result;
};

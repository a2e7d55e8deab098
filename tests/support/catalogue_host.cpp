/*
 * Builds a window that owns the store on the given file, and joins its title model to its table.
 */
#include "catalogue_host.h"

#include "store/sql_functions.h"
#include "titles/core/title_model.h"

#include <QTableView>

catalogue_host::catalogue_host(const QString &database_path, const QRect &place)
    : m_database_path(database_path)
    , m_database(std::make_unique<sql_functions>(this, database_path))
    , m_model(new title_model(this))
    , m_table(new QTableView(this))
{
    m_table->setModel(m_model);
    setGeometry(place);
}

// Defaulted here, where sql_functions is complete, as unique_ptr needs to delete it.
catalogue_host::~catalogue_host() = default;

#include "upd_base.h"

int upd_base::upgrade_database(sql_functions *, const QString &, MainWindow *)
{
    return 2;
}

#pragma once

#include <QString>
#include <QWidget>

class MainWindow;
class sql_functions;

// Converts databases written by earlier versions to the current layout.
class upd_base : public QWidget
{
public:
    // 0 converted, 1 conversion failed, 2 nothing to convert.
    int upgrade_database(sql_functions *database, const QString &version, MainWindow *main_window);
};

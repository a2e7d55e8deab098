#pragma once

#include "store/upgrade_progress.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class sql_functions;

// Converts databases written by earlier versions to the current layout:
// versions 1.7 to 1.8a lack the sort key of `films`; versions 1.5 to 1.6
// also keep the borrower names in `emprunteurs`. A conversion copies the
// database file beside itself first, dumps the rows as SQL statements next
// to the program, then re-creates the tables and replays the dumps in one
// transaction: stopped at any moment, the file keeps either its old layout,
// which the next start converts again, or the whole new one.
class upd_base : public QWidget
{
public:
    // Opens what shows a conversion's progress, when a conversion starts;
    // an empty opener shows nothing.
    using progress_opener = std::function<std::unique_ptr<upgrade_progress>()>;

    // 0 converted, 1 conversion failed or lost rows, 2 nothing to convert.
    // The version is the one the settings file held before this start; a
    // file in an old layout is recognised as well when that text names no
    // old version.
    int upgrade_database(sql_functions *database, const QString &version, const progress_opener &open_progress);

    // 0 converted, 1 failed. On failure the safety copy stays; the dump
    // files stay only when the file was converted without some of its rows.
    int convert_1_7_layout(sql_functions *database, const progress_opener &open_progress);
    int convert_1_5_layout(sql_functions *database, const progress_opener &open_progress);

    // After a result of 1: what happened and what the user can do, for the
    // main window's warning.
    QString failure_message() const { return m_failure; }

private:
    int convert(sql_functions *database, const progress_opener &open_progress, bool with_names);

    QString m_failure;
};

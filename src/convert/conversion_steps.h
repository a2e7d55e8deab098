#pragma once

#include "convert/upd_base.h"
#include "store/sql_functions.h"

#include <QFileDevice>
#include <QSqlError>
#include <QString>

#include <atomic>
#include <functional>

struct sqlite3;

// What both ways of a conversion share: the statements run on the converted
// file, the messages, and the progress told to the window.
namespace layout_conversion {

// How often the window is told where the work stands while one long step
// runs; it paints when its own time has come.
constexpr int painting_interval_ms = 20;

bool only_the_line_failed(const QSqlError &error);
QString disk_full_message();
QString unchanged_after(const QSqlError &error);
QString unwritable_file_message(const QString &path, QFileDevice::FileError error);

// The program's one connection: the file it works on, its SQLite handle
// (null when the driver is not SQLite's), and whether it is open.
QString converted_file();
sqlite3 *connection_handle();
bool connection_is_open();

QSqlError run_statement(sql_functions *database, const QString &statement);
int read_number(sql_functions *database, const QString &statement);
bool has_table(sql_functions *database, const QString &table);
bool films_lacks_sort_key(sql_functions *database);
int count_rows(sql_functions *database, const QString &table);

// The observer of one conversion, told of its start and of its end
// whichever way it ends.
class progress_scope
{
public:
    explicit progress_scope(upgrade_observer *observer)
        : m_observer(observer)
    {
        if (m_observer)
            m_observer->conversion_started();
    }
    ~progress_scope()
    {
        if (m_observer)
            m_observer->conversion_ended();
    }
    progress_scope(const progress_scope &) = delete;
    progress_scope &operator=(const progress_scope &) = delete;

    void set_maximum(int maximum)
    {
        if (m_observer)
            m_observer->set_maximum(maximum);
    }
    void set_label(const QString &text)
    {
        if (m_observer)
            m_observer->set_label(text);
    }
    void set_value(int value)
    {
        if (m_observer)
            m_observer->set_value(value);
    }
    void reached(upgrade_stage stage)
    {
        if (m_observer)
            m_observer->stage_reached(stage);
    }

private:
    upgrade_observer *m_observer;
};

// What one conversion carries from step to step.
struct conversion
{
    sql_functions *database;
    progress_scope &progress;
    int position = 0; // progress value, counted from 0 in each pass
    int lines = 0; // dump lines written
    int rejected = 0; // dump lines SQLite refused
    // Rows copied so far by a statement running on another thread; the
    // window's thread reads it into `position`.
    std::atomic<int> rows_copied {0};
};

QSqlError run_while_painting(conversion &work, const QString &statement);
QSqlError drop_table(conversion &work, const QString &table);
QSqlError recreate_table(conversion &work, request code, const QString &table);
QSqlError commit_while_painting(conversion &work);
QSqlError in_one_transaction(conversion &work, const std::function<QSqlError()> &change);

} // namespace layout_conversion

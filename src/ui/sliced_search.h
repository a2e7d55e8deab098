#pragma once

#include "store/list_reading.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class sql_functions;

// The filter's search of a large catalogue a slice of titles at a time,
// between the window's events: what it found is told at the end. A newer
// text or any other display drops the search under way.
class sliced_search : public QObject
{
    Q_OBJECT

public:
    static constexpr int default_above_titles = 200000;
    static constexpr int default_part_titles = 20000;
    // Catalogues of more titles than this are searched in slices.
    static int above_titles();
    static void set_parts(int above_titles, int titles_per_part);

    using found_handler = std::function<void(std::vector<qlonglong> ids)>;
    sliced_search(sql_functions *database, found_handler on_found);

    void start(const QString &text);
    void stop() { m_timer.stop(); }
    bool active() const { return m_timer.isActive(); }

private:
    void search_part();

    sql_functions *m_database;
    found_handler m_on_found;
    QTimer m_timer;
    QString m_text;
    list_reading::search_position m_position;
    std::vector<qlonglong> m_found;
};

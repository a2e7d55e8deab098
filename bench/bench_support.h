#pragma once

// What the benchmarks share: catalogues filled the same way, the bare
// readings their figures are set against, clocks and the paint watch of the
// progress windows.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QRandomGenerator;
class QSqlDatabase;

namespace bench {

// Names of borrowers found in the catalogues (never "Paul", whom the
// benchmarks lend to).
extern const char *const borrower_names[6];

// A title of two to six words and a number, stored as the add form would.
QString random_title(QRandomGenerator &random, int number);

// Runs `work` on a connection of its own to the file.
void with_connection(const QString &path, const std::function<void(QSqlDatabase &)> &work);

// A new catalogue in the program's own layout, filled in one transaction:
// titles of every type, each different, about a tenth of their discs lent,
// some combos to two people.
void fill_catalogue(const QString &path, int titles);

// The floor most figures are set against: the rows of the statement read
// once with a forward-only query, every column taken as a text.
double bare_reading_ms(const QString &path, const QString &statement);

// The best time of a few runs of `work`, waiting events included.
double best_of(int runs, const std::function<void()> &work);

// SQLite's online backup alone: every page of `source` into a new file.
void bare_backup(const QString &source, const QString &target);

// The median time of `runs` runs of `work`; `between` runs untimed before
// each (to put back what the work changed).
double median_ms(int runs, const std::function<void()> &work, const std::function<void()> &between = {});

double peak_memory_mb();
// User and system time of the process (RUSAGE_SELF) or of its children.
double cpu_ms(int who);

// Watches a window by its title while it is up: when it was shown, painted
// and hidden.
class paint_watch : public QObject
{
public:
    explicit paint_watch(const QString &window_title);
    ~paint_watch() override;

    // The longest time between two of those moments: how long the window
    // went unpainted at most.
    double longest_gap_ms() const;
    int paintings() const { return m_paintings; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_title;
    QElapsedTimer m_clock;
    QList<qint64> m_moments; // ns
    int m_paintings = 0;
};

// Watches every window of the program from its making until stop(): how
// long the user saw nothing painted at most, counted from the start (the
// key pressed) to the stop (the work done).
class unpainted_watch : public QObject
{
public:
    unpainted_watch();
    ~unpainted_watch() override;

    void stop();
    double longest_gap_ms() const;
    // When something was first painted; -1 when nothing was.
    double first_paint_ms() const { return m_first < 0 ? -1 : m_first / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QElapsedTimer m_clock;
    QList<qint64> m_moments; // ns
    qint64 m_first = -1;
    bool m_stopped = false;
};

} // namespace bench

#pragma once

#include <QCoreApplication>
#include <QString>

class sql_functions;

// The steps a conversion passes, in their order. Until `committed` the file
// keeps its old layout; from there on it has the whole new one.
enum class upgrade_stage {
    copy_taken, // the safety copy is beside the file
    // The rows are copied in place first, in one transaction:
    films_recreated, // in the transaction: the new titles table made (the old one set aside, or dropped)
    films_filled, // in the transaction: every old row in the new table
    films_indexed, // in the transaction: the old titles table dropped, the new one's indexes built
    names_recreated, // in the transaction: the names table made (and filled), the old one dropped
    // When a row cannot be copied so, the copy is rolled back and the rows
    // go through the dump files, which keep the rows SQLite refuses:
    copy_refused, // the copy in place was rolled back
    films_dumped, // the titles' dump is written
    names_dumped, // the names' dump is written (1.5 to 1.6 only)
    // ... films_recreated, films_filled (every dump line run), films_indexed,
    // names_recreated once more
    committed, // the new layout is in the file; the dumps, if any, are still there
    converted, // the dumps are gone: nothing is left to do
};

// What a conversion tells of its progress, to a window that shows it. The
// conversion starts and ends it; in between the label, the range and the
// value move, and each step passed is told as it is reached.
class upgrade_observer
{
public:
    virtual void conversion_started() = 0;
    virtual void set_maximum(int maximum) = 0;
    virtual void set_label(const QString &text) = 0;
    virtual void set_value(int value) = 0;
    virtual void stage_reached(upgrade_stage) { }
    virtual void conversion_ended() = 0;

protected:
    ~upgrade_observer() = default;
};

// Converts databases written by earlier versions to the current layout:
// versions 1.7 to 1.8a lack the sort key of `films`; versions 1.5 to 1.6
// also keep the borrower names in `emprunteurs`. A conversion copies the
// database file beside itself first, then in one transaction sets the old
// tables aside, creates the new ones and copies the rows over with one
// statement each. When SQLite refuses a row there, it starts again the slow
// way: it dumps the rows as SQL statements next to the program, re-creates
// the tables and replays the dumps in one transaction, skipping the lines
// SQLite refuses, which the dumps keep. Stopped at any moment, the file
// keeps either its old layout, which the next start converts again, or the
// whole new one. It shows
// nothing itself: its progress goes to the observer, when there is one, and
// a failure is told by failure_message().
class upd_base
{
    Q_DECLARE_TR_FUNCTIONS(upd_base)

public:
    // 0 converted, 1 conversion failed or lost rows, 2 nothing to convert.
    // The version is the one the settings file held before this start; a
    // file in an old layout is recognised as well when that text names no
    // old version.
    int upgrade_database(sql_functions *database, const QString &version, upgrade_observer *progress = nullptr);

    // 0 converted, 1 failed. On failure the safety copy stays; the dump
    // files stay only when the file was converted without some of its rows.
    int convert_1_7_layout(sql_functions *database, upgrade_observer *progress = nullptr);
    int convert_1_5_layout(sql_functions *database, upgrade_observer *progress = nullptr);

    // After a result of 1: what happened and what the user can do, for the
    // main window's warning.
    QString failure_message() const { return m_failure; }

private:
    int convert(sql_functions *database, upgrade_observer *progress, bool with_names);

    QString m_failure;
};

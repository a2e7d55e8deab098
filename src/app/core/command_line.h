#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <functional>

class QTextStream;
class sql_functions;

// What Kinoshelf does when it is started with one of its options: the
// exports and the upload of the Database menu with no window and no display
// (a scheduled task on a machine without a desktop), the overview of the
// loans on standard output, the help and the version. It needs the application object of the core only.
//
// It uses the settings and the database of the window, and only reads them:
// the settings are not completed, and a database that is not a sound
// catalogue is reported and left as it is, never restored, set aside or
// made. Progress and errors go to standard error in the interface language.
class command_line
{
    Q_DECLARE_TR_FUNCTIONS(command_line)

public:
    enum exit_code {
        done = 0, // every file asked for is written, the page is on the server
        failed = 1, // one of them is not; the message says why
        wrong_usage = 2, // an unknown option, a missing file name
        no_sql_driver = 8, // as the window: the program cannot work at all
    };

    // Whether the arguments (as main() gets them) ask for one of the
    // options; the window then never starts.
    static bool asks_for_no_window(int argc, const char *const *argv);

    // Runs the options in `arguments` (program path first), once the
    // application object exists; the help goes to `out`, the rest to
    // `err`. Returns the process exit code.
    // The overview of the loans goes to `out` as well; `today` is the day
    // its ages and due dates count from (tests give one).
    static int run(
        const QStringList &arguments, QTextStream &out, QTextStream &err,
        const std::function<QDate()> &today = [] { return QDate::currentDate(); });

    // The help text, in the interface language.
    static QString help_text();

private:
    struct loans_form
    {
        bool overdue_only = false;
        bool csv = false;
    };
    static bool write_loans(sql_functions &database, QTextStream &out, QTextStream &err, loans_form form,
                            const std::function<QDate()> &today);
};

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A run that ends with a non-zero exit code starts the program again: this
// is how a change of language or database file takes effect.
struct relaunch_command
{
    QString program;
    QStringList arguments; // without the program path
};

// The file the program was started with (`kinoshelf FILE`, or the desktop
// entry's file): the last argument after the program path, unless it is
// an option. `arguments` is the instance's argument list, program path
// first. Empty when there is none.
QString file_argument(const QStringList &arguments);

// The command to start, or nothing when the run asked for no restart.
// `arguments` is the running instance's argument list (program path first);
// the file it was started with is not opened a second time by the new
// instance, so `opened_file` is left out of its arguments.
std::optional<relaunch_command> relaunch_for(int exit_code, const QStringList &arguments,
                                             const QString &opened_file = QString());

using process_starter = std::function<bool(const QString &, const QStringList &)>;

// Starts the new instance through `start` (a detached process by default).
// Called after the old instance has made its backup and closed the database.
bool relaunch_if_requested(int exit_code, const QStringList &arguments, const process_starter &start = {},
                           const QString &opened_file = QString());

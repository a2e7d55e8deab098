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

// The command to start, or nothing when the run asked for no restart.
// `arguments` is the running instance's argument list (program path first).
std::optional<relaunch_command> relaunch_for(int exit_code, const QStringList &arguments);

using process_starter = std::function<bool(const QString &, const QStringList &)>;

// Starts the new instance through `start` (a detached process by default).
// Called after the old instance has made its backup and closed the database.
bool relaunch_if_requested(int exit_code, const QStringList &arguments, const process_starter &start = {});

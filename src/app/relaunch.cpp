#include "relaunch.h"

#include <QProcess>

std::optional<relaunch_command> relaunch_for(int exit_code, const QStringList &arguments)
{
    if (exit_code == 0 || arguments.isEmpty())
        return std::nullopt;
    // The program is started by its path; its own name is not one of its
    // arguments, or every restart would add one more copy of it.
    return relaunch_command {arguments.first(), arguments.mid(1)};
}

bool relaunch_if_requested(int exit_code, const QStringList &arguments, const process_starter &start)
{
    const auto command = relaunch_for(exit_code, arguments);
    if (!command)
        return false;
    if (start)
        return start(command->program, command->arguments);
    return QProcess::startDetached(command->program, command->arguments);
}

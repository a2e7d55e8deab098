#include "relaunch.h"

#include <QProcess>

std::optional<relaunch_command> relaunch_for(int exit_code, const QStringList &arguments)
{
    if (exit_code == 0 || arguments.isEmpty())
        return std::nullopt;
    return relaunch_command {arguments.first(), arguments};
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

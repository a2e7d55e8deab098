#include "relaunch.h"

#include <QProcess>

QString file_argument(const QStringList &arguments)
{
    if (arguments.size() < 2 || arguments.last().startsWith(QLatin1Char('-')))
        return QString();
    return arguments.last();
}

std::optional<relaunch_command> relaunch_for(int exit_code, const QStringList &arguments, const QString &opened_file)
{
    if (exit_code == 0 || arguments.isEmpty())
        return std::nullopt;
    // The program is started by its path; its own name is not one of its
    // arguments, or every restart would add one more copy of it.
    QStringList rest = arguments.mid(1);
    if (!opened_file.isEmpty() && !rest.isEmpty() && rest.last() == opened_file)
        rest.removeLast();
    return relaunch_command {arguments.first(), rest};
}

bool relaunch_if_requested(int exit_code, const QStringList &arguments, const process_starter &start,
                           const QString &opened_file)
{
    const auto command = relaunch_for(exit_code, arguments, opened_file);
    if (!command)
        return false;
    if (start)
        return start(command->program, command->arguments);
    return QProcess::startDetached(command->program, command->arguments);
}

/*
 * Builds file paths by plain joining to the executable's folder, or to the override when one is
 * set, so names bring their own leading slash.
 */
#include "app_paths.h"

#include <QCoreApplication>

namespace {
QString &override_dir()
{
    static QString dir;
    return dir;
}
} // namespace

namespace app_paths {

QString application_dir()
{
    if (!override_dir().isEmpty())
        return override_dir();
    return QCoreApplication::applicationDirPath();
}

void set_application_dir(const QString &dir)
{
    override_dir() = dir;
}

QString file(const QString &name)
{
    return application_dir() + name;
}

} // namespace app_paths

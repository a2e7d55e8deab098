#pragma once

#include <QString>

// The one place that knows where the program folder is. Every file the
// program uses (settings, database, exports, translations, help) is found
// from here; tests point it at a temporary folder.
namespace app_paths {

QString application_dir();
void set_application_dir(const QString &dir); // empty: back to the executable's folder
QString file(const QString &name); // application_dir() + name ("/..." constant)

} // namespace app_paths

/*
 * Points app_paths at a temporary folder for the life of the object and reads or writes the
 * settings file inside it.
 */
#include "test_folder.h"

#include "common/app_paths.h"
#include "common/constants.h"

#include <QSettings>

test_folder::test_folder()
{
    app_paths::set_application_dir(m_dir.path());
}

test_folder::~test_folder()
{
    app_paths::set_application_dir(QString());
}

QString test_folder::file(const QString &name) const
{
    // Nothing is put between the two parts, so `name` has to bring its own leading slash.
    return m_dir.path() + name;
}

QString test_folder::database_path() const
{
    return file(kino::db_file);
}

void test_folder::write_settings(const QList<QPair<QString, QString>> &values) const
{
    // Values reach the file at the latest when this object is destroyed on return.
    QSettings settings(file(kino::settings_file), QSettings::IniFormat);
    for (const auto &value : values)
        settings.setValue(value.first, value.second);
}

QString test_folder::setting(const QString &key) const
{
    return QSettings(file(kino::settings_file), QSettings::IniFormat).value(key).toString();
}

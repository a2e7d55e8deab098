/*
 * Keeps the program's INI settings, with each access going through a short-lived settings_file
 * whose destructor writes what was set. complete_at_start fills in the first keys, and
 * complete_for_main_window later adds the connection and database keys to a file that must already
 * exist. When nothing is stored, read_text gives an empty text and database_path the default
 * database.
 */
#include "settings_file.h"

#include "app_paths.h"
#include "constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

settings_file::settings_file()
    : m_settings(path(), QSettings::IniFormat)
{ }

settings_file::~settings_file()
{
    // Written out before the rights are set: on a first run this sync creates the file, and rights
    // can be given only to a file that exists.
    m_settings.sync();
    if (QFile::exists(path()))
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString settings_file::path()
{
    return app_paths::file(kino::settings_file);
}

bool settings_file::exists()
{
    return QFile::exists(path());
}

bool settings_file::contains(const QString &key) const
{
    return m_settings.contains(key);
}

QString settings_file::text(const QString &key) const
{
    return m_settings.value(key).toString();
}

void settings_file::set(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
}

namespace {

// A program folder that was moved or copied still names the default database
// of its old place. When that folder is gone and this one holds the default
// database, the catalogue beside the program is the one meant. A file the
// user chose elsewhere is never touched.
void follow_moved_program_folder(settings_file &file)
{
    const QString stored = file.text(kino::key_base_file);
    const QString current = app_paths::file(kino::db_file);
    if (stored.isEmpty() || stored == current || !QFile::exists(current))
        return;
    // With the default name bdd.db, a stored /old/bdd.db is replaced once /old is gone, while
    // /old/films.db stays. The slash is added because the constant starts with one.
    const QFileInfo stored_info(stored);
    if (QLatin1Char('/') + stored_info.fileName() != kino::db_file || QDir(stored_info.path()).exists())
        return;
    file.set(kino::key_base_file, current);
}

} // namespace

namespace settings {

QString system_language_code()
{
    // A locale name such as fr_CA gives fr; de_DE gives de, which falls back to English.
    const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0);
    return language == kino::lang_fr ? kino::lang_fr : kino::lang_en;
}

QString complete_at_start()
{
    const QString system_language = system_language_code();
    const bool existed = settings_file::exists();
    settings_file file;
    if (!existed) {
        file.set(kino::key_version, kino::app_version);
        file.set(kino::key_lang, system_language);
        file.set(kino::key_keep_name, 1);
        return QString();
    }

    // Stays at the current version when nothing changed; a file without the key yields an empty
    // text.
    QString previous_version = kino::app_version;
    const QString stored_version = file.text(kino::key_version);
    if (stored_version != kino::app_version) {
        previous_version = stored_version;
        file.set(kino::key_version, kino::app_version);
    }
    if (file.text(kino::key_lang).isEmpty())
        file.set(kino::key_lang, system_language);
    if (file.text(kino::key_keep_name).isEmpty())
        file.set(kino::key_keep_name, 1);
    return previous_version;
}

void complete_for_main_window()
{
    if (!settings_file::exists())
        return;
    settings_file file;
    // An emptied value counts as present here, so a host left blank stays blank; the port goes
    // through set_when_empty and gets its default back.
    const auto set_when_missing = [&file](const QString &key, const QVariant &value) {
        if (!file.contains(key))
            file.set(key, value);
    };
    const auto set_when_empty = [&file](const QString &key, const QVariant &value) {
        if (file.text(key).isEmpty())
            file.set(key, value);
    };
    set_when_empty(kino::key_keep_name, 1);
    set_when_missing(kino::key_ftp_host, QString());
    set_when_empty(kino::key_ftp_port, QStringLiteral("21"));
    set_when_missing(kino::key_ftp_path, QStringLiteral("/"));
    set_when_missing(kino::key_ftp_login, QString());
    set_when_missing(kino::key_ftp_password, QString());
    set_when_missing(kino::key_base_file, app_paths::file(kino::db_file));
    follow_moved_program_folder(file);
}

QString database_path()
{
    const QString configured = read_text(kino::key_base_file);
    return configured.isEmpty() ? app_paths::file(kino::db_file) : configured;
}

QString read_text(const QString &key)
{
    if (!settings_file::exists())
        return QString();
    // Reading too ends in the destructor, which sets the owner-only rights again.
    return settings_file().text(key);
}

} // namespace settings

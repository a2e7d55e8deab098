#include "settings_file.h"

#include "app_paths.h"
#include "atomic_file.h"
#include "constants.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <utility>

namespace {

const QFileDevice::Permissions owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions others_rights = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The file as it is now with the changes applied, in the toolkit's own INI
// form. The toolkit writes it into a private copy: had it written
// settings.ini itself, a refused write would stay in its memory, shown to
// every later reader as if stored and written again by the next one.
bool merged_content(const QString &source, const std::map<QString, QVariant> &changes, QByteArray &content,
                    QString &reason)
{
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/kinoshelf-settings-XXXXXX.ini"));
    if (!copy.open()) {
        reason = copy.errorString();
        return false;
    }
    QFile current(source);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            reason = current.errorString();
            return false;
        }
        const QByteArray bytes = current.readAll();
        if (copy.write(bytes) != bytes.size()) {
            reason = copy.errorString();
            return false;
        }
    }
    copy.close();
    {
        QSettings ini(copy.fileName(), QSettings::IniFormat);
        for (const auto &[key, value] : changes)
            ini.setValue(key, value);
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            reason = settings_file::tr("No room for the new settings in %1.")
                         .arg(QDir::toNativeSeparators(QDir::tempPath()));
            return false;
        }
    }
    QFile merged(copy.fileName());
    if (!merged.open(QIODevice::ReadOnly)) {
        reason = merged.errorString();
        return false;
    }
    content = merged.readAll();
    return true;
}

// Puts the new content in the place of the file through a temporary file
// beside it; a folder that takes no new file fails the write rather than
// having the file half rewritten in place.
bool replace_file(const QString &target, const QByteArray &content, QString &reason)
{
    const QDateTime before = QFileInfo(target).lastModified();
    atomic_write_options options;
    options.never_in_place = true;
    options.permissions = owner_only;
    const file_write outcome = write_file_atomically(
        target,
        [&content](QIODevice &file) { return file.write(content) == content.size() ? QString() : file.errorString(); },
        options);
    if (!outcome.ok()) {
        reason = outcome.reason;
        return false;
    }
    // The toolkit takes a file of the size and time it read last for the
    // file it read: a rewrite within the same millisecond must not look so.
    if (before.isValid() && QFileInfo(target).lastModified() == before) {
        QFile written(target);
        if (written.open(QIODevice::ReadWrite))
            written.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime);
    }
    return true;
}

} // namespace

settings_file::settings_file()
    : m_settings(path(), QSettings::IniFormat)
{
    // An older file may be open to everyone; the password in it is not. A
    // file the user made read-only keeps the rights the user gave it.
    const QFileDevice::Permissions rights = QFile::permissions(path());
    if ((rights & QFileDevice::WriteOwner) && (rights & others_rights))
        QFile::setPermissions(path(), rights & ~others_rights);
}

QString settings_file::path()
{
    return app_paths::file(kino::settings_file);
}

bool settings_file::exists()
{
    return QFile::exists(path());
}

bool settings_file::is_read_only()
{
    const QFileInfo file(path());
    return file.exists() && (!file.permission(QFileDevice::WriteOwner) || !file.isWritable());
}

bool settings_file::contains(const QString &key) const
{
    return m_changes.count(key) != 0 || m_settings.contains(key);
}

QVariant settings_file::value(const QString &key) const
{
    const auto change = m_changes.find(key);
    return change != m_changes.end() ? change->second : m_settings.value(key);
}

QString settings_file::text(const QString &key) const
{
    return value(key).toString();
}

void settings_file::set(const QString &key, const QVariant &value)
{
    m_changes[key] = value;
}

QString settings_file::failure_text(const settings_write &written)
{
    if (written.result != settings_write::outcome::not_written)
        return QString();
    return tr("The settings cannot be written to %1:\n%2\nKinoshelf goes on without them; what it would have "
              "written there is lost at the end of this run.")
        .arg(QDir::toNativeSeparators(path()), written.reason);
}

settings_write settings_file::save()
{
    // Taken out first: a refused write leaves the stored values to be read.
    const std::map<QString, QVariant> changes = std::exchange(m_changes, {});
    if (changes.empty())
        return {};
    if (is_read_only())
        return {settings_write::outcome::read_only, tr("The file is read-only.")};
    QByteArray content;
    QString reason;
    if (!merged_content(path(), changes, content, reason) || !replace_file(path(), content, reason))
        return {settings_write::outcome::not_written, reason};
    m_settings.sync(); // reads the new file
    return {};
}

namespace {

// How Base/File came to be: "1" the user chose it, "0" the program wrote
// its default; missing in settings written by earlier versions.
const QString key_base_chosen = QStringLiteral("Base/Chosen");

enum class database_origin { chosen, default_file, unknown };

database_origin origin_in(const settings_file &file)
{
    if (!file.contains(key_base_chosen))
        return database_origin::unknown;
    return file.text(key_base_chosen) == QLatin1String("1") ? database_origin::chosen : database_origin::default_file;
}

// The bdd.db beside the program, when the stored path is the default file
// of another folder and that is present; empty otherwise.
QString default_beside_program(const QString &stored)
{
    const QString current = app_paths::file(kino::db_file);
    if (stored.isEmpty() || stored == current || !QFile::exists(current))
        return QString();
    if (QLatin1Char('/') + QFileInfo(stored).fileName() != kino::db_file)
        return QString();
    return current;
}

// A program folder that was moved or copied still names the default
// database of its old place: the catalogue beside the program is the one
// meant. A copy's original is still there, with its own settings. A stored
// folder that is gone may be a moved program folder or a drive not connected
// now: only the program's own default follows without a question. A file
// the user chose is never replaced.
QString followed_database_path(const QString &stored, database_origin origin)
{
    const QString current = default_beside_program(stored);
    if (current.isEmpty() || origin == database_origin::chosen)
        return stored;
    const QFileInfo stored_info(stored);
    const QDir stored_folder(stored_info.path());
    if (!stored_folder.exists())
        return origin == database_origin::default_file ? current : stored;
    const bool other_program_folder = QFileInfo(stored_folder.filePath(kino::settings_file.mid(1))).isFile()
        && QFileInfo(stored_info.path()).canonicalFilePath()
            != QFileInfo(app_paths::application_dir()).canonicalFilePath();
    return other_program_folder ? current : stored;
}

void follow_moved_program_folder(settings_file &file)
{
    const QString stored = file.text(kino::key_base_file);
    const QString followed = followed_database_path(stored, origin_in(file));
    if (followed != stored) {
        file.set(kino::key_base_file, followed);
        file.set(key_base_chosen, 0);
    }
}

} // namespace

namespace {

// The start's completion runs before the window and its translation: what
// it could not write is said with the window's own completion.
settings_write &start_failure()
{
    static settings_write failure;
    return failure;
}

} // namespace

namespace settings {

QString system_language_code()
{
    const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0);
    return language == kino::lang_fr ? kino::lang_fr : kino::lang_en;
}

QString complete_at_start(settings_write *written)
{
    const QString system_language = system_language_code();
    const bool existed = settings_file::exists();
    settings_file file;
    const auto saved = [&] {
        const settings_write outcome = file.save();
        start_failure() = outcome;
        if (written)
            *written = outcome;
    };
    if (!existed) {
        file.set(kino::key_version, kino::app_version);
        file.set(kino::key_lang, system_language);
        file.set(kino::key_keep_name, 1);
        saved();
        return QString();
    }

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
    saved();
    return previous_version;
}

settings_write complete_for_main_window()
{
    // A file that refused the start's completion refuses this one too, for
    // the same reason: said once.
    const settings_write at_start = std::exchange(start_failure(), {});
    if (!settings_file::exists())
        return at_start;
    settings_file file;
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
    if (!file.contains(kino::key_base_file)) {
        file.set(kino::key_base_file, app_paths::file(kino::db_file));
        file.set(key_base_chosen, 0);
    }
    follow_moved_program_folder(file);
    const settings_write written = file.save();
    return at_start.ok() ? written : at_start;
}

void record_database_choice(settings_file &file, const QString &path)
{
    file.set(kino::key_base_file, path);
    file.set(key_base_chosen, 1);
}

QString database_beside_gone_folder()
{
    if (!settings_file::exists())
        return QString();
    const settings_file file;
    const QString stored = file.text(kino::key_base_file);
    if (origin_in(file) != database_origin::unknown || QDir(QFileInfo(stored).path()).exists())
        return QString();
    return default_beside_program(stored);
}

settings_write use_database_beside_program()
{
    if (!settings_file::exists())
        return {};
    settings_file file;
    file.set(kino::key_base_file, app_paths::file(kino::db_file));
    file.set(key_base_chosen, 0);
    return file.save();
}

QString database_path()
{
    const QString configured = read_text(kino::key_base_file);
    return configured.isEmpty() ? app_paths::file(kino::db_file) : configured;
}

QString database_path_as_window_opens()
{
    const QString configured = read_text(kino::key_base_file);
    if (configured.isEmpty())
        return app_paths::file(kino::db_file);
    return followed_database_path(configured, origin_in(settings_file()));
}

QString read_text(const QString &key)
{
    if (!settings_file::exists())
        return QString();
    return settings_file().text(key);
}

} // namespace settings

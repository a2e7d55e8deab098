#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <map>

// How writing the changes to settings.ini ended.
struct settings_write
{
    enum class outcome {
        written, // every change is in the file (or there was none)
        read_only, // the user made the file read-only: it is left as it is
        not_written, // the system refused the file (a read-only folder, a full disk)
    };
    outcome result = outcome::written;
    QString reason; // why nothing was written
    bool ok() const { return result == outcome::written; }
};

// Access to settings.ini next to the program. The file is never held open:
// each access builds one of these, reads, and lets it go. Changes are kept
// until save() (or the end of the object) writes them all at once: the new
// file replaces the old one whole, or the old one stays as it was and no
// reader of the program sees the changes. The file holds the FTP password,
// so it is kept readable and writable by its owner only.
class settings_file
{
    Q_DECLARE_TR_FUNCTIONS(settings_file)

public:
    settings_file();
    // Changes that save() did not write are dropped: every writer saves
    // and says what went wrong.
    ~settings_file() = default;
    settings_file(const settings_file &) = delete;
    settings_file &operator=(const settings_file &) = delete;

    static QString path();
    static bool exists();
    // Whether the user took the write permission away from the file; such a
    // file is never replaced.
    static bool is_read_only();

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const; // the change not yet saved, or the stored value
    QString text(const QString &key) const; // empty when missing
    void set(const QString &key, const QVariant &value);

    // Writes the changes made so far; afterwards there are none.
    settings_write save();

    // What the user is told of a write that failed; empty for a file the
    // user made read-only, which is left as it is without a word.
    static QString failure_text(const settings_write &written);

private:
    QSettings m_settings; // for reading only: save() writes through a private copy
    std::map<QString, QVariant> m_changes;
};

namespace settings {

// "fr" when the system locale is French, "en" otherwise.
QString system_language_code();

// Completes the file before anything else reads it; returns the version text
// the file held before this start (empty when the file or the key was missing).
// `written` says how writing the completion ended.
QString complete_at_start(settings_write *written = nullptr);

// Adds the connection and database keys that are missing, once the main
// window is being built. Does nothing when the file does not exist. When the
// program folder was moved or copied, Base/File follows it to the bdd.db
// beside the program, unless the user chose that file. Returns how writing
// it ended, or the failure of the start's completion before it, which no
// window could say yet.
settings_write complete_for_main_window();

// Base/File as the user chose it in the configuration dialog: such a file
// is never replaced by the one beside the program, present or not.
void record_database_choice(settings_file &file, const QString &path);

// The bdd.db beside the program, when Base/File names the default file of a
// folder that is gone and nothing says whether that was a program folder
// since moved or a drive not connected now (settings written by an earlier
// version): the window asks. Empty otherwise.
QString database_beside_gone_folder();

// The user said the bdd.db beside the program is the catalogue now.
// Returns how writing it ended.
settings_write use_database_beside_program();

// The database file to open: Base/File, or the default next to the program.
// Never writes the file.
QString database_path();

// The database file the main window opens: database_path(), following a
// moved program folder as the window's start does, without writing the file.
QString database_path_as_window_opens();

// Text of one key, or an empty text when the file or key is missing.
QString read_text(const QString &key);

} // namespace settings

#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// Access to settings.ini next to the program. The file is never held open:
// each access builds one of these, reads or writes, and lets it go, which
// writes pending changes to disk. The file holds the FTP password, so it is
// kept readable and writable by its owner only.
class settings_file
{
public:
    settings_file();
    ~settings_file();
    settings_file(const settings_file &) = delete;
    settings_file &operator=(const settings_file &) = delete;

    static QString path();
    static bool exists();

    bool contains(const QString &key) const;
    QString text(const QString &key) const; // empty when missing
    void set(const QString &key, const QVariant &value);

    QSettings &ini() { return m_settings; }

private:
    QSettings m_settings;
};

namespace settings {

// "fr" when the system locale is French, "en" otherwise.
QString system_language_code();

// Completes the file before anything else reads it; returns the version text
// the file held before this start (empty when the file or the key was missing).
QString complete_at_start();

// Adds the connection and database keys that are missing, once the main
// window is being built. Does nothing when the file does not exist. When the
// program folder was moved, Base/File follows it to the bdd.db beside the
// program.
void complete_for_main_window();

// The database file to open: Base/File, or the default next to the program.
// Never writes the file.
QString database_path();

// Text of one key, or an empty text when the file or key is missing.
QString read_text(const QString &key);

} // namespace settings

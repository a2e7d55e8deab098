#pragma once

#include "common/atomic_file.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <vector>

// Where an export goes, once its name is looked at: a file replaced whole
// (a symbolic link followed to the file it names, which is replaced while
// the link stays a link), a device, FIFO or socket written into as a
// stream, the standard output ("-" on the command line), or one of the
// files the program lives on, which no export ever replaces.
struct export_target
{
    enum class kind { file, stream, standard_output, refused };
    kind what = kind::file;
    QString name; // as the user gave it
    QString path; // the file written, links followed; for a refusal, the program's file
    QString refusal; // which of the program's files it is, said to the user
};

// The files the program lives on, by what they are to the user: the
// catalogue, its backup and snapshots, the settings and the program's own
// files. They are told apart from other files by device and inode, so a
// relative name, "..", a symbolic or a hard link reach the same file.
class export_targets
{
    Q_DECLARE_TR_FUNCTIONS(database_menu)

public:
    // The name that writes to the standard output on the command line.
    static const QString standard_output_name;

    // `database_path`: the catalogue in use.
    explicit export_targets(const QString &database_path);

    // What writing to `name` would write; `dash_is_output` when "-" means
    // the standard output (the command line).
    export_target examine(const QString &name, bool dash_is_output) const;

    // What the user is told of a refused name.
    static QString refusal_text(const export_target &target);

private:
    struct owned_file
    {
        QString path;
        QString what;
    };
    void add(const QString &path, const QString &what);
    void add_folder(const QString &folder, const QString &what);
    const owned_file *owner_of(const QString &path) const;

    std::vector<owned_file> m_owned;
};

// Writes what `fill` gives to the target: a file through
// write_file_atomically, a stream or the standard output as it comes.
file_write write_export_target(const export_target &target, const std::function<QString(QIODevice &)> &fill);

#pragma once

#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// How a write that replaces a file ended.
struct file_write
{
    enum class outcome {
        written, // the new content is in place
        not_opened, // no file can be made at the path (missing folder, no rights, a folder there)
        source_failed, // the filler stopped for a reason of its own
        not_written, // the disk took not every byte (a full disk) or the new file could not be put in place
    };
    outcome result = outcome::written;
    QString reason; // why it failed, as the system or the filler said it
    // Written in place, the earlier file was cut or mixed with the new
    // content and could not be put back: neither is whole now.
    bool earlier_lost = false;
    bool ok() const { return result == outcome::written; }
};

// What a file may ask of write_file_atomically beyond the usual.
struct atomic_write_options
{
    // A folder where no temporary file can be made fails the write: the
    // file is never written in place.
    bool never_in_place = false;
    // The rights the new file gets; unset, those the toolkit gives it.
    std::optional<QFileDevice::Permissions> permissions;
};

// Writes the file at `path` anew with what `fill` writes into the device it
// is given; `fill` returns an empty text, or why it had to stop. Each write
// goes to the disk as it comes, so `fill` writes in large pieces. The content
// goes to a temporary file beside the target and replaces the earlier file
// only once every byte of it is on disk, so a failure at any point leaves
// the earlier file as it was. Only a file that can be written inside a
// folder where no temporary file can be made is written in place: the new
// content is made whole in memory first, and room for it taken on the disk
// before the first byte of the earlier file is overwritten, so that a full
// disk or a file-size limit leaves the earlier file as it was. Only an
// error of the disk itself during that overwrite can leave it cut, and the
// outcome then says so (earlier_lost).
file_write write_file_atomically(const QString &path, const std::function<QString(QIODevice &)> &fill,
                                 const atomic_write_options &options = {});

// Copies the file at `source` byte for byte through write_file_atomically:
// the copy at `target` is whole, or the earlier target stays as it was.
// A source that cannot be read fails as source_failed with its reason.
// `after_chunk`, when given, runs after each chunk written: a window can
// paint there during the copy of a large file.
file_write copy_file_atomically(const QString &source, const QString &target,
                                const std::function<void()> &after_chunk = {});

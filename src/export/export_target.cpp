/*
 * Decides what writing to a name given by the user would hit, then writes in the way that fits. An
 * export_targets object holds the resolved path and a description of the files that must not be
 * replaced. examine() resolves the user's name the same way, through followed(), compares it with
 * that list and returns an export_target. write_export_target() then acts on its kind: it refuses,
 * replaces the file atomically, or hands an open device to the caller's fill function.
 */
#include "export_target.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "store/snapshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool stat_of(const QString &path, struct stat &status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

// The file a name leads to, every symbolic link followed, even to a file
// that does not exist yet. A loop of links stays at the last name.
QString followed(const QString &name)
{
    // With /home/u as the current folder and out in it a link to /data, out/page.html becomes
    // /home/u/out/page.html here and /data/page.html at the end.
    QFileInfo file(QFileInfo(name).absoluteFilePath());
    for (int depth = 0; depth < 40 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    // The folder as it really is, so that ".." and linked folders compare.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    // The canonical path is empty when the folder does not exist; the absolute name then stands as
    // it is.
    return folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
}

bool is_stream(const struct stat &status)
{
    return S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

QString system_error(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A socket is reached by connecting to it, not by opening it.
int connect_socket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    // A name of exactly the array's size is refused too, because the terminating zero needs a
    // place: with the 108 bytes of Linux, 107 is the longest that fits. The zero comes from the
    // empty initializer above, not from memcpy.
    if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        errno = ENAMETOOLONG;
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        // close() may change errno, and the caller builds its message from errno after this
        // returns.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Writes into a device that is not replaced: every byte as it comes.
file_write write_stream(QFile &device, const std::function<QString(QIODevice &)> &fill)
{
    const QString source_failure = fill(device);
    // The device is asked first, so its own message wins when fill reports a failure as well. Both
    // callers open it unbuffered, so no write is left to fail in a later flush.
    if (device.error() != QFileDevice::NoError)
        return {file_write::outcome::not_written, device.errorString()};
    if (!source_failure.isEmpty())
        return {file_write::outcome::source_failed, source_failure};
    return {};
}

} // namespace

const QString export_targets::standard_output_name = QStringLiteral("-");

export_targets::export_targets(const QString &database_path)
{
    const QString default_database = app_paths::file(kino::db_file);
    // The default catalogue is protected even while another one is in use. When both are the same
    // file its entries are added twice, which changes nothing, as owner_of() stops at the first
    // match.
    for (const QString &database : {database_path, default_database}) {
        // An empty name would otherwise add bare names such as "-wal", resolved against the
        // current folder.
        if (database.isEmpty())
            continue;
        add(database, tr("the catalogue"));
        for (const char *journal : {"-wal", "-shm", "-journal"})
            add(database + QLatin1String(journal), tr("the catalogue"));
        add(database + QStringLiteral(".backup"), tr("the backup of the catalogue"));
        add_folder(snapshots::folder_of(database), tr("a snapshot of the catalogue"));
    }
    add(app_paths::file(kino::settings_file), tr("the settings file"));
    add(QCoreApplication::applicationFilePath(), tr("a file of the program"));
    add(app_paths::file(QStringLiteral("/kinoshelf")), tr("a file of the program"));
    add(app_paths::file(QStringLiteral("/kinoshelf.png")), tr("a file of the program"));
    add_folder(app_paths::file(kino::lang_dir), tr("a file of the program"));
    add_folder(app_paths::file(QStringLiteral("/help")), tr("a file of the program"));
}

void export_targets::add(const QString &path, const QString &what)
{
    m_owned.push_back({followed(path), what});
}

void export_targets::add_folder(const QString &folder, const QString &what)
{
    const QDir dir(folder);
    // Takes the files directly in the folder, not those in its subfolders. Without QDir::Hidden
    // the dot files would be left out; a missing folder adds nothing.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        add(dir.filePath(name), what);
}

const export_targets::owned_file *export_targets::owner_of(const QString &path) const
{
    struct stat target
    {
    };
    const bool exists = stat_of(path, target);
    for (const owned_file &owned : m_owned) {
        // A file not made yet is known by its name alone.
        if (owned.path == path)
            return &owned;
        struct stat status
        {
        };
        // Inode numbers are unique only within one device, so both must match. This finds a hard
        // link, whose path differs from the owned one.
        if (exists && stat_of(owned.path, status) && status.st_dev == target.st_dev && status.st_ino == target.st_ino)
            return &owned;
    }
    return nullptr;
}

export_target export_targets::examine(const QString &name, bool dash_is_output) const
{
    export_target target;
    target.name = name;
    if (dash_is_output && name == standard_output_name) {
        target.what = export_target::kind::standard_output;
        return target;
    }
    target.path = followed(name);
    // Tested before the kind of file, so an owned file is refused whatever it is. For a hard link,
    // the path reported is the program's name for the file, not the one the user reached it by.
    if (const owned_file *owned = owner_of(target.path)) {
        target.what = export_target::kind::refused;
        target.path = owned->path;
        target.refusal = owned->what;
        return target;
    }
    struct stat status
    {
    };
    // A name that stat cannot reach, such as a file not made yet, keeps the default kind, file.
    if (stat_of(target.path, status) && is_stream(status))
        target.what = export_target::kind::stream;
    return target;
}

QString export_targets::refusal_text(const export_target &target)
{
    return tr("%1 is %2 (%3).\nAn export never replaces it: nothing is written. Choose another file.")
        .arg(QDir::toNativeSeparators(target.name), target.refusal, QDir::toNativeSeparators(target.path));
}

file_write write_export_target(const export_target &target, const std::function<QString(QIODevice &)> &fill)
{
    switch (target.what) {
    case export_target::kind::refused:
        return {file_write::outcome::not_opened, export_targets::refusal_text(target)};
    case export_target::kind::file:
        return write_file_atomically(target.path, fill);
    case export_target::kind::standard_output: {
        std::fflush(stdout); // what the program said before comes first
        QFile output;
        // Without a handle flag QFile leaves the descriptor open when it is destroyed, so the
        // program can still print afterwards.
        if (!output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
            return {file_write::outcome::not_opened, output.errorString()};
        return write_stream(output, fill);
    }
    case export_target::kind::stream:
        break;
    }
    struct stat status
    {
    };
    int fd = -1;
    // The target says only that it is a stream, so the status is read again to tell a socket from
    // the rest. Opening a FIFO for writing waits until something has it open for reading.
    if (stat_of(target.path, status) && S_ISSOCK(status.st_mode))
        fd = connect_socket(target.path);
    else // never truncated, never made: a device or a FIFO is only written into
        fd = ::open(QFile::encodeName(target.path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {file_write::outcome::not_opened, system_error(errno)};
    QFile device;
    // On success the QFile owns the descriptor and closes it when destroyed; on failure it does
    // not, hence the close by hand.
    if (!device.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {file_write::outcome::not_opened, device.errorString()};
    }
    return write_stream(device, fill);
}

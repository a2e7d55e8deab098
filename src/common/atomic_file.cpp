#include "atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives every write to the file whole. When the disk fills up during a
// write, the system takes part of it and says nothing; the write of the
// rest then fails with the system's reason ("No space left on device"),
// which the file keeps.
class whole_writes : public QIODevice
{
public:
    explicit whole_writes(QFileDevice &file)
        : m_file(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        for (qint64 done = 0; done < size;) {
            const qint64 written = m_file.write(data + done, size - done);
            if (written <= 0) {
                setErrorString(m_file.errorString());
                return -1;
            }
            done += written;
        }
        return size;
    }

private:
    QFileDevice &m_file;
};

QString system_error(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Where no file can be made beside it (the user may write the file but not
// its folder), a file that can still be opened for writing.
bool only_in_place(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // Opened as the write will open it: the rights that apply are the
    // process's own, which access() does not ask about.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Writes `content` over the file at `path`. The room for it is taken
// first: a disk without it, or a file-size limit, fails before anything of
// the earlier file is overwritten.
file_write overwrite_in_place(const QString &path, const QByteArray &content)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return {file_write::outcome::not_opened, system_error(errno)};
    struct stat before
    {
    };
    const off_t earlier_size = fstat(fd, &before) == 0 ? before.st_size : 0;
    const auto fail = [&](int error, bool lost) {
        // Whatever the reservation added beyond the earlier end goes again.
        if (!lost && ftruncate(fd, earlier_size) != 0)
            lost = true;
        ::close(fd);
        file_write failure {file_write::outcome::not_written, system_error(error)};
        failure.earlier_lost = lost;
        return failure;
    };
    // A file-size limit stops a write at its offset, even inside the
    // earlier file: said before the first byte is written.
    rlimit size_limit {};
    if (getrlimit(RLIMIT_FSIZE, &size_limit) == 0 && size_limit.rlim_cur != RLIM_INFINITY
        && static_cast<rlim_t>(content.size()) > size_limit.rlim_cur)
        return fail(EFBIG, false);
    if (content.size() > 0) {
        const int reserved = posix_fallocate(fd, 0, content.size());
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            return fail(reserved, false);
    }
    for (qsizetype done = 0; done < content.size();) {
        const ssize_t written = ::pwrite(fd, content.constData() + done, content.size() - done, done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? errno : ENOSPC, done > 0);
        done += written;
    }
    if (ftruncate(fd, content.size()) != 0 || fsync(fd) != 0)
        return fail(errno, true);
    if (::close(fd) != 0)
        return {file_write::outcome::not_written, system_error(errno)};
    return {};
}

file_write write_in_place(const QString &path, const std::function<QString(QIODevice &)> &fill)
{
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    const QString source_failure = fill(content);
    if (!source_failure.isEmpty())
        return {file_write::outcome::source_failed, source_failure};
    return overwrite_in_place(path, content.data());
}

} // namespace

file_write write_file_atomically(const QString &path, const std::function<QString(QIODevice &)> &fill,
                                 const atomic_write_options &options)
{
    QSaveFile file(path);
    // Unbuffered: a write that fails says so at once, with its reason,
    // instead of in a later flush that no longer knows it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The toolkit's own fallback would empty the file before writing.
        if (!options.never_in_place && only_in_place(path))
            return write_in_place(path, fill);
        return {file_write::outcome::not_opened, file.errorString()};
    }
    if (options.permissions)
        file.setPermissions(*options.permissions);

    whole_writes device(file);
    const QString source_failure = fill(device);
    // A write that fell short is the first reason, whatever the filler
    // said after it.
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {file_write::outcome::not_written, reason};
    }
    if (!source_failure.isEmpty()) {
        file.cancelWriting();
        return {file_write::outcome::source_failed, source_failure};
    }
    if (!file.commit())
        return {file_write::outcome::not_written, file.errorString()};
    return {};
}

file_write copy_file_atomically(const QString &source, const QString &target, const std::function<void()> &after_chunk)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return {file_write::outcome::source_failed, input.errorString()};
    return write_file_atomically(target, [&input, &after_chunk](QIODevice &output) {
        constexpr qint64 chunk_size = 1 << 20;
        while (!input.atEnd()) {
            const QByteArray chunk = input.read(chunk_size);
            if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
                return input.errorString();
            if (output.write(chunk) != chunk.size())
                return output.errorString();
            if (after_chunk)
                after_chunk();
        }
        return QString();
    });
}

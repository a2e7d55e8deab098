#include "atomic_file.h"

#include <QFile>
#include <QSaveFile>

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

} // namespace

file_write write_file_atomically(const QString &path, const std::function<QString(QIODevice &)> &fill)
{
    QSaveFile file(path);
    // Taken only when the folder refuses the temporary file for lack of
    // rights; any other failure to make it fails the open.
    file.setDirectWriteFallback(true);
    // Unbuffered: a write that fails says so at once, with its reason,
    // instead of in a later flush that no longer knows it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {file_write::outcome::not_opened, file.errorString()};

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

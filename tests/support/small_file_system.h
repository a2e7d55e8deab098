#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A real full disk: while it lives, `folder` is a file system of a few
// kilobytes for the calling thread. The thread moves into a mount namespace
// of its own for it, so nothing outside the test sees the mount; it needs
// root rights (or at least the right to mount), and says why when it has
// none.
class small_file_system
{
public:
    small_file_system(const QString &folder, int kilobytes)
        : m_folder(folder.toLocal8Bit())
    {
        m_home_namespace = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        m_unshared = m_home_namespace >= 0 && unshare(CLONE_NEWNS) == 0;
        if (!m_unshared) {
            fail("cannot have a mount namespace of its own");
            return;
        }
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            fail("cannot keep mounts private");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        m_mounted = mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
        if (!m_mounted)
            fail("cannot mount a small file system");
    }
    ~small_file_system()
    {
        if (m_mounted)
            umount2(m_folder.constData(), MNT_DETACH);
        if (m_unshared)
            setns(m_home_namespace, CLONE_NEWNS);
        if (m_home_namespace >= 0)
            close(m_home_namespace);
    }
    small_file_system(const small_file_system &) = delete;
    small_file_system &operator=(const small_file_system &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    void fail(const char *what)
    {
        m_error = QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    }

    QByteArray m_folder;
    int m_home_namespace = -1;
    bool m_unshared = false;
    bool m_mounted = false;
    QString m_error;
};

#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the calling thread is held to the permission bits of
// files and folders even when the tests run as root: it lays down the
// capability that lets root write anywhere, and takes it up again at the
// end. For any other user it changes nothing, as the bits already apply.
class file_permissions_apply
{
public:
    file_permissions_apply()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~file_permissions_apply()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    file_permissions_apply(const file_permissions_apply &) = delete;
    file_permissions_apply &operator=(const file_permissions_apply &) = delete;

private:
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_lowered = false;
};

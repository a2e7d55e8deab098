#pragma once

#include <csignal>
#include <sys/resource.h>

// Lets writes stop at `limit` bytes per file while it lives, the way a full
// disk would stop them.
class file_size_limit
{
public:
    explicit file_size_limit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~file_size_limit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_saved_handler);
    }

private:
    rlimit m_saved {};
    void (*m_saved_handler)(int) = nullptr;
};

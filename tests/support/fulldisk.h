#pragma once
// A full disk for a test, made without privileges.

#include <csignal>

#include <sys/resource.h>

namespace velmora::testing {

// A file system that is full past a given size: no file of this process may
// grow beyond the limit, and with SIGXFSZ ignored a write past it fails
// (EFBIG) as one on a full disk does. The limit holds for the whole process
// while the object lives.
class FullDiskPast
{
public:
    explicit FullDiskPast(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FullDiskPast()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FullDiskPast(const FullDiskPast &) = delete;
    FullDiskPast &operator=(const FullDiskPast &) = delete;
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

} // namespace velmora::testing

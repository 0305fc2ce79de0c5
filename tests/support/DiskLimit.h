#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testing_support {

// While it lives, no file of this process can grow past `bytes`: writes beyond fail as on a disk that
// has filled up (EFBIG instead of ENOSPC, seen by the program as a short write).
class DiskLimit {
public:
    explicit DiskLimit(rlim_t bytes);
    ~DiskLimit();
    DiskLimit(const DiskLimit&) = delete;
    DiskLimit& operator=(const DiskLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace testing_support

#include "DiskLimit.h"

namespace testing_support {

DiskLimit::DiskLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    // Past the limit the kernel also sends SIGXFSZ, whose default ends the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

DiskLimit::~DiskLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

} // namespace testing_support

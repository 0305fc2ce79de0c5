#include "Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench_support {

// /proc files claim a size of 0, which QFile takes at its word: read them with stdio.
qint64 statusKilobytes(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    qint64 kilobytes = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            kilobytes = std::atoll(line + std::strlen(field));
    std::fclose(status);
    return kilobytes;
}

bool resetPeak() {
    FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (!clear) return false;
    const bool written = std::fputs("5", clear) >= 0;
    return std::fclose(clear) == 0 && written;
}

} // namespace bench_support

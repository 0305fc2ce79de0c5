#pragma once

#include <QtGlobal>

namespace bench_support {

// A "VmRSS:"/"VmHWM:"-style field of /proc/self/status in kilobytes, or -1.
qint64 statusKilobytes(const char* field);

// Resets the peak resident size to the current one (Linux 4.0 and later).
bool resetPeak();

} // namespace bench_support

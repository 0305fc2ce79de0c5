#pragma once

namespace bench_support {

// Runs this benchmark program again with the one argument `argument`, its output going where this
// program's goes, so that a measurement starts from a fresh process (a first show, a clean heap).
// True when it ran and ended well; otherwise says so on the error output, naming `what`.
bool runInOwnProcess(const char* program, const char* argument, const char* what);

} // namespace bench_support

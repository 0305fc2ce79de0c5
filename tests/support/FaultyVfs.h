#pragma once

#include <QtGlobal>

#include <functional>

namespace testing_support {

// While it lives, the default SQLite file system is one whose writes fail with SQLITE_FULL once a
// budget of bytes is spent, as a full disk does (and, unlike a read-only file, also for root).
class FaultyVfs {
public:
    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // -1: writes never fail.
    void failWritesAfter(qint64 bytes);
    // Called before each write reaches the file; empty: none.
    void beforeEachWrite(std::function<void()> hook);
};

} // namespace testing_support

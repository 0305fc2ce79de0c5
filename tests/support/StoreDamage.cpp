/*
 * Finds an index's root page through SQLite's schema table, then damages that page with plain file
 * writes that SQLite does not see.
 */
#include "StoreDamage.h"

#include <QFile>

#include <sqlite3.h>

namespace testing_support {

qint64 rootPageOf(const QString& path, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    const qint64 page = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return page;
}

bool flipIndexKeyBit(const QString& path, const char* index) {
    const qint64 page = rootPageOf(path, index);
    QFile file(path);
    // Pages count from 1, so page 3 ends at byte 12287. Page 1 holds the schema, and 0 means not
    // found.
    if (page < 2 || !file.open(QIODevice::ReadWrite) || !file.seek(page * 4096 - 1)) return false;
    char byte = 0;
    // Reading advanced the position, hence the second seek.
    return file.getChar(&byte) && file.seek(page * 4096 - 1) && file.putChar(char(byte ^ 0x04));
}

} // namespace testing_support

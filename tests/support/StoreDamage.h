#pragma once

#include <QString>

namespace testing_support {

// The first page of the table or index `name` of the SQLite file at `path`; 0 when there is none.
qint64 rootPageOf(const QString& path, const char* name);

// Flips one bit of the last byte of the index's first page (pages of 4096 bytes): the key of its
// first entry then names a row its table does not have, while every page stays well formed, so
// that SQLite's quick check passes and only the full integrity check sees the damage. False when
// the file or the index cannot be reached.
bool flipIndexKeyBit(const QString& path, const char* index);

} // namespace testing_support

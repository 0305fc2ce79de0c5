#pragma once

#include "kit/core/Error.h"
#include "kit/data/Model.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

namespace kit::data {

class Object;

// A row of a join table: `owner` is the relationship whose table holds it (see Store::joinOwner).
struct JoinRow {
    const RelationshipDescription* owner = nullptr;
    Object* source = nullptr; // an object of owner's entity
    Object* member = nullptr; // an object of owner's destination
    friend bool operator==(const JoinRow&, const JoinRow&) = default;
};
size_t qHash(const JoinRow& row, size_t seed = 0);

// The SQLite file of a context. One table per entity, named as the entity, with the key column
// "pk", a column per attribute and one per to-one relationship (the destination's key); a to-many
// relationship whose inverse is to-many, or that has none, is a join table "<Entity>_<relationship>"
// with the columns "source" and "destination"; the table "metadata" holds the model's fingerprint.
//
// A file is opened only when it is a store of this very model and SQLite finds it whole: its
// header, its metadata, SQLite's integrity check and its tables and columns are looked at before
// anything is written, and a file that fails a check is never written; the one exception is an
// index that no longer matches its table, which is rebuilt when that makes the file pass. The log is read
// with the file, never judged apart from it. A new file gets its schema in a temporary file that is then
// renamed into place, so a crash never leaves half a store under the store's name. Every save is one
// transaction; the journal is a write-ahead log with synchronous=FULL, so that a save that reported success
// survives a power cut, not only a crash of the program. Closing writes the log back into the file and
// removes it; a log found beside a file whose last writer closed it so is refused, never read. One connection
// at a time is the store's writer (a lock the system lets go when its process ends); one opened while another
// writes only reads: its saves are refused. A save whose update or delete finds no row fails.
class Store {
public:
    static constexpr const char* errorDomain = "kit.store";
    enum ErrorCode {
        CannotOpen = 1,    // the file cannot be read
        NotAStore = 2,     // not an SQLite file, or one without our metadata
        ModelMismatch = 3, // a store of another data model
        Damaged = 4,       // truncated or corrupt
        CannotCreate = 5,  // a new store cannot be made in that folder
        ReadOnly = 6,      // the file cannot be written
        LoadFailed = 7,    // reading the records failed
        SaveFailed = 8,    // a save failed and was rolled back
        DiskFull = 9,      // the store cannot be opened for want of space
        ForeignLog = 10,   // a log lies beside a file that was closed cleanly: it is not the file's own
    };

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens the store at `path`, making a new one when no file is there.
    static std::unique_ptr<Store> open(const QString& path, std::shared_ptr<const Model> model,
                                       Error* error = nullptr);

    // For a to-many relationship kept in a join table, the side whose table holds the rows (one of
    // the pair, the same for both); null for the other relationships.
    static const RelationshipDescription* joinOwner(const RelationshipDescription& relationship);

    // True when this connection may write: it took the writer's lock at open.
    bool isWriter() const;
    // True when the open found indexes that no longer matched their tables and rebuilt them.
    bool rebuiltIndexes() const;

private:
    friend class Context;
    struct Impl;
    explicit Store(std::unique_ptr<Impl> impl);

    // Every object of the store by entity index, in key order, relationships resolved.
    using Graph = std::vector<std::vector<std::unique_ptr<Object>>>;
    bool load(Graph* graph, Error* error);
    // The rows of the entity's table; -1 when they cannot be counted.
    qint64 rowCount(const EntityDescription& entity);
    // Writes the changed objects (inserted, updated or deleted) and the join rows (true: added) in one
    // transaction. On success *newKeys holds the keys given to the inserted objects; on failure
    // nothing is written and nothing of the objects is touched.
    bool save(const QList<Object*>& changed, const QList<QPair<JoinRow, bool>>& rows,
              QHash<Object*, qint64>* newKeys, Error* error);

    std::unique_ptr<Impl> d_;
};

} // namespace kit::data

#include "kit/data/Store.h"

#include "kit/data/AttributeSlots.h"
#include "kit/data/AttributeValue.h"
#include "kit/data/Decimal.h"
#include "kit/data/Object.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>
#include <QTemporaryFile>
#include <QTimeZone>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit::data {

namespace {

constexpr int kFormatVersion = 1;

QByteArray quoted(const QString& identifier) {
    return '"' + identifier.toUtf8().replace('"', "\"\"") + '"';
}

const char* columnType(AttributeType type) {
    switch (type) {
    case AttributeType::String:
    case AttributeType::Decimal:
        return "TEXT";
    case AttributeType::Integer:
    case AttributeType::Boolean:
    case AttributeType::Date:
        return "INTEGER";
    case AttributeType::Double:
        return "REAL";
    case AttributeType::Binary:
    case AttributeType::AttributedText:
    case AttributeType::Dictionary:
        return "BLOB";
    }
    return "BLOB";
}

QByteArray joinTable(const RelationshipDescription& owner) {
    return quoted(owner.entity->name + u'_' + owner.name);
}

std::vector<const RelationshipDescription*> joinOwners(const Model& model) {
    std::vector<const RelationshipDescription*> owners;
    for (const auto& entity : model.entities())
        for (const RelationshipDescription& relationship : entity->relationships)
            if (Store::joinOwner(relationship) == &relationship) owners.push_back(&relationship);
    return owners;
}

// The columns of an entity's table after "pk": the attributes, then the to-one relationships.
QByteArray columnList(const EntityDescription& entity) {
    QByteArrayList columns{quoted(QStringLiteral("pk"))};
    for (const AttributeDescription& attribute : entity.attributes)
        columns << quoted(attribute.name);
    for (const RelationshipDescription& relationship : entity.relationships)
        if (!relationship.toMany) columns << quoted(relationship.name);
    return columns.join(", ");
}

QByteArrayList schemaStatements(const Model& model) {
    QByteArrayList statements;
    for (const auto& entity : model.entities()) {
        QByteArrayList columns{quoted(QStringLiteral("pk")) + " INTEGER PRIMARY KEY"};
        for (const AttributeDescription& attribute : entity->attributes)
            columns << quoted(attribute.name) + ' ' + columnType(attribute.type);
        for (const RelationshipDescription& relationship : entity->relationships)
            if (!relationship.toMany) columns << quoted(relationship.name) + " INTEGER";
        statements << "CREATE TABLE " + quoted(entity->name) + " (" + columns.join(", ") + ')';
    }
    for (const RelationshipDescription* owner : joinOwners(model)) {
        statements << "CREATE TABLE " + joinTable(*owner) +
                          " (\"source\" INTEGER NOT NULL, \"destination\" INTEGER NOT NULL,"
                          " PRIMARY KEY (\"source\", \"destination\")) WITHOUT ROWID";
        statements << "CREATE INDEX " +
                          quoted(owner->entity->name + u'_' + owner->name + QStringLiteral("_destination")) +
                          " ON " + joinTable(*owner) + " (\"destination\")";
    }
    statements << "CREATE TABLE \"metadata\" (\"key\" TEXT PRIMARY KEY, \"value\" TEXT)";
    return statements;
}

Error storeError(Store::ErrorCode code, const QString& description, const QString& reason = {}) {
    return Error{Store::errorDomain, code, description, reason};
}

QString sqliteMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

quint32 bigEndian(const QByteArray& bytes, int offset, int size) {
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// A log beside the file that holds anything: the file alone may then be short of pages that the
// log still holds (a checkpoint writes page 1 first), so only SQLite itself can judge it.
bool hasLog(const QString& path) {
    return QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

// The first look at a file, with plain reads: an SQLite file, and, when no log stands beside it, one
// whose size agrees with its header.
bool checkHeader(const QString& path, const QString& storeName, Error* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error,
                 storeError(Store::CannotOpen, QStringLiteral("The file \"%1\" cannot be read.").arg(path),
                            file.errorString()));
        return false;
    }
    const qint64 size = file.size();
    const QByteArray header = file.read(100);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 100 || !header.startsWith(magic)) {
        setError(error, storeError(Store::NotAStore,
                                   QStringLiteral("The file \"%1\" is not a %2 store.").arg(path, storeName),
                                   size == 0 ? QStringLiteral("The file is empty.") : QString()));
        return false;
    }
    const quint32 rawPageSize = bigEndian(header, 16, 2);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    const bool powerOfTwo = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    const quint32 changeCounter = bigEndian(header, 24, 4);
    const quint32 pages = bigEndian(header, 28, 4);
    const quint32 validFor = bigEndian(header, 92, 4);
    const bool pagesKnown = pages != 0 && changeCounter == validFor && !hasLog(path);
    if (!powerOfTwo || size % pageSize != 0 || (pagesKnown && size < qint64(pages) * pageSize)) {
        setError(error,
                 storeError(Store::Damaged, QStringLiteral("The file \"%1\" is damaged.").arg(path),
                            QStringLiteral("It is shorter than its header says: part of it is missing.")));
        return false;
    }
    return true;
}

Error damaged(const QString& path, const QString& reason) {
    return storeError(Store::Damaged, QStringLiteral("The file \"%1\" is damaged.").arg(path), reason);
}

bool isDamage(int code) {
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// Reads the metadata through the connection that will be used, so that the log is read too. Only
// reads: nothing is written to a file that is not a store of this model.
bool checkMetadata(sqlite3* db, const QString& path, const Model& model, Error* error) {
    const QString storeName = model.name();
    QHash<QString, QString> metadata;
    int code = Store::NotAStore;
    QString reason;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT \"key\", \"value\" FROM \"metadata\"", -1, &statement, nullptr) ==
        SQLITE_OK) {
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            metadata.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
        if (step != SQLITE_DONE) {
            code = isDamage(step) ? Store::Damaged : Store::CannotOpen;
            reason = sqliteMessage(db);
        }
    } else {
        // SQLITE_ERROR: no metadata table, so not a store of ours; anything else keeps it from being read.
        const int failure = sqlite3_extended_errcode(db);
        code = isDamage(failure)         ? Store::Damaged
               : failure == SQLITE_ERROR ? Store::NotAStore
                                         : Store::CannotOpen;
        reason = sqliteMessage(db);
    }
    sqlite3_finalize(statement);

    if (code == Store::Damaged) {
        setError(error, damaged(path, reason));
        return false;
    }
    if (code == Store::CannotOpen) {
        setError(error, storeError(Store::CannotOpen,
                                   QStringLiteral("The file \"%1\" cannot be read.").arg(path), reason));
        return false;
    }
    if (!metadata.contains(QStringLiteral("fingerprint"))) {
        setError(error, storeError(Store::NotAStore,
                                   QStringLiteral("The file \"%1\" is not a %2 store.").arg(path, storeName),
                                   reason));
        return false;
    }
    if (metadata.value(QStringLiteral("fingerprint")) != QString::fromLatin1(model.fingerprint()) ||
        metadata.value(QStringLiteral("formatVersion")) != QString::number(kFormatVersion)) {
        setError(
            error,
            storeError(
                Store::ModelMismatch,
                QStringLiteral("The file \"%1\" was made by another version of the data model.").arg(path),
                QStringLiteral("It is left as it is; open it with the version that made it.")));
        return false;
    }
    return true;
}

bool execute(sqlite3* db, const QByteArray& sql) {
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Every line of SQLite's full check: "ok", or what it found wrong. Empty when it could not run.
QString integrityVerdict(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    QStringList lines;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        if (step != SQLITE_DONE) lines.clear();
    }
    sqlite3_finalize(statement);
    return lines.join(u'\n');
}

// SQLite's full check of every page, table and index: damage found at open is never written into
// further. An index is only a copy of its table's rows in another order, so indexes that fail are
// rebuilt from their tables when that makes the whole check pass; otherwise nothing is written.
bool checkIntegrity(sqlite3* db, const QString& path, bool* rebuilt, Error* error) {
    const QString verdict = integrityVerdict(db);
    if (verdict == u"ok") return true;
    const QString reason = verdict.isEmpty() ? sqliteMessage(db) : verdict;
    if (!verdict.isEmpty() && execute(db, "BEGIN IMMEDIATE")) {
        if (execute(db, "REINDEX") && integrityVerdict(db) == u"ok" && execute(db, "COMMIT")) {
            *rebuilt = true;
            return true;
        }
        if (!sqlite3_get_autocommit(db)) execute(db, "ROLLBACK");
    }
    setError(error, damaged(path, reason));
    return false;
}

// The columns of one table, by name.
QSet<QString> columnsOf(sqlite3* db, const QString& table) {
    QSet<QString> columns;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT \"name\" FROM pragma_table_info(?)", -1, &statement, nullptr) ==
        SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW)
            columns.insert(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    return columns;
}

// Every table and column the model needs is there: a store whose schema was cut would otherwise
// fail at every save.
bool checkSchema(sqlite3* db, const QString& path, const Model& model, Error* error) {
    const auto missing = [&](const QString& table, const QString& column) {
        setError(
            error,
            damaged(path, column.isEmpty()
                              ? QStringLiteral("The table \"%1\" is missing.").arg(table)
                              : QStringLiteral("The table \"%1\" has no column \"%2\".").arg(table, column)));
        return false;
    };
    const auto check = [&](const QString& table, const QStringList& needed) {
        const QSet<QString> columns = columnsOf(db, table);
        if (columns.isEmpty()) return missing(table, {});
        for (const QString& column : needed)
            if (!columns.contains(column)) return missing(table, column);
        return true;
    };
    for (const auto& entity : model.entities()) {
        QStringList needed{QStringLiteral("pk")};
        for (const AttributeDescription& attribute : entity->attributes)
            needed << attribute.name;
        for (const RelationshipDescription& relationship : entity->relationships)
            if (!relationship.toMany) needed << relationship.name;
        if (!check(entity->name, needed)) return false;
    }
    for (const RelationshipDescription* owner : joinOwners(model))
        if (!check(owner->entity->name + u'_' + owner->name,
                   {QStringLiteral("source"), QStringLiteral("destination")}))
            return false;
    return true;
}

// Double-quoted names never fall back to text literals: a missing column is an error, not every
// row's value.
void configure(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

bool journalIsWal(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal") == 0;
    sqlite3_finalize(statement);
    return wal;
}

void removeSideFiles(const QString& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Makes the schema in a temporary file of the same folder and renames it to `path` once complete.
bool createStore(const QString& path, const Model& model, Error* error) {
    const QFileInfo info(path);
    const auto failed = [&](const QString& reason) {
        setError(error,
                 storeError(Store::CannotCreate,
                            QStringLiteral("A new store cannot be made at \"%1\".").arg(path), reason));
        return false;
    };
    if (!QFileInfo(info.absolutePath()).isDir())
        return failed(QStringLiteral("The folder \"%1\" does not exist.").arg(info.absolutePath()));
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open()) return failed(temporary.errorString());
    temporary.close();

    sqlite3* db = nullptr;
    bool made = sqlite3_open_v2(QFile::encodeName(temporary.fileName()).constData(), &db,
                                SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (made) configure(db);
    // The schema is written with a rollback journal, so that it lies in the file itself; the
    // write-ahead log is switched on afterwards.
    made = made && execute(db, "BEGIN IMMEDIATE");
    for (const QByteArray& statement : schemaStatements(model))
        made = made && execute(db, statement);
    sqlite3_stmt* insert = nullptr;
    made = made && sqlite3_prepare_v2(db, "INSERT INTO \"metadata\" (\"key\", \"value\") VALUES (?, ?)", -1,
                                      &insert, nullptr) == SQLITE_OK;
    const QList<QPair<QByteArray, QByteArray>> metadata{{"fingerprint", model.fingerprint()},
                                                        {"formatVersion", QByteArray::number(kFormatVersion)},
                                                        {"model", model.name().toUtf8()}};
    for (const auto& [key, value] : metadata) {
        if (!made) break;
        sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        made = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    made = made && execute(db, "COMMIT") && journalIsWal(db);
    const QString reason = sqliteMessage(db);
    made = sqlite3_close(db) == SQLITE_OK && made;
    removeSideFiles(temporary.fileName());
    if (!made) return failed(reason);
    if (!temporary.rename(path)) return failed(temporary.errorString());
    temporary.setAutoRemove(false);
    return true;
}

void bindValue(sqlite3_stmt* statement, int column, const QVariant& value, AttributeType type) {
    if (!value.isValid()) {
        sqlite3_bind_null(statement, column);
        return;
    }
    const auto bindText = [&](const QByteArray& text) {
        sqlite3_bind_text(statement, column, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    };
    const auto bindBlob = [&](const QByteArray& bytes) {
        sqlite3_bind_blob(statement, column, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    };
    switch (type) {
    case AttributeType::String:
        bindText(value.toString().toUtf8());
        break;
    case AttributeType::Integer:
        sqlite3_bind_int64(statement, column, value.toLongLong());
        break;
    case AttributeType::Double:
        sqlite3_bind_double(statement, column, value.toDouble());
        break;
    case AttributeType::Boolean:
        sqlite3_bind_int(statement, column, value.toBool() ? 1 : 0);
        break;
    case AttributeType::Date:
        sqlite3_bind_int64(statement, column, value.toDateTime().toMSecsSinceEpoch());
        break;
    case AttributeType::Decimal:
        bindText(value.value<Decimal>().toString().toUtf8());
        break;
    case AttributeType::Binary:
        bindBlob(value.toByteArray());
        break;
    case AttributeType::AttributedText:
    case AttributeType::Dictionary:
        bindBlob(storedFormOf(value, type));
        break;
    }
}

QByteArray blobOf(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(statement, column));
}

QString textOf(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

QVariant readValue(sqlite3_stmt* statement, int column, AttributeType type) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return {};
    switch (type) {
    case AttributeType::String:
        return textOf(statement, column);
    case AttributeType::Integer:
        return QVariant::fromValue(qint64(sqlite3_column_int64(statement, column)));
    case AttributeType::Double:
        return sqlite3_column_double(statement, column);
    case AttributeType::Boolean:
        return sqlite3_column_int64(statement, column) != 0;
    case AttributeType::Date:
        // An instant; the object shows it in local time.
        return QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, column), Qt::UTC);
    case AttributeType::Decimal: {
        bool ok = false;
        const Decimal decimal = Decimal::fromString(textOf(statement, column), &ok);
        return ok ? QVariant::fromValue(decimal) : QVariant();
    }
    case AttributeType::Binary:
        return blobOf(statement, column);
    case AttributeType::AttributedText:
    case AttributeType::Dictionary:
        return QVariant::fromValue(StoredForm{blobOf(statement, column)});
    }
    return {};
}

// The last few distinct texts of a column. Many records repeat a text (a unit, a technique, a
// country): those share one string instead of holding a copy each.
class RecentTexts {
public:
    QString text(sqlite3_stmt* statement, int column) {
        const QByteArrayView bytes(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                   sqlite3_column_bytes(statement, column));
        for (const Entry& entry : entries_)
            if (entry.used && entry.bytes == bytes) return entry.text;
        Entry& entry = entries_[next_++ % entries_.size()];
        entry.used = true;
        entry.bytes = bytes.toByteArray();
        entry.text = textOf(statement, column);
        return entry.text;
    }

private:
    struct Entry {
        bool used = false;
        QByteArray bytes;
        QString text;
    };
    std::array<Entry, 4> entries_;
    size_t next_ = 0;
};

// Reads a column into an object's slot, the common kinds without a QVariant in between.
void readInto(AttributeSlots* values, int index, sqlite3_stmt* statement, int column, AttributeType type,
              RecentTexts* recent) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return;
    switch (type) {
    case AttributeType::String:
        values->setText(index, recent->text(statement, column));
        return;
    case AttributeType::Integer:
    case AttributeType::Date:
        values->setInteger(index, sqlite3_column_int64(statement, column));
        return;
    case AttributeType::Boolean:
        values->setInteger(index, sqlite3_column_int64(statement, column) != 0 ? 1 : 0);
        return;
    case AttributeType::Double:
        values->setDouble(index, sqlite3_column_double(statement, column));
        return;
    default:
        values->setValue(index, readValue(statement, column, type));
    }
}

using Objects = std::vector<std::unique_ptr<Object>>;

// Where the objects of an entity (in key order) are by key: an array over the span of the keys when
// they are dense, as the keys a store gives are, else a binary search.
class KeyIndex {
public:
    explicit KeyIndex(const Objects& objects)
        : objects_(&objects) {
        if (objects.empty()) return;
        first_ = objects.front()->primaryKey();
        const quint64 span = quint64(objects.back()->primaryKey()) - quint64(first_) + 1;
        if (span > 2 * quint64(objects.size()) + 64) return;
        dense_.assign(size_t(span), -1);
        for (size_t i = 0; i < objects.size(); ++i)
            dense_[size_t(quint64(objects[i]->primaryKey()) - quint64(first_))] = qint32(i);
    }

    // The position of the object with key `pk`, or -1.
    qint32 position(qint64 pk) const {
        if (!dense_.empty()) {
            const quint64 at = quint64(pk) - quint64(first_);
            return at < dense_.size() ? dense_[size_t(at)] : -1;
        }
        const auto it = std::lower_bound(
            objects_->begin(), objects_->end(), pk,
            [](const std::unique_ptr<Object>& o, qint64 key) { return o->primaryKey() < key; });
        return it != objects_->end() && (*it)->primaryKey() == pk ? qint32(it - objects_->begin()) : -1;
    }
    Object* find(qint64 pk) const {
        const qint32 at = position(pk);
        return at < 0 ? nullptr : (*objects_)[size_t(at)].get();
    }

private:
    const Objects* objects_;
    qint64 first_ = 0;
    std::vector<qint32> dense_;
};

constexpr qint64 kNoKey = std::numeric_limits<qint64>::min();

// The rows of one table as read, ready to be moved into objects: keys, the attribute slots of each
// row, and the keys of its to-one relationships (kNoKey for none).
struct TableRows {
    std::vector<qint64> keys;
    std::vector<AttributeSlots> attributes;
    std::vector<qint64> links; // row-major, one per to-one relationship
};

// The rows of a table with keys from ?1 to ?2, in key order.
QByteArray selectRange(const EntityDescription& entity) {
    return "SELECT " + columnList(entity) + " FROM " + quoted(entity.name) +
           " WHERE \"pk\" BETWEEN ?1 AND ?2 ORDER BY \"pk\"";
}

// A run of a table's keys, read on its own, and what was read of it.
struct TablePart {
    const EntityDescription* entity = nullptr;
    qint64 first = std::numeric_limits<qint64>::min();
    qint64 last = std::numeric_limits<qint64>::max();
    qint64 expected = 0; // rows, about
    bool aside = false;  // read on a connection of its own
    TableRows rows;

    qint64 cost() const { return expected * qint64(entity->attributes.size() + 1); }
};

// Steps the part's select to its end. Touches nothing but the part's rows, so that it can run on a
// connection and a thread of its own.
bool readRows(sqlite3_stmt* select, TablePart* part) {
    const EntityDescription& entity = *part->entity;
    TableRows& rows = part->rows;
    rows = TableRows();
    const int attributes = int(entity.attributes.size());
    int toOne = 0;
    for (const RelationshipDescription& relationship : entity.relationships)
        toOne += relationship.toMany ? 0 : 1;
    rows.keys.reserve(size_t(part->expected));
    rows.attributes.reserve(size_t(part->expected));
    rows.links.reserve(size_t(part->expected) * size_t(toOne));
    std::vector<RecentTexts> recent(static_cast<size_t>(attributes));
    sqlite3_bind_int64(select, 1, part->first);
    sqlite3_bind_int64(select, 2, part->last);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        rows.keys.push_back(sqlite3_column_int64(select, 0));
        AttributeSlots& values = rows.attributes.emplace_back(entity);
        for (int i = 0; i < attributes; ++i)
            readInto(&values, i, select, i + 1, entity.attributes[i].type, &recent[size_t(i)]);
        for (int column = attributes + 1; column <= attributes + toOne; ++column)
            rows.links.push_back(sqlite3_column_type(select, column) == SQLITE_NULL
                                     ? kNoKey
                                     : sqlite3_column_int64(select, column));
    }
    sqlite3_reset(select);
    return step == SQLITE_DONE;
}

// Grows the calling thread's heap once for about `bytes` of values. glibc grows the heap of a thread
// other than the main one a page at a time, each step a system call that takes the process's memory
// lock: without this, reading a large table beside the main thread spent more time there than in
// SQLite.
void reserveThreadHeap(size_t bytes) {
#ifdef __GLIBC__
    constexpr size_t kBlock = 120 * 1024; // below the size that malloc would map on its own
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock + 1);
    for (size_t taken = 0; taken < bytes; taken += kBlock)
        blocks.push_back(std::malloc(kBlock));
    for (void* block : blocks)
        std::free(block);
#else
    Q_UNUSED(bytes);
#endif
}

// Tables with more rows are read in parts of about this many, side by side on connections of their
// own, while the main thread reads the small tables and makes the objects.
constexpr qint64 kRowsPerPart = 5000;
constexpr int kReadersAside = 4;

class ReadersAside {
public:
    // `parts` stay in place until the readers are gone; those marked aside are read, largest first.
    ReadersAside(const QString& path, std::vector<TablePart>& parts)
        : path_(QFile::encodeName(path))
        , parts_(parts)
        , outcome_(parts.size(), Pending) {
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i].aside) queue_.push_back(i);
        std::stable_sort(queue_.begin(), queue_.end(),
                         [&](size_t a, size_t b) { return parts[a].cost() > parts[b].cost(); });
        const int readers = std::min<int>(kReadersAside, int(queue_.size()));
        for (int i = 0; i < readers; ++i)
            threads_.emplace_back([this] { run(); });
    }
    ~ReadersAside() {
        next_ = queue_.size();
        for (std::thread& thread : threads_)
            thread.join();
    }
    // Waits for a part: true when it was read, false when the caller must read it.
    bool wait(size_t part) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return outcome_[part] != Pending; });
        return outcome_[part] == Read;
    }

private:
    enum Outcome : quint8 { Pending, Read, Failed };

    void run() {
        sqlite3* db = nullptr;
        const bool opened = sqlite3_open_v2(path_.constData(), &db,
                                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
        std::vector<sqlite3_stmt*> selects; // by entity index
        for (size_t at = next_++; at < queue_.size(); at = next_++) {
            TablePart& part = parts_[queue_[at]];
            constexpr size_t kBytesPerValue = 48, kMostReserved = size_t(48) << 20;
            reserveThreadHeap(
                std::min(kMostReserved,
                         size_t(part.expected) * (part.entity->attributes.size() + 2) * kBytesPerValue));
            if (selects.size() <= size_t(part.entity->index)) selects.resize(part.entity->index + 1, nullptr);
            sqlite3_stmt*& select = selects[size_t(part.entity->index)];
            const QByteArray sql = selectRange(*part.entity);
            if (opened && !select) sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &select, nullptr);
            const bool read = select && readRows(select, &part);
            if (!read) part.rows = TableRows();
            {
                std::lock_guard lock(mutex_);
                outcome_[queue_[at]] = read ? Read : Failed;
            }
            ready_.notify_all();
        }
        for (sqlite3_stmt* select : selects)
            sqlite3_finalize(select);
        sqlite3_close(db);
    }

    const QByteArray path_;
    std::vector<TablePart>& parts_;
    std::vector<size_t> queue_;
    std::atomic<size_t> next_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Outcome> outcome_;
    std::vector<std::thread> threads_;
};

} // namespace

size_t qHash(const JoinRow& row, size_t seed) {
    return qHashMulti(seed, row.owner, row.source, row.member);
}

struct Store::Impl {
    QString path;
    std::shared_ptr<const Model> model;
    sqlite3* db = nullptr;
    QHash<QByteArray, sqlite3_stmt*> statements;
    std::vector<qint64> nextKey; // by entity index; 0 once the largest key is given
    // The lock that makes this connection the store's one writer; -1 while another holds it.
    int writerLock = -1;
    QString failure; // why the last write failed, when SQLite does not say it
    bool rebuiltIndexes = false;
    // Made once per entity for the rows of every save: quoted table names, insert statements
    // (owned by `statements`).
    std::vector<QByteArray> tables;
    std::vector<sqlite3_stmt*> inserts;

    ~Impl() {
        for (sqlite3_stmt* statement : std::as_const(statements))
            sqlite3_finalize(statement);
        // The last connection to close writes the log into the file and removes it.
        sqlite3_close(db);
        if (writerLock >= 0) {
            // Removed, while still locked, only once the log is gone: a log found beside the file at
            // the next open is then its own only while the lock file stands (see Store::open).
            // Whoever locks it after this finds it gone (becomeWriter).
            if (!hasLog(path)) ::unlink(QFile::encodeName(writerLockPath()).constData());
            ::close(writerLock);
        }
    }

    QString writerLockPath() const { return path + QStringLiteral("-writer"); }

    // Takes the writer's lock, a lock of a file beside the store that the system lets go when the
    // process ends, however it ends. False while another connection, here or elsewhere, holds it.
    bool becomeWriter() {
        if (writerLock >= 0) return true;
        const QByteArray lockPath = QFile::encodeName(writerLockPath());
        for (;;) {
            const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) return false;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                return false;
            }
            // The file locked must still be the one at the path, not one its writer just removed.
            struct stat locked {};
            struct stat named {};
            if (::fstat(fd, &locked) == 0 && ::stat(lockPath.constData(), &named) == 0 &&
                locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
                writerLock = fd;
                return true;
            }
            ::close(fd);
        }
    }

    sqlite3_stmt* statement(const QByteArray& sql) {
        sqlite3_stmt*& cached = statements[sql];
        if (!cached && sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                          &cached, nullptr) != SQLITE_OK) {
            sqlite3_finalize(cached);
            cached = nullptr;
            statements.remove(sql);
        }
        return cached;
    }

    const QByteArray& tableOf(const EntityDescription& entity) {
        if (tables.size() <= size_t(entity.index)) tables.resize(entity.index + 1);
        QByteArray& table = tables[entity.index];
        if (table.isEmpty()) table = quoted(entity.name);
        return table;
    }

    sqlite3_stmt* insertInto(const EntityDescription& entity) {
        if (inserts.size() <= size_t(entity.index)) inserts.resize(entity.index + 1, nullptr);
        sqlite3_stmt*& insert = inserts[entity.index];
        if (!insert) {
            int columns = 1 + int(entity.attributes.size());
            for (const RelationshipDescription& relationship : entity.relationships)
                columns += relationship.toMany ? 0 : 1;
            insert = statement("INSERT INTO " + tableOf(entity) + " (" + columnList(entity) + ") VALUES (" +
                               QByteArrayList(columns, "?").join(", ") + ')');
        }
        return insert;
    }

    // Steps a statement that returns no rows and makes it ready for its next use.
    bool run(sqlite3_stmt* statement) {
        const int result = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return result == SQLITE_DONE;
    }

    // The same for the statement of one row, which must change exactly that row: a row that is not
    // there any more was deleted by someone else, and the change would be lost unseen.
    bool runOnRow(sqlite3_stmt* statement, const EntityDescription& entity) {
        if (!run(statement)) return false;
        if (sqlite3_changes(db) == 1) return true;
        failure = QStringLiteral("A record of \"%1\" that these changes touch is no longer in the store: "
                                 "another program changed it.")
                      .arg(entity.name);
        return false;
    }

    // The key of an object: its row's, or the one this save gives it (0 for none).
    static qint64 keyFor(const Object* object, const QHash<Object*, qint64>& keys) {
        if (!object) return 0;
        return object->primaryKey_ ? object->primaryKey_ : keys.value(const_cast<Object*>(object), 0);
    }

    static void bindKey(sqlite3_stmt* statement, int column, Object* object,
                        const QHash<Object*, qint64>& keys) {
        if (const qint64 key = keyFor(object, keys))
            sqlite3_bind_int64(statement, column, key);
        else
            sqlite3_bind_null(statement, column);
    }

    // The row of one changed object: deleted, inserted whole, or updated in its changed columns.
    bool write(Object& object, const QHash<Object*, qint64>& keys) {
        const EntityDescription& entity = *object.entity_;
        const QByteArray& table = tableOf(entity);
        const int attributes = int(entity.attributes.size());
        sqlite3_stmt* statement = nullptr;
        if (object.state_ == Object::State::Deleted && object.primaryKey_) {
            statement = this->statement("DELETE FROM " + table + " WHERE \"pk\" = ?");
            if (!statement) return false;
            sqlite3_bind_int64(statement, 1, object.primaryKey_);
            return runOnRow(statement, entity);
        } else if (object.state_ == Object::State::Inserted) {
            statement = insertInto(entity);
            if (!statement) return false;
            sqlite3_bind_int64(statement, 1, keys.value(&object));
            for (int i = 0; i < attributes; ++i)
                bindValue(statement, i + 2, object.attributes_.value(i), entity.attributes[i].type);
            int column = attributes + 2;
            for (const RelationshipDescription& relationship : entity.relationships)
                if (!relationship.toMany)
                    bindKey(statement, column++, object.toOne_[relationship.index], keys);
        } else if (object.state_ == Object::State::Saved && !object.committed_.isEmpty()) {
            QList<int> changedSlots = object.committed_.keys();
            std::sort(changedSlots.begin(), changedSlots.end());
            QByteArrayList assignments;
            for (int slot : changedSlots)
                assignments << quoted(slot < attributes ? entity.attributes[slot].name
                                                        : entity.relationships[slot - attributes].name) +
                                   " = ?";
            statement =
                this->statement("UPDATE " + table + " SET " + assignments.join(", ") + " WHERE \"pk\" = ?");
            if (!statement) return false;
            int column = 1;
            for (int slot : changedSlots) {
                if (slot < attributes)
                    bindValue(statement, column++, object.attributes_.value(slot),
                              entity.attributes[slot].type);
                else
                    bindKey(statement, column++, object.toOne_[slot - attributes], keys);
            }
            sqlite3_bind_int64(statement, column, object.primaryKey_);
            return runOnRow(statement, entity);
        } else {
            return true;
        }
        return run(statement);
    }

    bool writeJoinRow(const JoinRow& row, bool added, const QHash<Object*, qint64>& keys) {
        const qint64 source = keyFor(row.source, keys);
        const qint64 member = keyFor(row.member, keys);
        if (!source || !member) return true; // a row of an object whose own row is gone already went with it
        sqlite3_stmt* statement = this->statement(
            added ? "INSERT OR IGNORE INTO " + joinTable(*row.owner) +
                        " (\"source\", \"destination\") VALUES (?, ?)"
                  : "DELETE FROM " + joinTable(*row.owner) + " WHERE \"source\" = ? AND \"destination\" = ?");
        if (!statement) return false;
        sqlite3_bind_int64(statement, 1, source);
        sqlite3_bind_int64(statement, 2, member);
        return run(statement);
    }
};

Store::Store(std::unique_ptr<Impl> impl)
    : d_(std::move(impl)) {}

Store::~Store() = default;

const RelationshipDescription* Store::joinOwner(const RelationshipDescription& relationship) {
    if (!relationship.toMany) return nullptr;
    const RelationshipDescription* inverse = relationship.inverse;
    if (!inverse) return &relationship;
    if (!inverse->toMany) return nullptr;
    // Either side could hold the table; the one first by name does, whatever the model's order.
    const auto nameOf = [](const RelationshipDescription& r) {
        return std::make_pair(r.entity->name, r.name);
    };
    return nameOf(relationship) <= nameOf(*inverse) ? &relationship : inverse;
}

std::unique_ptr<Store> Store::open(const QString& path, std::shared_ptr<const Model> model, Error* error) {
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!createStore(path, *model, error)) return nullptr;
    } else if (!info.isFile()) {
        setError(error,
                 storeError(NotAStore, QStringLiteral("\"%1\" is not a %2 store.").arg(path, model->name()),
                            QStringLiteral("It is not a file.")));
        return nullptr;
    } else if (!checkHeader(path, model->name(), error)) {
        return nullptr;
    } else if (hasLog(path) && !QFileInfo::exists(path + QStringLiteral("-writer"))) {
        // Its last writer closed it with its log written back and removed, so this log is another
        // file's (an older copy's, say): reading it would mix that file's pages into this one.
        setError(error, storeError(ForeignLog,
                                   QStringLiteral("A log of changes that does not belong to the file \"%1\" "
                                                  "lies beside it.")
                                       .arg(path),
                                   QStringLiteral("The file was closed properly after its last save.")));
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->model = std::move(model);
    const int opened =
        // No mutex: a store is used from one thread at a time.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &impl->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        setError(error, storeError(CannotOpen, QStringLiteral("The file \"%1\" cannot be opened.").arg(path),
                                   sqliteMessage(impl->db)));
        return nullptr;
    }
    configure(impl->db);
    sqlite3_busy_timeout(impl->db, 5000);
    // Read-only checks first: nothing is written to a file that fails them, not even the pages of a
    // log it came with, which closing would otherwise copy into it.
    const bool cameWithLog = hasLog(path);
    if (cameWithLog) sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (!checkMetadata(impl->db, path, *impl->model, error) ||
        !checkIntegrity(impl->db, path, &impl->rebuiltIndexes, error) ||
        !checkSchema(impl->db, path, *impl->model, error))
        return nullptr;
    if (cameWithLog) sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (sqlite3_db_readonly(impl->db, "main") == 1) {
        setError(error, storeError(ReadOnly, QStringLiteral("The file \"%1\" cannot be written.").arg(path),
                                   QStringLiteral("Changes to it could not be saved.")));
        return nullptr;
    }
    if (!journalIsWal(impl->db) || !execute(impl->db, "PRAGMA synchronous=FULL")) {
        const int code = sqlite3_errcode(impl->db) & 0xff;
        setError(error, storeError(code == SQLITE_FULL ? DiskFull : CannotOpen,
                                   QStringLiteral("The file \"%1\" cannot be opened.").arg(path),
                                   sqliteMessage(impl->db)));
        return nullptr;
    }
    // A second connection reads, and its saves are refused.
    impl->becomeWriter();
    return std::unique_ptr<Store>(new Store(std::move(impl)));
}

bool Store::isWriter() const {
    return d_->writerLock >= 0;
}

bool Store::rebuiltIndexes() const {
    return d_->rebuiltIndexes;
}

bool Store::load(Graph* graph, Error* error) {
    const Model& model = *d_->model;
    const size_t entityCount = model.entities().size();
    graph->clear();
    graph->resize(entityCount);
    d_->nextKey.assign(entityCount, 1);
    const auto failed = [&] {
        setError(error,
                 storeError(LoadFailed, QStringLiteral("The file \"%1\" cannot be read.").arg(d_->path),
                            sqliteMessage(d_->db)));
        graph->clear();
        return false;
    };

    // One snapshot for every table. While this connection holds the write lock nobody can commit,
    // so connections reading beside it see the same rows; when another holds it, everything is read
    // here, in one read transaction.
    sqlite3_busy_timeout(d_->db, 0);
    const bool locked = execute(d_->db, "BEGIN IMMEDIATE");
    sqlite3_busy_timeout(d_->db, 5000);
    if (!locked && !execute(d_->db, "BEGIN")) return failed();
    const std::unique_ptr<sqlite3, void (*)(sqlite3*)> endRead(d_->db,
                                                               [](sqlite3* db) { execute(db, "ROLLBACK"); });

    // Each table in parts: a large one in runs of its keys, read aside.
    std::vector<TablePart> parts;
    for (const auto& entity : model.entities()) {
        // The highest key bounds the rows (keys start at 1) and is found without reading the table.
        sqlite3_stmt* highest = d_->statement("SELECT max(\"pk\") FROM " + quoted(entity->name));
        if (!highest || sqlite3_step(highest) != SQLITE_ROW) return failed();
        const qint64 rows = std::clamp<qint64>(sqlite3_column_int64(highest, 0), 0, 1 << 20);
        sqlite3_reset(highest);
        const bool aside = locked && sqlite3_threadsafe() && rows > kRowsPerPart;
        const qint64 count = aside ? (rows + kRowsPerPart - 1) / kRowsPerPart : 1;
        for (qint64 i = 0; i < count; ++i) {
            TablePart& part = parts.emplace_back();
            part.entity = entity.get();
            part.aside = aside;
            part.expected = std::min(kRowsPerPart, rows);
            if (i > 0) part.first = i * kRowsPerPart + 1;
            if (i < count - 1) part.last = (i + 1) * kRowsPerPart;
        }
    }
    std::optional<ReadersAside> readers;
    if (std::any_of(parts.begin(), parts.end(), [](const TablePart& part) { return part.aside; }))
        readers.emplace(d_->path, parts);

    // The objects of each table, made in key order; to-one keys wait until every object exists.
    std::vector<std::vector<qint64>> links(entityCount);
    const auto build = [&](TablePart& part) {
        const EntityDescription& entity = *part.entity;
        TableRows& rows = part.rows;
        const ObjectFactory::Maker make = ObjectFactory::maker(entity.className);
        Objects& objects = (*graph)[size_t(entity.index)];
        objects.reserve(objects.size() + rows.keys.size());
        for (size_t row = 0; row < rows.keys.size(); ++row) {
            std::unique_ptr<Object> object(make());
            object->prepareSlots(&entity, &rows.attributes[row]);
            object->primaryKey_ = rows.keys[row];
            object->state_ = Object::State::Saved;
            objects.push_back(std::move(object));
        }
        std::vector<qint64>& keys = links[size_t(entity.index)];
        keys.insert(keys.end(), rows.links.begin(), rows.links.end());
        rows = TableRows();
        if (!objects.empty()) {
            const qint64 last = objects.back()->primaryKey_;
            d_->nextKey[size_t(entity.index)] =
                last == std::numeric_limits<qint64>::max() ? 0 : std::max<qint64>(last + 1, 1);
        }
    };
    const auto readHere = [&](TablePart& part) {
        sqlite3_stmt* select = d_->statement(selectRange(*part.entity));
        return select && readRows(select, &part);
    };
    // The small tables first, while the large ones are being read.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < parts.size(); ++i) {
            TablePart& part = parts[i];
            if (part.aside != (pass == 1)) continue;
            if (!(part.aside && readers->wait(i)) && !readHere(part)) return failed();
            build(part);
        }
    }
    readers.reset();

    std::vector<KeyIndex> indexes;
    indexes.reserve(entityCount);
    for (const Objects& objects : *graph)
        indexes.emplace_back(objects);

    // Each to-one relationship in turn, its to-many inverse lists reserved first.
    std::vector<qint32> positions;
    std::vector<qint32> counts;
    for (const auto& entity : model.entities()) {
        const Objects& objects = (*graph)[size_t(entity->index)];
        const std::vector<qint64>& keys = links[size_t(entity->index)];
        const size_t width = objects.empty() ? 0 : keys.size() / objects.size();
        size_t column = 0;
        for (const RelationshipDescription& relationship : entity->relationships) {
            if (relationship.toMany) continue;
            const size_t at = column++;
            const KeyIndex& index = indexes[size_t(relationship.destination->index)];
            const Objects& destinations = (*graph)[size_t(relationship.destination->index)];
            // A to-one inverse has a column of its own and is set from it.
            const RelationshipDescription* inverse =
                relationship.inverse && relationship.inverse->toMany ? relationship.inverse : nullptr;
            positions.assign(objects.size(), -1);
            counts.assign(inverse ? destinations.size() : 0, 0);
            for (size_t row = 0; row < objects.size(); ++row) {
                const qint64 key = keys[row * width + at];
                // A key without its row reads as no destination.
                positions[row] = key == kNoKey ? -1 : index.position(key);
                if (inverse && positions[row] >= 0) ++counts[size_t(positions[row])];
            }
            for (size_t i = 0; i < counts.size(); ++i)
                if (counts[i]) destinations[i]->toMany_[inverse->index].reserve(counts[i]);
            for (size_t row = 0; row < objects.size(); ++row) {
                if (positions[row] < 0) continue;
                Object* destination = destinations[size_t(positions[row])].get();
                objects[row]->toOne_[relationship.index] = destination;
                if (inverse) destination->toMany_[inverse->index].append(objects[row].get());
            }
        }
    }
    links.clear();

    for (const RelationshipDescription* owner : joinOwners(model)) {
        sqlite3_stmt* select = d_->statement("SELECT \"source\", \"destination\" FROM " + joinTable(*owner));
        if (!select) return failed();
        const KeyIndex& sources = indexes[size_t(owner->entity->index)];
        const KeyIndex& members = indexes[size_t(owner->destination->index)];
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(select)) == SQLITE_ROW) {
            Object* source = sources.find(sqlite3_column_int64(select, 0));
            Object* member = members.find(sqlite3_column_int64(select, 1));
            if (!source || !member) continue;
            source->toMany_[owner->index].append(member);
            if (owner->inverse) member->toMany_[owner->inverse->index].append(source);
        }
        sqlite3_reset(select);
        if (step != SQLITE_DONE) return failed();
    }
    return true;
}

qint64 Store::rowCount(const EntityDescription& entity) {
    sqlite3_stmt* count = d_->statement("SELECT count(*) FROM " + quoted(entity.name));
    if (!count) return -1;
    const qint64 rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_reset(count);
    return rows;
}

bool Store::save(const QList<Object*>& changed, const QList<QPair<JoinRow, bool>>& rows,
                 QHash<Object*, qint64>* newKeys, Error* error) {
    const auto refused = [&](const QString& reason) {
        setError(error, storeError(SaveFailed, QStringLiteral("The changes could not be saved."), reason));
        return false;
    };
    // What it read may be behind what the writer saved since: it stays a reader.
    if (d_->writerLock < 0)
        return refused(QStringLiteral("The file \"%1\" was open for changes in another window or program "
                                      "when it was opened here, so changes made here cannot be saved.")
                           .arg(d_->path));

    // Keys are given before anything is written, so that rows can name objects inserted with them.
    std::vector<qint64> nextKey = d_->nextKey;
    QHash<Object*, qint64> keys;
    for (Object* object : changed) {
        if (object->state_ != Object::State::Inserted) continue;
        qint64& next = nextKey[object->entity_->index];
        if (next == 0)
            return refused(
                QStringLiteral("No new record of \"%1\" can be stored: its record numbers are used up.")
                    .arg(object->entity_->name));
        keys.insert(object, next);
        next = next == std::numeric_limits<qint64>::max() ? 0 : next + 1;
    }

    d_->failure.clear();
    bool ok = execute(d_->db, "BEGIN IMMEDIATE");
    for (qsizetype i = 0; ok && i < changed.size(); ++i)
        ok = d_->write(*changed[i], keys);
    for (qsizetype i = 0; ok && i < rows.size(); ++i)
        ok = d_->writeJoinRow(rows[i].first, rows[i].second, keys);
    ok = ok && execute(d_->db, "COMMIT");
    if (!ok) {
        const QString reason = d_->failure.isEmpty() ? sqliteMessage(d_->db) : d_->failure;
        if (!sqlite3_get_autocommit(d_->db)) execute(d_->db, "ROLLBACK");
        return refused(reason);
    }
    d_->nextKey = nextKey;
    *newKeys = keys;
    return true;
}

} // namespace kit::data

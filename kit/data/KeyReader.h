#pragma once

#include "kit/data/Object.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <typeinfo>
#include <vector>

namespace kit::data {

// One key read from many records, with where the records of an entity and class last met hold it:
// a stored value is then read in place, with no lookup of the key per record. Safe to share
// between threads.
class KeyReader {
public:
    explicit KeyReader(QString key)
        : key_(std::move(key)) {}
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    const QString& key() const { return key_; }
    Object::KeySlot slotIn(const Object& record) const;
    // What record.value(key()) answers.
    QVariant read(const Object& record) const;
    // The same with a stored date as its UTC instant: for ordering, which needs no time zone.
    QVariant readToCompare(const Object& record) const;
    // What read(record).toString() answers, a stored text taken as it is kept.
    QString readText(const Object& record) const;
    // A stored text where the record keeps it, with no copy (null when absent); nothing when the
    // key is no stored text.
    std::optional<const QString*> textInPlace(const Object& record) const;

private:
    struct Found {
        const EntityDescription* entity;
        const std::type_info* type;
        Object::KeySlot slot;
    };

    QVariant read(const Object& record, QVariant (Object::*attribute)(int) const) const;

    const QString key_;
    mutable std::atomic<const Found*> found_{nullptr};
    // Every Found published, alive as long as the reader; few, as a key meets few entities.
    mutable std::mutex keptLock_;
    mutable std::vector<std::unique_ptr<const Found>> kept_;
};

} // namespace kit::data

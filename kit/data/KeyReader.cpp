/*
 * Reads one key from many records, remembering the slot found for the last pair of entity and
 * class so that a run of like records costs one lookup. slotIn recalls or finds that slot, and the
 * readers use it to choose between an attribute index, a to-one pointer and the general
 * record.value.
 */
#include "kit/data/KeyReader.h"

namespace kit::data {

Object::KeySlot KeyReader::slotIn(const Object& record) const {
    const EntityDescription* entity = &record.entity();
    const std::type_info* type = &typeid(record);
    // Pairs with the release store below: a thread that sees the pointer also sees the filled
    // Found behind it.
    const Found* last = found_.load(std::memory_order_acquire);
    if (last && last->entity == entity && last->type == type) return last->slot;
    auto fresh = std::make_unique<const Found>(Found{entity, type, record.keySlot(key_)});
    const Object::KeySlot slot = fresh->slot;
    const std::lock_guard lock(keptLock_);
    // Another thread may still be reading an older Found, so none is freed before the reader
    // itself. The limit of 16 keeps that list from growing.
    if (kept_.size() < 16) { // a key that meets many entities in turn is looked up each time
        found_.store(fresh.get(), std::memory_order_release);
        kept_.push_back(std::move(fresh));
    }
    return slot;
}

QVariant KeyReader::read(const Object& record) const {
    return read(record, &Object::attributeAt);
}

QVariant KeyReader::readToCompare(const Object& record) const {
    return read(record, &Object::storedAt);
}

QString KeyReader::readText(const Object& record) const {
    if (const std::optional<const QString*> text = textInPlace(record)) return *text ? **text : QString();
    return read(record).toString();
}

std::optional<const QString*> KeyReader::textInPlace(const Object& record) const {
    const Object::KeySlot slot = slotIn(record);
    if (slot.kind != Object::KeySlot::Kind::Attribute ||
        record.entity().attributes[size_t(slot.index)].type != AttributeType::String)
        return std::nullopt;
    return record.textAt(slot.index);
}

QVariant KeyReader::read(const Object& record, QVariant (Object::*attribute)(int) const) const {
    const Object::KeySlot slot = slotIn(record);
    switch (slot.kind) {
    case Object::KeySlot::Kind::Attribute:
        return (record.*attribute)(slot.index);
    case Object::KeySlot::Kind::ToOne: {
        Object* destination = record.toOneAt(slot.index);
        return destination ? QVariant::fromValue(destination) : QVariant();
    }
    case Object::KeySlot::Kind::Value:
        break;
    }
    return record.value(key_);
}

} // namespace kit::data

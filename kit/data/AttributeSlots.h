#pragma once

#include "kit/data/Model.h"

#include <QString>
#include <QVariant>

#include <cstddef>

namespace kit::data {

// The attribute values of one object in one block, packed by kind: integers, doubles, Booleans and
// dates (as UTC instants) in eight bytes each, texts as QString, the other kinds as QVariant, and a
// bit for each attribute that has a value. A large store holds more than a million values, and a
// QVariant for each took a third of its memory.
class AttributeSlots {
public:
    AttributeSlots() = default;
    // Every attribute absent.
    explicit AttributeSlots(const EntityDescription& entity);
    ~AttributeSlots();
    AttributeSlots(AttributeSlots&& other) noexcept;
    AttributeSlots& operator=(AttributeSlots&& other) noexcept;
    AttributeSlots(const AttributeSlots&) = delete;
    AttributeSlots& operator=(const AttributeSlots&) = delete;

    // The value as kept: a date as a UTC instant, rich text and dictionaries perhaps in their stored
    // form (StoredForm).
    QVariant value(int index) const;
    // A value in the attribute's representation (see toAttributeValue), or an invalid one for none.
    void setValue(int index, const QVariant& value);
    void setInteger(int index, qint64 value);
    void setDouble(int index, double value);
    void setText(int index, QString&& text);
    // The QVariant of an attribute of one of the other kinds, to read or replace in place.
    QVariant* variant(int index);
    // A text attribute's value in place, or null when it has none.
    const QString* text(int index) const;

    // Asks the processor to bring the block toward its cache, for loops a few records ahead.
    void prefetch() const;

    enum class Kind : quint8 { Word, Text, Variant };
    static Kind kindOf(AttributeType type);

private:
    std::byte* at(int index) const { return block_ + entity_->slotOffsets[size_t(index)]; }
    void setPresent(int index, bool present);
    void release();

    const EntityDescription* entity_ = nullptr;
    std::byte* block_ = nullptr;
};

// Where each attribute of the entity lies in an AttributeSlots block, and the block's size; called
// once for each entity of a model.
void layOutAttributeSlots(EntityDescription* entity);

} // namespace kit::data

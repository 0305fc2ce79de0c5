/*
 * Packs an object's attribute values into one raw heap block: presence bits first, then eight-byte
 * words, then QStrings, then QVariants. layOutAttributeSlots must have run for an entity before a
 * block is made for it, since the constructor takes the block's size and places from there. The
 * constructor builds the strings and variants in place and release destroys them by the same
 * kinds, so the entity must outlive its blocks with its attributes unchanged. The setters write a
 * value together with its presence bit; value and text test that bit before they read.
 */
#include "kit/data/AttributeSlots.h"

#include <QDateTime>

#include <algorithm>

#include <cstring>
#include <new>
#include <utility>

namespace kit::data {

namespace {

constexpr size_t kWordBytes = 8;
constexpr size_t kPresenceBits = 64;

// Rounded up to whole 64-bit words: no attributes take 0 bytes, 1 to 64 take 8, 65 take 16.
size_t presenceBytes(const EntityDescription& entity) {
    return (entity.attributes.size() + kPresenceBits - 1) / kPresenceBits * sizeof(quint64);
}

} // namespace

AttributeSlots::Kind AttributeSlots::kindOf(AttributeType type) {
    switch (type) {
    case AttributeType::Integer:
    case AttributeType::Double:
    case AttributeType::Boolean:
    case AttributeType::Date:
        return Kind::Word;
    case AttributeType::String:
        return Kind::Text;
    default:
        return Kind::Variant;
    }
}

void layOutAttributeSlots(EntityDescription* entity) {
    // Words, then texts, then variants: each place stays aligned for what it holds.
    entity->slotOffsets.assign(entity->attributes.size(), 0);
    size_t offset = presenceBytes(*entity);
    // One sample type stands for each kind, and kindOf brings the rest along, so Boolean and Date
    // are placed with Integer. For one Integer, one String and one Binary, where a QString takes
    // 24 bytes, the offsets are 8, 16 and 40, after 8 presence bytes.
    const std::pair<AttributeType, size_t> kinds[] = {{AttributeType::Integer, kWordBytes},
                                                      {AttributeType::String, sizeof(QString)},
                                                      {AttributeType::Binary, sizeof(QVariant)}};
    for (const auto& [sample, bytes] : kinds) {
        for (const AttributeDescription& attribute : entity->attributes) {
            if (AttributeSlots::kindOf(attribute.type) != AttributeSlots::kindOf(sample)) continue;
            entity->slotOffsets[size_t(attribute.index)] = quint32(offset);
            offset += bytes;
        }
    }
    entity->slotBytes = quint32(offset);
}

// The memory arrives raw. Words only need zeroing, but strings and variants must be constructed,
// because the setters assign to them and assignment needs a live object.
AttributeSlots::AttributeSlots(const EntityDescription& entity)
    : entity_(&entity)
    , block_(static_cast<std::byte*>(::operator new(entity.slotBytes))) {
    std::memset(block_, 0, presenceBytes(entity));
    for (const AttributeDescription& attribute : entity.attributes) {
        switch (kindOf(attribute.type)) {
        case Kind::Word:
            std::memset(at(attribute.index), 0, kWordBytes);
            break;
        case Kind::Text:
            new (at(attribute.index)) QString;
            break;
        case Kind::Variant:
            new (at(attribute.index)) QVariant;
            break;
        }
    }
}

AttributeSlots::~AttributeSlots() {
    release();
}

// The source is left with a null block, so its destructor has nothing to free.
AttributeSlots::AttributeSlots(AttributeSlots&& other) noexcept
    : entity_(std::exchange(other.entity_, nullptr))
    , block_(std::exchange(other.block_, nullptr)) {}

AttributeSlots& AttributeSlots::operator=(AttributeSlots&& other) noexcept {
    if (this != &other) {
        release();
        entity_ = std::exchange(other.entity_, nullptr);
        block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
}

// Freeing the raw block runs no destructors, so the strings and variants are destroyed by hand
// first; otherwise the memory they hold would leak.
void AttributeSlots::release() {
    if (!block_) return;
    for (const AttributeDescription& attribute : entity_->attributes) {
        if (kindOf(attribute.type) == Kind::Text)
            std::launder(reinterpret_cast<QString*>(at(attribute.index)))->~QString();
        else if (kindOf(attribute.type) == Kind::Variant)
            std::launder(reinterpret_cast<QVariant*>(at(attribute.index)))->~QVariant();
    }
    ::operator delete(block_);
    block_ = nullptr;
}

void AttributeSlots::setPresent(int index, bool present) {
    auto* words = reinterpret_cast<quint64*>(block_);
    // Attribute 70 is bit 6 of word 1.
    const quint64 bit = quint64(1) << (size_t(index) % kPresenceBits);
    if (present)
        words[size_t(index) / kPresenceBits] |= bit;
    else
        words[size_t(index) / kPresenceBits] &= ~bit;
}

QVariant AttributeSlots::value(int index) const {
    const auto* words = reinterpret_cast<const quint64*>(block_);
    // The shift binds tighter than the &, so the attribute's bit is moved to place 0 and tested
    // there.
    if (!(words[size_t(index) / kPresenceBits] >> (size_t(index) % kPresenceBits) & 1)) return {};
    const std::byte* place = at(index);
    qint64 word = 0;
    // Done for every kind, though only Integer, Boolean and Date use the result; a string's or
    // variant's place is at least as large.
    std::memcpy(&word, place, kWordBytes);
    switch (entity_->attributes[size_t(index)].type) {
    case AttributeType::Integer:
        return QVariant::fromValue(word);
    case AttributeType::Double: {
        double number = 0;
        std::memcpy(&number, place, kWordBytes);
        return number;
    }
    case AttributeType::Boolean:
        return word != 0;
    case AttributeType::Date:
        return QDateTime::fromMSecsSinceEpoch(word, Qt::UTC);
    case AttributeType::String:
        return *std::launder(reinterpret_cast<const QString*>(place));
    default:
        return *std::launder(reinterpret_cast<const QVariant*>(place));
    }
}

// Touches at most the first 256 bytes, so a wide entity does not crowd the cache. A 100-byte block
// asks for the lines at offsets 0 and 64.
void AttributeSlots::prefetch() const {
    if (!block_) return;
    constexpr quint32 kLine = 64, kMostLines = 4;
    const quint32 bytes = std::min(entity_->slotBytes, kLine * kMostLines);
    for (quint32 offset = 0; offset < bytes; offset += kLine)
        __builtin_prefetch(block_ + offset);
}

const QString* AttributeSlots::text(int index) const {
    const auto* words = reinterpret_cast<const quint64*>(block_);
    if (!(words[size_t(index) / kPresenceBits] >> (size_t(index) % kPresenceBits) & 1)) return nullptr;
    // The pointer leads into the block: it holds while the block lives and shows whatever a later
    // setText puts there.
    return std::launder(reinterpret_cast<const QString*>(at(index)));
}

void AttributeSlots::setValue(int index, const QVariant& value) {
    const AttributeType type = entity_->attributes[size_t(index)].type;
    // Assigned even when invalid, so that the old content is let go.
    if (kindOf(type) == Kind::Variant) {
        *variant(index) = value;
        setPresent(index, value.isValid());
        return;
    }
    if (!value.isValid()) {
        // An absent text gives up its characters. A word may keep stale bytes, since nothing reads
        // them behind a cleared bit.
        if (kindOf(type) == Kind::Text) *std::launder(reinterpret_cast<QString*>(at(index))) = QString();
        setPresent(index, false);
        return;
    }
    switch (type) {
    case AttributeType::Integer:
        setInteger(index, value.toLongLong());
        break;
    case AttributeType::Double:
        setDouble(index, value.toDouble());
        break;
    case AttributeType::Boolean:
        setInteger(index, value.toBool() ? 1 : 0);
        break;
    case AttributeType::Date:
        // Only the instant is kept: 10:00 at UTC+2 comes back as 08:00 UTC.
        setInteger(index, value.toDateTime().toMSecsSinceEpoch());
        break;
    default:
        setText(index, value.toString());
        break;
    }
}

void AttributeSlots::setInteger(int index, qint64 value) {
    std::memcpy(at(index), &value, kWordBytes);
    setPresent(index, true);
}

void AttributeSlots::setDouble(int index, double value) {
    std::memcpy(at(index), &value, kWordBytes);
    setPresent(index, true);
}

// An empty text still sets the bit, so it stays distinct from an absent one.
void AttributeSlots::setText(int index, QString&& text) {
    *std::launder(reinterpret_cast<QString*>(at(index))) = std::move(text);
    setPresent(index, true);
}

// Writing through this pointer leaves the presence bit as it was: an attribute absent before still
// reads as absent. setValue updates both.
QVariant* AttributeSlots::variant(int index) {
    return std::launder(reinterpret_cast<QVariant*>(at(index)));
}

} // namespace kit::data

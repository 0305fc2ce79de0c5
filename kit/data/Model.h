#pragma once

#include "kit/core/Error.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kit::data {

enum class AttributeType {
    String,
    Integer, // 64-bit integer
    Double,  // every amount and size: double precision
    Boolean,
    Date,           // QDateTime, milliseconds
    Decimal,        // kit::data::Decimal
    Binary,         // QByteArray
    AttributedText, // kit::AttributedText
    Dictionary,     // QVariantMap
};

enum class DeleteRule { Nullify, Cascade, Deny, NoAction };

struct EntityDescription;

struct AttributeDescription {
    QString name;
    AttributeType type = AttributeType::String;
    QVariant defaultValue; // invalid: absent
    int index = -1;        // position among the entity's attributes
};

struct RelationshipDescription {
    QString name;
    QString destinationName;
    QString inverseName; // empty: no inverse
    bool toMany = false;
    DeleteRule deleteRule = DeleteRule::Nullify;
    int index = -1;                            // position among the entity's relationships
    const EntityDescription* entity = nullptr; // the entity that declares it
    const EntityDescription* destination = nullptr;
    const RelationshipDescription* inverse = nullptr;
};

struct EntityDescription {
    QString name;
    QString className;
    int index = -1; // position among the model's entities
    std::vector<AttributeDescription> attributes;
    std::vector<RelationshipDescription> relationships;
    QHash<QString, int> attributeIndex;    // name -> index
    QHash<QString, int> relationshipIndex; // name -> index
    // Where each attribute lies in an object's block of values (AttributeSlots), and its size.
    std::vector<quint32> slotOffsets;
    quint32 slotBytes = 0;

    const AttributeDescription* attribute(const QString& key) const;
    const RelationshipDescription* relationship(const QString& key) const;
};

// The object model of a store, read from a JSON description (resources/Quirelo_DataModel.json):
// {"name": ..., "entities": [{"name", "class", "attributes": [{"name", "type", "default"?}],
//   "relationships": [{"name", "destination", "inverse"?, "toMany", "deleteRule"}]}]}
// with the types "string", "integer", "double", "boolean", "date", "decimal", "binary",
// "attributedText", "dictionary" and the rules "nullify", "cascade", "deny", "noAction" (which the
// context treats as "nullify", so that no record keeps pointing at a deleted one).
class Model {
public:
    static constexpr const char* errorDomain = "kit.model";
    enum ErrorCode { Unreadable = 1, Invalid = 2 };

    // Fails (null result, *error filled) on unreadable JSON, unknown types, unknown destinations or
    // inverses that do not point back.
    static std::shared_ptr<const Model> fromJson(const QByteArray& json, Error* error = nullptr);
    static std::shared_ptr<const Model> load(const QString& path, Error* error = nullptr);

    QString name() const { return name_; }
    const EntityDescription* entity(const QString& name) const;
    const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return entities_; }
    // A digest of every name, type and pair: a store made for another model does not match it.
    QByteArray fingerprint() const { return fingerprint_; }

private:
    QString name_;
    std::vector<std::unique_ptr<EntityDescription>> entities_;
    QHash<QString, const EntityDescription*> byName_;
    QByteArray fingerprint_;
};

// "string", "integer" ...: the names the JSON description uses.
QString attributeTypeName(AttributeType type);

} // namespace kit::data

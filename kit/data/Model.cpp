/*
 * Builds an immutable object model from a JSON description. Parsing runs in two passes: the first
 * creates the entities with their attributes, slots and relationships and registers them by name,
 * the second turns destination and inverse names into pointers. The first error fills the caller's
 * error and returns null, dropping the half-built model. Once the names are resolved, a digest of
 * a sorted text form becomes the fingerprint. The lookups by name afterwards return pointers into
 * the model, so those live no longer than it does.
 */
#include "kit/data/Model.h"

#include "kit/data/AttributeSlots.h"

#include "kit/data/AttributeValue.h"
#include "kit/data/Decimal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace kit::data {

namespace {

// The one table behind both directions, name to type and type to name. A new AttributeType needs a
// row here, or the JSON cannot name it and its own name comes out empty.
struct TypeName {
    AttributeType type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {AttributeType::String, "string"},
    {AttributeType::Integer, "integer"},
    {AttributeType::Double, "double"},
    {AttributeType::Boolean, "boolean"},
    {AttributeType::Date, "date"},
    {AttributeType::Decimal, "decimal"},
    {AttributeType::Binary, "binary"},
    {AttributeType::AttributedText, "attributedText"},
    {AttributeType::Dictionary, "dictionary"},
};

std::optional<AttributeType> attributeType(const QString& name) {
    for (const TypeName& t : kTypeNames)
        if (name == QLatin1String(t.name)) return t.type;
    return std::nullopt;
}

// A missing "deleteRule" arrives here as an empty text and means nullify; a misspelt rule gives no
// value, which fromJson reports as an error.
std::optional<DeleteRule> deleteRule(const QString& name) {
    if (name.isEmpty() || name == u"nullify") return DeleteRule::Nullify;
    if (name == u"cascade") return DeleteRule::Cascade;
    if (name == u"deny") return DeleteRule::Deny;
    if (name == u"noAction") return DeleteRule::NoAction;
    return std::nullopt;
}

Error invalid(const QString& reason) {
    return Error{Model::errorDomain, Model::Invalid, QStringLiteral("The data model is not valid."), reason};
}

// A default given in the JSON, as the attribute keeps it. Dates, bytes and dictionaries take none.
bool defaultValue(const QJsonValue& json, AttributeType type, QVariant* result) {
    // A missing default and an explicit null both succeed with an invalid QVariant, the mark for
    // an absent default.
    if (json.isUndefined() || json.isNull()) {
        *result = QVariant();
        return true;
    }
    // A decimal written as text, such as "0.10", is parsed straight from its digits and keeps its
    // scale of 2. A JSON number takes the general conversion at the end instead.
    if (type == AttributeType::Decimal && json.isString()) {
        bool ok = false;
        const Decimal d = Decimal::fromString(json.toString(), &ok);
        *result = QVariant::fromValue(d);
        return ok;
    }
    if (type == AttributeType::Date || type == AttributeType::Binary || type == AttributeType::Dictionary)
        return false;
    return toAttributeValue(json.toVariant(), type, result);
}

// The text the fingerprint digests: only what decides the layout of a store, in a fixed order.
QByteArray canonicalText(const std::vector<std::unique_ptr<EntityDescription>>& entities) {
    std::vector<const EntityDescription*> sorted;
    for (const auto& e : entities)
        sorted.push_back(e.get());
    // Sorting by name makes the text independent of the order of entities in the JSON. Names are
    // unique by now, so the order is fully determined.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    QString text;
    for (const EntityDescription* e : sorted) {
        text += QStringLiteral("entity ") + e->name + u'\n';
        QStringList lines;
        for (const AttributeDescription& a : e->attributes)
            lines << QStringLiteral("attribute ") + a.name + u' ' + attributeTypeName(a.type);
        for (const RelationshipDescription& r : e->relationships)
            lines << QStringLiteral("relationship ") + r.name + u' ' + r.destinationName + u' ' +
                         r.inverseName + u' ' +
                         (r.toMany ? QStringLiteral("toMany") : QStringLiteral("toOne"));
        // Attribute and relationship lines are sorted too, so moving a key within its entity keeps
        // the fingerprint. Class names, defaults and delete rules are not in the text, so changing
        // them keeps it as well, while renaming a key or changing its type does not.
        lines.sort();
        text += lines.join(u'\n') + u'\n';
    }
    return text.toUtf8();
}

} // namespace

QString attributeTypeName(AttributeType type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return QLatin1String(t.name);
    return {};
}

// The pointer leads into the entity's own vector, so it holds only while that vector is not
// resized; an unknown key gives null.
const AttributeDescription* EntityDescription::attribute(const QString& key) const {
    const auto it = attributeIndex.constFind(key);
    return it == attributeIndex.cend() ? nullptr : &attributes[*it];
}

const RelationshipDescription* EntityDescription::relationship(const QString& key) const {
    const auto it = relationshipIndex.constFind(key);
    return it == relationshipIndex.cend() ? nullptr : &relationships[*it];
}

// An unknown name gives null, the default value of a pointer in QHash.
const EntityDescription* Model::entity(const QString& name) const {
    return byName_.value(name);
}

std::shared_ptr<const Model> Model::fromJson(const QByteArray& json, Error* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        setError(error, Error{errorDomain, Unreadable, QStringLiteral("The data model cannot be read."),
                              parseError.errorString()});
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    const QJsonObject root = document.object();
    model->name_ = root.value(u"name").toString();

    // Entities and their attributes first, so that relationships can name any entity.
    const QJsonArray entities = root.value(u"entities").toArray();
    for (const QJsonValue& entityValue : entities) {
        const QJsonObject entityJson = entityValue.toObject();
        auto entity = std::make_unique<EntityDescription>();
        entity->name = entityJson.value(u"name").toString();
        entity->className = entityJson.value(u"class").toString();
        // The position the entity will take, since it is appended at the end of this pass of the
        // loop.
        entity->index = int(model->entities_.size());
        // The name is registered only after the whole entity has been read, so this test compares
        // it with the entities before it.
        if (entity->name.isEmpty() || model->byName_.contains(entity->name)) {
            setError(
                error,
                invalid(
                    QStringLiteral("An entity has no name or a name used twice: \"%1\".").arg(entity->name)));
            return nullptr;
        }
        for (const QJsonValue& attributeValue : entityJson.value(u"attributes").toArray()) {
            const QJsonObject attributeJson = attributeValue.toObject();
            AttributeDescription attribute;
            attribute.name = attributeJson.value(u"name").toString();
            const auto type = attributeType(attributeJson.value(u"type").toString());
            if (!type) {
                setError(error, invalid(QStringLiteral("The attribute %1.%2 has the unknown type \"%3\".")
                                            .arg(entity->name, attribute.name,
                                                 attributeJson.value(u"type").toString())));
                return nullptr;
            }
            attribute.type = *type;
            // The type must be settled before the default is read, because it decides which
            // conversion applies.
            if (!defaultValue(attributeJson.value(u"default"), attribute.type, &attribute.defaultValue)) {
                setError(error, invalid(QStringLiteral("The default of %1.%2 does not fit its type.")
                                            .arg(entity->name, attribute.name)));
                return nullptr;
            }
            attribute.index = int(entity->attributes.size());
            entity->attributeIndex.insert(attribute.name, attribute.index);
            entity->attributes.push_back(attribute);
        }
        // Runs once the attribute list is complete, since the layout gives each attribute an
        // offset and the entity a total size.
        layOutAttributeSlots(entity.get());
        for (const QJsonValue& relationshipValue : entityJson.value(u"relationships").toArray()) {
            const QJsonObject relationshipJson = relationshipValue.toObject();
            RelationshipDescription relationship;
            relationship.name = relationshipJson.value(u"name").toString();
            relationship.destinationName = relationshipJson.value(u"destination").toString();
            relationship.inverseName = relationshipJson.value(u"inverse").toString();
            // A missing "toMany" reads as false, so a relationship is to-one unless the JSON says
            // otherwise.
            relationship.toMany = relationshipJson.value(u"toMany").toBool();
            const auto rule = deleteRule(relationshipJson.value(u"deleteRule").toString());
            if (!rule) {
                setError(error, invalid(QStringLiteral("The relationship %1.%2 has an unknown delete rule.")
                                            .arg(entity->name, relationship.name)));
                return nullptr;
            }
            relationship.deleteRule = *rule;
            relationship.index = int(entity->relationships.size());
            entity->relationshipIndex.insert(relationship.name, relationship.index);
            entity->relationships.push_back(relationship);
        }
        // Every key is a column or a property of its own: no name twice, none named as the key column.
        const int keys = int(entity->attributes.size() + entity->relationships.size());
        // Attributes and relationships share one set of names, so a clash between the two kinds
        // shows up as well. With attributes a and b and a relationship a, keys is 3 but the set
        // holds 2 names, and the model is refused.
        QSet<QString> names;
        for (const auto& a : entity->attributes)
            names.insert(a.name);
        for (const auto& r : entity->relationships)
            names.insert(r.name);
        if (names.size() != keys || names.contains(QString()) || names.contains(QStringLiteral("pk"))) {
            setError(error,
                     invalid(QStringLiteral("The entity %1 has an empty, repeated or reserved key name.")
                                 .arg(entity->name)));
            return nullptr;
        }
        // The raw pointer has to be taken before the move empties the unique_ptr. It stays valid
        // afterwards because the entity itself stays where it is on the heap, even when entities_
        // grows.
        model->byName_.insert(entity->name, entity.get());
        model->entities_.push_back(std::move(entity));
    }

    // Destinations and inverses: each inverse must name a relationship that points back.
    for (const auto& entity : model->entities_) {
        // No relationship vector grows from here on, so the addresses stored as inverses remain
        // valid for the life of the model.
        for (RelationshipDescription& relationship : entity->relationships) {
            relationship.entity = entity.get();
            relationship.destination = model->byName_.value(relationship.destinationName);
            if (!relationship.destination) {
                setError(error,
                         invalid(QStringLiteral("The relationship %1.%2 names the unknown entity \"%3\".")
                                     .arg(entity->name, relationship.name, relationship.destinationName)));
                return nullptr;
            }
            // Without an inverse name the inverse pointer stays null, which tells later readers
            // that the relationship is one-way.
            if (relationship.inverseName.isEmpty()) continue;
            const RelationshipDescription* inverse =
                relationship.destination->relationship(relationship.inverseName);
            // Both sides must name each other. If Order.lines leads to Line with the inverse
            // order, then Line.order must lead to Order with the inverse lines. A relationship may
            // be its own inverse when its destination is its own entity.
            if (!inverse || inverse->destinationName != entity->name ||
                inverse->inverseName != relationship.name) {
                setError(error,
                         invalid(QStringLiteral("The inverse %1.%2 of %3.%4 does not point back to it.")
                                     .arg(relationship.destinationName, relationship.inverseName,
                                          entity->name, relationship.name)));
                return nullptr;
            }
            relationship.inverse = inverse;
        }
    }

    // The SHA-256 digest is kept as 64 hexadecimal characters.
    model->fingerprint_ =
        QCryptographicHash::hash(canonicalText(model->entities_), QCryptographicHash::Sha256).toHex();
    return model;
}

// A file that cannot be opened gives the same Unreadable code as broken JSON, with the file's own
// error text as the reason; the contents are judged by fromJson.
std::shared_ptr<const Model> Model::load(const QString& path, Error* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, Error{errorDomain, Unreadable, QStringLiteral("The data model cannot be read."),
                              file.errorString()});
        return nullptr;
    }
    return fromJson(file.readAll(), error);
}

} // namespace kit::data

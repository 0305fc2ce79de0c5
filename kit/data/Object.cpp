/*
 * Keeps a record's attributes, relationships and in-memory values, reads them by key or key path,
 * and spreads change notices to derived keys. Writes to attributes and relationships are checked
 * here and handed to the context, while in-memory keys are stored directly and announced through
 * emitChange. A notice reaches the keys depending on the changed one, then crosses inverse
 * relationships to related records. Tables built once per class drive this. prepareSlots has to
 * give a record its entity first; until then value answers an invalid QVariant.
 */
#include "kit/data/Object.h"

#include "kit/core/Clock.h"
#include "kit/core/Diagnostic.h"
#include "kit/data/AttributeValue.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/data/Decimal.h"
#include "kit/data/Numbers.h"
#include "kit/data/Predicate.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace kit::data {

// What a record class declares once for all its objects: the dependencies of its derived keys
// and its in-memory keys.
struct Object::ClassKeys {
    KeyDependencies affectedBy;             // derived key -> the keys it depends on
    QHash<QString, QStringList> dependents; // key -> the derived keys depending on it directly
    // Dependencies on a key of related objects ("operacion_det_rel.importe"): relationship ->
    // key of its destination -> the derived keys depending on it.
    QHash<QString, QHash<QString, QStringList>> across;
    QSet<QString> transient;
    mutable QHash<QString, QStringList> closure; // key -> every dependent key, transitively, once each

    // Walks the dependents breadth first, with result serving as both the answer and the queue;
    // the index -1 stands for the key itself. If b depends on a and c on b, asking for a adds b at
    // -1 and c at 0. Because seen starts with the key, a cycle ends and never lists the key as its
    // own dependent.
    QStringList dependentsOf(const QString& key) const {
        const auto cached = closure.constFind(key);
        if (cached != closure.cend()) return *cached;
        QStringList result;
        QSet<QString> seen{key};
        for (qsizetype i = -1; i < result.size(); ++i) {
            for (const QString& dependent : dependents.value(i < 0 ? key : result[i])) {
                if (!seen.contains(dependent)) {
                    seen.insert(dependent);
                    result << dependent;
                }
            }
        }
        closure.insert(key, result);
        return result;
    }
};

namespace {

// A static inside a function is built on first use, so a class can register during static
// initialization, whatever order the source files are initialized in.
QHash<QString, ObjectFactory::Maker>& makers() {
    static QHash<QString, ObjectFactory::Maker> registry;
    return registry;
}

bool isObjectList(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<ObjectList>();
}

// The members of a collection on a key path: the objects of a to-many step or the values of a list.
QVariantList elementsOf(const QVariant& value) {
    // A value that is neither kind of list gives no members instead of an error.
    QVariantList elements;
    if (isObjectList(value)) {
        for (Object* object : value.value<ObjectList>())
            elements << QVariant::fromValue(object);
    } else if (value.typeId() == QMetaType::QVariantList) {
        elements = value.toList();
    }
    return elements;
}

QVariant valueAtKeyPath(const QVariant& start, const QStringList& keys, qsizetype from);

// One step of a key path from a value.
QVariant stepFrom(const QVariant& current, const QString& key) {
    if (Object* object = objectFrom(current)) return object->value(key);
    // A step over a collection is taken on each member, and members with no value are dropped, so
    // the result can be shorter than the collection. A to-many step inside another gives a list of
    // lists, not a flat one.
    if (isObjectList(current) || current.typeId() == QMetaType::QVariantList) {
        QVariantList values;
        for (const QVariant& element : elementsOf(current)) {
            const QVariant v = stepFrom(element, key);
            if (v.isValid()) values << v;
        }
        return values;
    }
    if (current.typeId() == QMetaType::QVariantMap) return current.toMap().value(key);
    if (current.metaType() == QMetaType::fromType<AttributedText>() && key == u"string")
        return current.value<AttributedText>().string();
    return {};
}

// "@sum", "@avg", "@max", "@min" over the values of the members.
QVariant aggregate(const QString& op, const QVariantList& values) {
    if (op == u"@max" || op == u"@min") {
        // A value replaces best only when it compares strictly beyond it, so the earliest of equal
        // values stays. With no values the result is invalid.
        QVariant best;
        const int wanted = op == u"@max" ? 1 : -1;
        for (const QVariant& v : values)
            if (!best.isValid() || compareValues(v, best) == wanted) best = v;
        return best;
    }
    // Values that are not numbers are left out of both the sum and the count: the average of 2,
    // "x" and 4 is 3.
    QVariantList numbers;
    bool allDecimal = true;
    for (const QVariant& v : values) {
        if (isNumber(v)) {
            numbers << v;
            allDecimal = allDecimal && isDecimal(v);
        }
    }
    // The sum stays exact only while every number is a Decimal; a single double among them moves
    // the whole sum to double. An empty list also takes the double path and sums to 0.
    if (op == u"@sum" && allDecimal && !numbers.isEmpty()) {
        Decimal sum;
        for (const QVariant& v : numbers)
            sum = sum + v.value<Decimal>();
        return QVariant::fromValue(sum);
    }
    double sum = 0;
    for (const QVariant& v : numbers)
        sum += doubleValue(v);
    if (op == u"@sum") return sum;
    if (op == u"@avg") return numbers.isEmpty() ? QVariant() : QVariant(sum / double(numbers.size()));
    return {};
}

QVariant valueAtKeyPath(const QVariant& start, const QStringList& keys, qsizetype from) {
    QVariant current = start;
    for (qsizetype i = from; i < keys.size(); ++i) {
        const QString& key = keys[i];
        if (key.startsWith(u'@')) {
            const QVariantList elements = elementsOf(current);
            // The count ends the path, so keys after it are not read. It counts members whether or
            // not they have values, and a value that is no collection counts 0.
            if (key == u"@count") return QVariant::fromValue(qint64(elements.size()));
            QVariantList values;
            for (const QVariant& element : elements) {
                const QVariant v = valueAtKeyPath(element, keys, i + 1);
                if (v.isValid()) values << v;
            }
            return aggregate(key, values);
        }
        current = stepFrom(current, key);
        // An absent step ends the path at once, so an operator further along is not reached:
        // "a.@count" is invalid, not 0, when a is absent.
        if (!current.isValid()) return {};
    }
    return current;
}

// An invalid value is a valid way to say "no members" and leaves *ok true. A single element that
// is no Object rejects the whole list, so a caller never gets part of one. The ok pointer is
// written without a test and must not be null.
ObjectList objectListFrom(const QVariant& value, bool* ok) {
    *ok = true;
    if (!value.isValid()) return {};
    if (isObjectList(value)) return value.value<ObjectList>();
    ObjectList list;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& element : value.toList()) {
            Object* object = objectFrom(element);
            if (!object) {
                *ok = false;
                return {};
            }
            list << object;
        }
        return list;
    }
    *ok = false;
    return {};
}

// The keys of any class that a derived key of a related object depends on: only their changes
// are followed across relationships.
QSet<QString>& keysFollowedAcross() {
    static QSet<QString> keys;
    return keys;
}

// The derived keys being announced because a related object changed, so that two records
// depending on each other's keys do not announce each other forever.
std::vector<std::pair<const Object*, QString>>& acrossInFlight() {
    static std::vector<std::pair<const Object*, QString>> inFlight;
    return inFlight;
}

// The transient keys whose notification is being delivered: a handler writing back the same
// value it was told about is not told again.
std::vector<std::pair<const Object*, QString>>& transientInFlight() {
    static std::vector<std::pair<const Object*, QString>> inFlight;
    return inFlight;
}

} // namespace

Object* objectFrom(const QVariant& value) {
    // The flag is tested before the cast so that only pointers to QObject classes go further. A
    // null pointer and a QObject of another class both give null, which callers needing the
    // difference must test themselves.
    if (!(value.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
    return qobject_cast<Object*>(value.value<QObject*>());
}

Object::Object() = default;
Object::~Object() = default;

bool Object::isDeleted() const {
    return state_ == State::Deleted;
}
bool Object::isInserted() const {
    return state_ == State::Inserted;
}

bool Object::hasChanges() const {
    switch (state_) {
    case State::Inserted:
        return true;
    case State::Deleted:
        // A deleted record counts as a change only if it has a primary key; with 0 there is
        // nothing to save for it.
        return primaryKey_ != 0;
    case State::Saved:
        return !committed_.isEmpty();
    case State::New:
        return false;
    }
    return false;
}

// Gives the record its entity and room for its values. Slots passed in are moved from, so the
// caller must not read them afterwards; without them, fresh ones are made from the entity.
void Object::prepareSlots(const EntityDescription* entity, AttributeSlots* attributes) {
    entity_ = entity;
    attributes_ = attributes ? std::move(*attributes) : AttributeSlots(*entity);
    // Both lists cover all relationships, so a relationship's index fits either one; the entry in
    // the list of the other kind stays unused.
    toOne_.assign(entity->relationships.size(), nullptr);
    toMany_.resize(entity->relationships.size());
    // Known before any related object changes, so that its changes are followed to this one.
    classKeys();
}

// Finds the tables by the object's dynamic type, builds them for the first object of a class and
// keeps a pointer in each object. The type seen inside a base constructor is still the base, so
// the first call has to come after construction. The tables are held by unique_ptr, so these
// pointers stay good when the map grows.
const Object::ClassKeys& Object::classKeys() const {
    if (classKeys_) return *classKeys_;
    static std::unordered_map<std::type_index, std::unique_ptr<ClassKeys>> byClass;
    std::unique_ptr<ClassKeys>& keys = byClass[std::type_index(typeid(*this))];
    if (!keys) {
        keys = std::make_unique<ClassKeys>();
        keys->affectedBy = keyDependencies();
        for (auto it = keys->affectedBy.cbegin(); it != keys->affectedBy.cend(); ++it) {
            for (const QString& base : it.value()) {
                const qsizetype dot = base.indexOf(u'.');
                if (dot < 0) {
                    keys->dependents[base] << it.key();
                    continue;
                }
                // Changing the relationship itself changes the derived key too.
                const QString relationship = base.left(dot);
                // If the derived key "total" depends on "lines.amount", relationship is "lines"
                // and remote is "amount". "total" is then filed under dependents["lines"] and
                // under across["lines"]["amount"], and "amount" joins the keys followed across
                // records.
                const QString remote = base.mid(dot + 1);
                keys->dependents[relationship] << it.key();
                keys->across[relationship][remote] << it.key();
                keysFollowedAcross().insert(remote);
            }
        }
        const QStringList transient = transientKeys();
        keys->transient = QSet<QString>(transient.begin(), transient.end());
    }
    classKeys_ = keys.get();
    return *classKeys_;
}

// Declared keys are tried first. Reading the value comes last, and lets a key declared nowhere
// count as known while it has a value.
bool Object::knowsKey(const QString& key) const {
    const ClassKeys& keys = classKeys();
    return (entity_ && (entity_->attribute(key) || entity_->relationship(key))) ||
           keys.transient.contains(key) || keys.affectedBy.contains(key) || value(key).isValid();
}

bool Object::isTransientKey(const QString& key) const {
    return classKeys().transient.contains(key);
}

QStringList Object::keyPathsForValuesAffectingValueForKey(const QString& key) const {
    return classKeys().affectedBy.value(key);
}

// Kinds other than Variant are read straight from the slots; a Variant slot goes through
// variantAt, as it may still hold its stored form.
QVariant Object::parsedSlot(int index) const {
    const AttributeType type = entity_->attributes[size_t(index)].type;
    if (AttributeSlots::kindOf(type) != AttributeSlots::Kind::Variant) return attributes_.value(index);
    return *variantAt(index);
}

// The first read of a slot in stored form parses the bytes and writes the result back, so later
// reads find it ready. The slot therefore changes although the method is const. The result points
// into the record's own slots, not to a copy.
const QVariant* Object::variantAt(int index) const {
    QVariant* slot = attributes_.variant(index);
    if (isStoredForm(*slot))
        *slot = valueOfStoredForm(slot->value<StoredForm>().bytes, entity_->attributes[size_t(index)].type);
    return slot;
}

void Object::prefetchValues() const {
    attributes_.prefetch();
    if (!toOne_.empty()) __builtin_prefetch(toOne_.data());
}

const QString* Object::textAt(int index) const {
    if (entity_->attributes[size_t(index)].type != AttributeType::String) return nullptr;
    return attributes_.text(index);
}

QVariant Object::attributeValue(const AttributeDescription& attribute) const {
    const QVariant slot = parsedSlot(attribute.index);
    // A date kept in UTC is given in the clock's zone: the same instant, so 12:00 UTC reads as
    // 14:00 where the zone is two hours ahead. The zone is asked for at each read and the slot
    // keeps UTC. Dates with another time spec pass unchanged.
    if (attribute.type == AttributeType::Date && slot.typeId() == QMetaType::QDateTime) {
        const QDateTime& date = *static_cast<const QDateTime*>(slot.constData());
        if (date.timeSpec() == Qt::UTC)
            return QDateTime::fromMSecsSinceEpoch(date.toMSecsSinceEpoch(), Clock::zone());
    }
    return slot;
}

QVariant Object::value(const QString& key) const {
    if (!entity_) return {};
    if (const AttributeDescription* attribute = entity_->attribute(key)) return attributeValue(*attribute);
    if (const RelationshipDescription* relationship = entity_->relationship(key)) {
        // An empty to-many is a valid, empty list, while an absent to-one is an invalid value and
        // not a null pointer, so key paths stop at it.
        if (relationship->toMany) return QVariant::fromValue(toMany_[relationship->index]);
        Object* destination = toOne_[relationship->index];
        return destination ? QVariant::fromValue(destination) : QVariant();
    }
    if (isTransientKey(key)) return transient_.value(key);
    return {};
}

// A derived key gets the default slot even if the entity has an attribute of that name, so that it
// is read through value. To-many and in-memory keys get the default slot too.
Object::KeySlot Object::keySlot(const QString& key) const {
    if (!entity_ || classKeys().affectedBy.contains(key)) return {};
    if (const AttributeDescription* attribute = entity_->attribute(key))
        return {KeySlot::Kind::Attribute, attribute->index};
    if (const RelationshipDescription* relationship = entity_->relationship(key);
        relationship && !relationship->toMany)
        return {KeySlot::Kind::ToOne, relationship->index};
    return {};
}

QVariant Object::attributeAt(int index) const {
    return attributeValue(entity_->attributes[size_t(index)]);
}

// Leaves out the zone step of attributeValue, since the order of two instants is the same in any
// zone.
QVariant Object::storedAt(int index) const {
    return parsedSlot(index);
}

Object* Object::toOneAt(int index) const {
    return toOne_[size_t(index)];
}

// Tries the key as an attribute, then a relationship, then an in-memory key. A refused value or
// unknown key writes a diagnostic and leaves the record as it was.
void Object::setValue(const QString& key, const QVariant& value) {
    if (!entity_ || !context_) {
        writeDiagnostic(
            QStringLiteral("kit.data: an object outside a context cannot take the key \"%1\".").arg(key));
        return;
    }
    if (const AttributeDescription* attribute = entity_->attribute(key)) {
        QVariant converted;
        if (!toAttributeValue(value, attribute->type, &converted)) {
            // NaN has an acceptable type, so a message naming the type would not explain the
            // refusal.
            if ((value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) &&
                std::isnan(value.toDouble()))
                writeDiagnostic(
                    QStringLiteral("kit.data: The value \"NaN\" is not a number; %1.%2 keeps its value.")
                        .arg(entity_->name, key));
            else
                writeDiagnostic(QStringLiteral("kit.data: %1.%2 (%3) cannot take a value of type %4.")
                                    .arg(entity_->name, key, attributeTypeName(attribute->type),
                                         QString::fromLatin1(value.typeName())));
            return;
        }
        context_->changeAttribute(this, *attribute, converted);
        return;
    }
    if (const RelationshipDescription* relationship = entity_->relationship(key)) {
        if (relationship->toMany) {
            // An invalid value passes as an empty list, so it asks the context to replace the
            // members with none.
            bool ok = false;
            const ObjectList members = objectListFrom(value, &ok);
            if (!ok) {
                writeDiagnostic(
                    QStringLiteral("kit.data: %1.%2 takes a list of objects, not a value of type %3.")
                        .arg(entity_->name, key, QString::fromLatin1(value.typeName())));
                return;
            }
            context_->replaceToMany(this, *relationship, members);
        } else {
            Object* destination = objectFrom(value);
            // objectFrom gives null for several reasons, and only two mean "clear the
            // relationship": an invalid value and a null object pointer. A text, or a QObject that
            // is no Object, is refused below.
            const bool absent =
                !value.isValid() ||
                ((value.metaType().flags() & QMetaType::PointerToQObject) && !value.value<QObject*>());
            if (!destination && !absent) {
                writeDiagnostic(QStringLiteral("kit.data: %1.%2 takes an object, not a value of type %3.")
                                    .arg(entity_->name, key, QString::fromLatin1(value.typeName())));
                return;
            }
            context_->changeToOne(this, *relationship, destination);
        }
        return;
    }
    if (isTransientKey(key)) {
        setTransientValue(key, value);
        return;
    }
    writeDiagnostic(QStringLiteral("kit.data: %1 has no key \"%2\".").arg(entity_->name, key));
}

void Object::setTransientValue(const QString& key, const QVariant& value) {
    auto& inFlight = transientInFlight();
    const std::pair<const Object*, QString> entry{this, key};
    // Both conditions are needed. An equal value alone is still announced, and a different value
    // written by a handler is stored and announced in a nested round; only the echo of the value
    // being delivered is dropped.
    if (sameValue(transient_.value(key), value) &&
        std::find(inFlight.begin(), inFlight.end(), entry) != inFlight.end())
        return;
    // Every write is announced, also of an equal value: writing a refresh flag is how a record
    // tells the observers of its derived values to read them again.
    if (value.isValid())
        transient_.insert(key, value);
    else
        transient_.remove(key);
    // The entry has to be in place before the handlers run. It is removed by search, one
    // occurrence at a time, so when a handler writes a different value the nested round takes away
    // one entry and the outer round keeps its own.
    inFlight.push_back(entry);
    emitChange(key);
    inFlight.erase(std::find(inFlight.begin(), inFlight.end(), entry));
}

namespace {

// Key paths come from a handful of bindings, sort descriptors and predicates, read again for every
// object: each is split once.
QStringList splitKeyPath(const QString& keyPath) {
    // Each thread has its own cache, so no lock is needed. It is emptied at 1024 paths to bound
    // its size; callers hold their own implicitly shared list, which clearing does not touch.
    thread_local QHash<QString, QStringList> splits;
    const auto found = splits.constFind(keyPath);
    if (found != splits.constEnd()) return *found;
    if (splits.size() >= 1024) splits.clear();
    return *splits.insert(keyPath, keyPath.split(u'.'));
}

} // namespace

QVariant Object::valueForKeyPath(const QString& keyPath) const {
    if (!keyPath.contains(u'.')) return value(keyPath);
    const QStringList keys = splitKeyPath(keyPath);
    return valueAtKeyPath(QVariant::fromValue(const_cast<Object*>(this)), keys, 0);
}

// Reads everything before the last dot and sets the last key on the object found: "a.b.c" reads
// "a.b" and sets "c" there. If that part is absent or no object, nothing is written.
void Object::setValueForKeyPath(const QString& keyPath, const QVariant& value) {
    const qsizetype dot = keyPath.lastIndexOf(u'.');
    if (dot < 0) {
        setValue(keyPath, value);
        return;
    }
    if (Object* owner = objectFrom(valueForKeyPath(keyPath.left(dot))))
        owner->setValue(keyPath.mid(dot + 1), value);
}

// Null stands for an absent destination, an unknown key and a to-many key alike.
Object* Object::toOne(const QString& key) const {
    const RelationshipDescription* relationship = entity_ ? entity_->relationship(key) : nullptr;
    return relationship && !relationship->toMany ? toOne_[relationship->index] : nullptr;
}

ObjectList Object::toMany(const QString& key) const {
    const RelationshipDescription* relationship = entity_ ? entity_->relationship(key) : nullptr;
    return relationship && relationship->toMany ? toMany_[relationship->index] : ObjectList();
}

// Checks the key, its kind and the context together, so callers may use context_ without testing
// it again once they get a result.
const RelationshipDescription* Object::relationshipToChange(const QString& key, bool toMany) const {
    const RelationshipDescription* relationship = entity_ ? entity_->relationship(key) : nullptr;
    if (relationship && relationship->toMany == toMany && context_) return relationship;
    writeDiagnostic(QStringLiteral("kit.data: %1 has no %2 relationship \"%3\".")
                        .arg(entity_ ? entity_->name : QStringLiteral("an object outside a context"),
                             toMany ? QStringLiteral("to-many") : QStringLiteral("to-one"), key));
    return nullptr;
}

void Object::setToOne(const QString& key, Object* destination) {
    if (const RelationshipDescription* relationship = relationshipToChange(key, false))
        context_->changeToOne(this, *relationship, destination);
}

void Object::addToMany(const QString& key, Object* destination) {
    if (const RelationshipDescription* relationship = relationshipToChange(key, true))
        context_->changeMembership(this, *relationship, destination, true);
}

void Object::removeFromMany(const QString& key, Object* destination) {
    if (const RelationshipDescription* relationship = relationshipToChange(key, true))
        context_->changeMembership(this, *relationship, destination, false);
}

// In a context the announcement is left to its notify; without one, observers are told at once.
void Object::didChangeValueForKey(const QString& key) {
    if (context_)
        context_->notify(this, key);
    else
        emitChange(key);
}

// Announces the key itself, then every key derived from it, then the effect on related records.
// The dependents are held by value because handlers run during the loops and may add to the cached
// closures.
void Object::emitChange(const QString& key) {
    emit valueChanged(key);
    const QStringList dependents = classKeys().dependentsOf(key);
    for (const QString& dependent : dependents)
        emit valueChanged(dependent);
    const QSet<QString>& followed = keysFollowedAcross();
    if (followed.isEmpty()) return;
    if (followed.contains(key)) emitChangeAcross(key);
    for (const QString& dependent : dependents)
        if (followed.contains(dependent)) emitChangeAcross(dependent);
}

// Tells related records whose derived keys read this key from here. When "amount" changes on a
// line whose "order" has the inverse "lines", the order's across["lines"]["amount"] names "total",
// and "total" is announced on the order.
void Object::emitChangeAcross(const QString& key) {
    if (!entity_) return;
    for (const RelationshipDescription& relationship : entity_->relationships) {
        // The related record files its dependencies under its own name for the relationship, which
        // is the inverse; without one there is nothing to look up.
        if (!relationship.inverse) continue;
        // A copy of the members, so a handler that changes the relationship does not disturb the
        // loop.
        ObjectList related = relationship.toMany ? toMany_[relationship.index] : ObjectList();
        if (!relationship.toMany && toOne_[relationship.index]) related << toOne_[relationship.index];
        for (Object* other : related) {
            const QStringList derived =
                other->classKeys().across.value(relationship.inverse->name).value(key);
            for (const QString& dependent : derived) {
                auto& inFlight = acrossInFlight();
                const std::pair<const Object*, QString> entry{other, dependent};
                // If x of one record depends on y of another and y on x, the second arrival at the
                // same record and key stops here. The entry goes once its announcement is over, so
                // a later change is announced again.
                if (std::find(inFlight.begin(), inFlight.end(), entry) != inFlight.end()) continue;
                inFlight.push_back(entry);
                other->emitChange(dependent);
                inFlight.erase(std::find(inFlight.begin(), inFlight.end(), entry));
            }
        }
    }
}

// Registering a name again replaces its earlier maker.
void ObjectFactory::registerClass(const QString& className, Maker maker) {
    makers().insert(className, std::move(maker));
}

ObjectFactory::Maker ObjectFactory::maker(const QString& className) {
    // An unregistered name yields an empty Maker, and the fallback then makes plain Objects, so an
    // entity without its own class still gets records.
    Maker registered = makers().value(className);
    return registered ? registered : Maker([] { return new Object; });
}

Object* ObjectFactory::make(const QString& className) {
    return maker(className)();
}

} // namespace kit::data

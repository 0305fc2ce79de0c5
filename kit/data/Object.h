#pragma once

#include "kit/data/AttributeSlots.h"
#include "kit/data/KeyValueCoding.h"
#include "kit/data/Model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace kit::data {

class Context;
class Object;
using ObjectList = QList<Object*>;

// A record of the store. Its attributes and relationships are read and written by key, as bindings,
// predicates and sort descriptors do. Record classes (made by class name through ObjectFactory)
// add typed accessors and derived values, and declare which keys each derived value depends on.
//
// Values are QVariant: QString, qint64, double, bool, QDateTime, Decimal, QByteArray,
// AttributedText, QVariantMap; an invalid QVariant is the absent value. A to-one relationship
// answers QVariant::fromValue<Object*>, a to-many one QVariant::fromValue<ObjectList> (unordered:
// callers sort when they need an order).
//
// Every change emits valueChanged(key) synchronously, then valueChanged(d) for every key d that
// depends on it, transitively (each key once per change). Transient keys (declared by record
// classes, such as "versionImagen") are observable but neither saved, undone nor dirtying.
class Object : public QObject, public KeyValueCoding {
    Q_OBJECT
public:
    Object();
    ~Object() override;

    const EntityDescription& entity() const { return *entity_; }
    Context* context() const { return context_; }
    bool isDeleted() const;                           // deleted, or its insertion undone (pending or saved)
    bool isInserted() const;                          // inserted since the last save
    bool hasChanges() const;                          // inserted, deleted, or changed since the last save
    qint64 primaryKey() const { return primaryKey_; } // 0 until saved

    // Key-value coding. value() answers stored attributes, relationships, transient keys and, in
    // record classes, derived keys; an unknown key answers an invalid QVariant.
    virtual QVariant value(const QString& key) const;
    // Stored attributes and relationships go through the context (dirtying, undoable); transient
    // keys are kept in memory; record classes handle their derived setters ("codigoSetter").
    // A value of the wrong type is converted to the attribute's type when it can be.
    virtual void setValue(const QString& key, const QVariant& value);
    // "a.b.c" through to-one relationships; a to-many step gives a list of the next key's values;
    // "@count", "@sum.k", "@max.k", "@min.k", "@avg.k" over a to-many collection; "string" of an
    // AttributedText; a key of a QVariantMap.
    QVariant valueForKeyPath(const QString& keyPath) const override;
    const Object* asRecord() const override { return this; }
    void setValueForKeyPath(const QString& keyPath, const QVariant& value);

    // How the records of one entity and class hold `key`, for readers of many records that look it
    // up once (predicates): a stored attribute or to-one relationship read in place, or value() for
    // the rest. A record class that answers a stored key itself declares it in keyDependencies(),
    // which sends it through value().
    struct KeySlot {
        enum class Kind : quint8 { Value, Attribute, ToOne } kind = Kind::Value;
        int index = -1;
    };
    KeySlot keySlot(const QString& key) const;
    QVariant attributeAt(int index) const; // of a KeySlot::Attribute: what value() answers
    QVariant storedAt(int index) const;    // the same with dates as their UTC instants, to compare
    // For readers that only look, with no copy: a text attribute's value (null when absent or of
    // an attribute of another type), and the value of an attribute kept as a QVariant (rich text,
    // dictionaries, data).
    const QString* textAt(int index) const;
    const QVariant* variantAt(int index) const;
    Object* toOneAt(int index) const; // of a KeySlot::ToOne

    // For loops over many records, which otherwise wait on memory at each: ask for a record's
    // place a few records ahead, then for its values once the place has arrived.
    void prefetch() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&attributes_);
    }
    void prefetchValues() const;

    // Relationships, typed.
    Object* toOne(const QString& key) const;
    ObjectList toMany(const QString& key) const;
    void setToOne(const QString& key, Object* destination);       // keeps the inverse in step
    void addToMany(const QString& key, Object* destination);      // idem
    void removeFromMany(const QString& key, Object* destination); // idem

    // Dependencies: for each derived key, the keys it depends on. A record class answers its base
    // class's table plus its own; asked once per class. A key "relationship.key" names a key of the
    // related objects: the derived key changes when that key changes on any object the relationship
    // holds, and when the relationship itself changes (one step; the relationship needs an inverse).
    using KeyDependencies = QHash<QString, QStringList>;
    virtual KeyDependencies keyDependencies() const { return {}; }
    // The keys whose change changes `key` (from keyDependencies()).
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const;

    // Keys held in memory only (default: none).
    virtual QStringList transientKeys() const { return {}; }

    // Whether `key` means something to the object (an attribute, relationship, transient or derived
    // key, or any key with a value), so that an absent value is a value and not a missing key.
    bool knowsKey(const QString& key) const;

    // Hooks. awakeFromInsert runs once, when the object is inserted (not when loaded, not on redo);
    // awakeFromFetch after loading; prepareForDeletion before the delete rules run.
    virtual void awakeFromInsert() {}
    virtual void awakeFromFetch() {}
    virtual void prepareForDeletion() {}

    // Emits valueChanged for `key` and everything depending on it. For record classes whose
    // derived values change for reasons the store does not see.
    void didChangeValueForKey(const QString& key);

signals:
    void valueChanged(const QString& key);

private:
    friend class Context;
    friend class Store;
    struct ClassKeys;
    const ClassKeys& classKeys() const;
    bool isTransientKey(const QString& key) const;
    // The relationship of that kind to change, or null after a diagnostic.
    const RelationshipDescription* relationshipToChange(const QString& key, bool toMany) const;
    void setTransientValue(const QString& key, const QVariant& value);
    // valueChanged for the key, then for each key depending on it.
    void emitChange(const QString& key);
    // valueChanged on the related objects whose derived keys depend on this object's `key`.
    void emitChangeAcross(const QString& key);
    // Empty slots, or the attribute values given (moved in).
    void prepareSlots(const EntityDescription* entity, AttributeSlots* attributes = nullptr);
    // The value of an attribute as kept, its stored form parsed first.
    QVariant parsedSlot(int index) const;
    // An attribute's value as callers see it: parsed, and a date read from the store in local time.
    QVariant attributeValue(const AttributeDescription& attribute) const;

    const EntityDescription* entity_ = nullptr;
    Context* context_ = nullptr;
    qint64 primaryKey_ = 0;
    quint64 serial_ = 0; // order of registration in the context
    // By attribute index. Rich text and dictionaries read from the store stay in their stored form
    // until first asked for; dates read from the store are kept as UTC instants.
    mutable AttributeSlots attributes_;
    std::vector<Object*> toOne_;     // by relationship index (to-one relationships)
    std::vector<ObjectList> toMany_; // by relationship index (to-many relationships)
    QHash<QString, QVariant> transient_;
    // The saved values of what changed since the last save, by slot (attributes by index, then
    // to-one relationships by attribute count + index): the columns the next save writes.
    QHash<int, QVariant> committed_;
    mutable const ClassKeys* classKeys_ = nullptr;
    // New: not in a context's graph yet. Inserted: in the graph, never saved. Saved: has a row.
    // Deleted: out of the graph (deleted, or its insertion undone); a row left to delete when it has a key.
    enum class State : quint8 { New, Inserted, Saved, Deleted } state_ = State::New;
};

// The object a value holds (as QVariant::fromValue<Object*> or another QObject pointer), or null.
Object* objectFrom(const QVariant& value);

// Makes record objects by class name; the program registers its record classes once at start-up.
// A class name with no registration gets a plain Object.
class ObjectFactory {
public:
    using Maker = std::function<Object*()>;
    static void registerClass(const QString& className, Maker maker);
    static Object* make(const QString& className);
    // The maker of the class (a plain Object's when none is registered), for making many at once.
    static Maker maker(const QString& className);
};

} // namespace kit::data

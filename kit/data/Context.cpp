/*
 * Keeps an in-memory graph of records consistent while it is edited, and brings it from and to a
 * store. The change functions at the end check their arguments, open a batch and hand over to
 * Impl, which records the opposite change, alters both ends of a relationship, and marks the
 * objects for saving and announcement. The recorded opposites wait in `pending` until
 * processPendingChanges() registers them as one undo step; undoing runs them through the same Impl
 * methods. A store may be opened without being read: the first call that needs its objects then
 * loads them, and save() writes what has been marked since the last one.
 */
#include "kit/data/Context.h"

#include "kit/core/Diagnostic.h"
#include "kit/data/AttributeValue.h"
#include "kit/data/Store.h"
#include "kit/undo/UndoManager.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace kit::data {

namespace {

// One change of the graph, as the change that undoes it.
struct Change {
    // An Attribute change uses `index` and `value` (the earlier value), Link and Unlink use
    // `relationship` and `other`, Restore and Remove need the object alone. The kind names what
    // undoing does, so a deletion is kept as Restore and an insertion as Remove.
    enum class Kind : quint8 { Attribute, Link, Unlink, Restore, Remove };
    Kind kind;
    Object* object = nullptr;
    const RelationshipDescription* relationship = nullptr;
    Object* other = nullptr;
    int index = -1;
    QVariant value;

    static Change attribute(Object* object, int index, const QVariant& value) {
        return {Kind::Attribute, object, nullptr, nullptr, index, value};
    }
    static Change link(Kind kind, Object* object, const RelationshipDescription& relationship,
                       Object* other) {
        return {kind, object, &relationship, other, -1, {}};
    }
    static Change graph(Kind kind, Object* object) { return {kind, object, nullptr, nullptr, -1, {}}; }
};

QVariant objectValue(Object* object) {
    return QVariant::fromValue(object);
}

// The changed objects are kept in a QSet, whose order is arbitrary; sorting by serial gives the
// order of registration, the same on each run.
QList<Object*> bySerial(QList<Object*> objects, quint64 (*serialOf)(const Object*)) {
    std::sort(objects.begin(), objects.end(),
              [serialOf](auto* a, auto* b) { return serialOf(a) < serialOf(b); });
    return objects;
}

} // namespace

struct Context::Impl {
    explicit Impl(Context* context)
        : q(context) {}

    Context* q;
    // Deleted objects stay here until the context goes, since undo steps and byEntity hold plain
    // pointers to them and an undo may bring them back.
    std::vector<std::unique_ptr<Object>> owned;
    std::vector<std::vector<Object*>> byEntity; // by entity index, in order of registration, deleted ones too
    // Relationships without inverse, by destination entity: who may point at an object of it.
    std::vector<std::vector<const RelationshipDescription*>> unpairedTo;
    QSet<Object*> changed;         // objects with something for the next save
    QHash<JoinRow, bool> joinRows; // join rows the next save adds (true) or removes
    std::vector<Change> pending;   // undo of the changes not yet registered
    QList<Editor*> editors;
    quint64 nextSerial = 1;
    bool loading = false;
    bool loadPending = false; // a store opened to load later, not read yet

    // Notifications wait until the outermost change is complete, so that observers never see an
    // inverse out of step.
    int batchDepth = 0;
    // The keys in the order they changed; the set beside it only tells quickly whether an object
    // and key are queued already.
    std::vector<std::pair<Object*, QString>> queuedKeys;
    QSet<std::pair<Object*, QString>> queuedKeySet;
    QList<Object*> queuedInserted;
    QList<Object*> queuedDeleted;

    // Batches nest, and only the end of the outermost one announces. The depth is zero by the time
    // flush() runs, so an edit made by an observer opens a batch of its own and is announced
    // before that edit returns.
    struct Batch {
        explicit Batch(Impl& impl)
            : d(impl) {
            ++d.batchDepth;
        }
        ~Batch() {
            if (--d.batchDepth == 0) d.flush();
        }
        Impl& d;
    };

    static bool isLive(const Object* object) {
        return object->state_ == Object::State::Inserted || object->state_ == Object::State::Saved;
    }
    static quint64 serialOf(const Object* object) { return object->serial_; }

    void adopt(Object* object) {
        object->context_ = q;
        object->serial_ = nextSerial++;
        owned.emplace_back(object);
        byEntity[object->entity_->index].push_back(object);
    }

    // Off during the load hooks, so that what awakeFromFetch() sets is not offered to the user as
    // something to undo. It stops only the recording of undo: changed slots are still noted and
    // queued.
    bool recording() const {
        return q->undoManager_ && q->undoManager_->isUndoRegistrationEnabled() && !loading;
    }

    void record(Change change) {
        if (!recording()) return;
        // The first change opens the event's undo group, so that an action name given now names it;
        // the undo of the changes is registered when they are processed, after the other steps of the
        // event, and so runs first.
        undo::UndoManager* manager = q->undoManager_;
        if (pending.empty() && manager->groupsByEvent() && manager->groupingLevel() == 0)
            manager->registerUndo(q, [] {});
        pending.push_back(std::move(change));
    }

    // Call it after the change, not before: it asks the object afresh, so one whose values are
    // back to the saved ones leaves the set and is not written.
    void touch(Object* object) {
        if (object->hasChanges())
            changed.insert(object);
        else
            changed.remove(object);
    }

    // Keeps the saved value of a slot that changes, and forgets it when the slot is back to it.
    static void noteSlot(Object* object, int slot, const QVariant& before, const QVariant& after) {
        // Only a saved object has stored values to compare with. With 5 saved, a change to 7 keeps
        // 5; a change to 9 leaves the 5 alone, since the first value noted is the stored one; a
        // change back to 5 removes the entry.
        if (object->state_ != Object::State::Saved) return;
        const auto saved = object->committed_.constFind(slot);
        if (saved == object->committed_.cend())
            object->committed_.insert(slot, before);
        else if (sameValue(*saved, after))
            object->committed_.erase(saved);
    }

    void queue(Object* object, const QString& key) {
        const std::pair<Object*, QString> entry{object, key};
        if (queuedKeySet.contains(entry)) return;
        queuedKeySet.insert(entry);
        queuedKeys.push_back(entry);
    }

    void flush() {
        while (!queuedInserted.isEmpty() || !queuedDeleted.isEmpty() || !queuedKeys.empty()) {
            // The queues are emptied before anything is emitted, so that an observer which edits
            // the graph fills new queues instead of altering the lists being walked. Insertions
            // and deletions go out before the changed keys, so an observer knows a new object
            // before it hears of its values.
            const QList<Object*> inserted = std::exchange(queuedInserted, {});
            const QList<Object*> deleted = std::exchange(queuedDeleted, {});
            const auto keys = std::exchange(queuedKeys, {});
            queuedKeySet.clear();
            if (!inserted.isEmpty()) emit q->objectsInserted(inserted);
            if (!deleted.isEmpty()) emit q->objectsDeleted(deleted);
            QList<Object*> updated;
            QSet<Object*> seen;
            for (const auto& [object, key] : keys) {
                object->emitChange(key);
                // An object with several changed keys is listed once in objectsUpdated, at the
                // place of its first key.
                if (!seen.contains(object)) {
                    seen.insert(object);
                    updated.append(object);
                }
            }
            if (!updated.isEmpty()) emit q->objectsUpdated(updated);
        }
    }

    void setAttribute(Object* object, int index, const QVariant& value) {
        const QVariant slot = object->parsedSlot(index);
        // Setting an equal value ends here: no undo step, no mark for saving and no signal.
        if (sameValue(slot, value)) return;
        // The undo takes the old value from `slot`, which was read before the attribute is
        // overwritten below.
        record(Change::attribute(object, index, slot));
        noteSlot(object, index, slot, value);
        object->attributes_.setValue(index, value);
        touch(object);
        queue(object, object->entity_->attributes[index].name);
    }

    // One end of a pair.
    void attach(Object* object, const RelationshipDescription& relationship, Object* other) {
        // The to-many end notes nothing in committed_: a one-to-many pair shows in the slot of its
        // to-one end, and a pair kept in a join table in noteJoinRow().
        if (relationship.toMany) {
            object->toMany_[relationship.index].append(other);
        } else {
            // To-one slots are numbered after the attributes in committed_: with 4 attributes, the
            // relationship of index 1 has slot 5. detach() must count the same way.
            const int slot = int(object->entity_->attributes.size()) + relationship.index;
            noteSlot(object, slot, objectValue(object->toOne_[relationship.index]), objectValue(other));
            object->toOne_[relationship.index] = other;
        }
        touch(object);
        queue(object, relationship.name);
    }

    void detach(Object* object, const RelationshipDescription& relationship, Object* other) {
        if (relationship.toMany) {
            object->toMany_[relationship.index].removeOne(other);
        } else {
            const int slot = int(object->entity_->attributes.size()) + relationship.index;
            // Replacing a destination passes through null. With A saved and B set, detaching notes
            // A, and attaching B leaves that note; returning to A later removes it, and the object
            // counts as unchanged in this slot again.
            noteSlot(object, slot, objectValue(other), objectValue(nullptr));
            object->toOne_[relationship.index] = nullptr;
        }
        touch(object);
        queue(object, relationship.name);
    }

    void noteJoinRow(Object* object, const RelationshipDescription& relationship, Object* other, bool added) {
        const RelationshipDescription* owner = Store::joinOwner(relationship);
        if (!owner) return;
        // The row is written from the owning side whichever end was changed, so that linking from
        // one end and unlinking from the other meet in the same key and can cancel out.
        const JoinRow row =
            owner == &relationship ? JoinRow{owner, object, other} : JoinRow{owner, other, object};
        const auto noted = joinRows.find(row);
        // A row noted as added and now removed (or the reverse) needs nothing from the next save,
        // so the note goes instead of being turned round.
        if (noted != joinRows.end() && *noted != added)
            joinRows.erase(noted); // back to what the store holds
        else
            joinRows.insert(row, added);
    }

    static bool linked(const Object* object, const RelationshipDescription& relationship, Object* other) {
        return relationship.toMany ? object->toMany_[relationship.index].contains(other)
                                   : object->toOne_[relationship.index] == other;
    }

    // Both ends of a pair, with their undo.
    void link(Object* object, const RelationshipDescription& relationship, Object* other) {
        // One recorded change stands for both ends, because undoing it runs unlink(), which
        // detaches both. link() does not look at what a to-one end holds already: setToOne() and
        // addMember() free it first.
        record(Change::link(Change::Kind::Unlink, object, relationship, other));
        attach(object, relationship, other);
        if (relationship.inverse) attach(other, *relationship.inverse, object);
        noteJoinRow(object, relationship, other, true);
    }

    void unlink(Object* object, const RelationshipDescription& relationship, Object* other) {
        record(Change::link(Change::Kind::Link, object, relationship, other));
        detach(object, relationship, other);
        if (relationship.inverse) detach(other, *relationship.inverse, object);
        noteJoinRow(object, relationship, other, false);
    }

    // A to-one inverse holds one object: it leaves the pair it was in before joining this one.
    void freeInverse(const RelationshipDescription& relationship, Object* other) {
        if (!relationship.inverse || relationship.inverse->toMany) return;
        // When a book in the list of author A is added to that of author B, the book still points
        // at A: that pair is dissolved first. Otherwise the book would point at B while A went on
        // listing it.
        if (Object* previous = other->toOne_[relationship.inverse->index])
            unlink(previous, relationship, other);
    }

    void setToOne(Object* object, const RelationshipDescription& relationship, Object* destination) {
        Object* old = object->toOne_[relationship.index];
        if (old == destination) return;
        // The old pair is dissolved as a whole, so the old destination's inverse lets go of the
        // object as well and the undo is a Link to it.
        if (old) unlink(object, relationship, old);
        if (!destination) return;
        freeInverse(relationship, destination);
        link(object, relationship, destination);
    }

    void addMember(Object* object, const RelationshipDescription& relationship, Object* member) {
        // Keeps a to-many free of repeats, which detach() relies on: it takes out one occurrence
        // only.
        if (object->toMany_[relationship.index].contains(member)) return;
        freeInverse(relationship, member);
        link(object, relationship, member);
    }

    void nullify(Object* object) {
        for (const RelationshipDescription& relationship : object->entity_->relationships) {
            if (relationship.toMany) {
                // A copy, since each unlink() shortens the list it came from.
                const ObjectList members = object->toMany_[relationship.index];
                for (Object* member : members)
                    unlink(object, relationship, member);
            } else if (Object* destination = object->toOne_[relationship.index]) {
                unlink(object, relationship, destination);
            }
        }
        // Relationships without an inverse leave no trace in the object itself, so all objects of
        // each entity that could point at it are searched. The cost grows with the number of those
        // objects, for every object deleted.
        for (const RelationshipDescription* relationship : unpairedTo[object->entity_->index])
            for (Object* source : byEntity[relationship->entity->index])
                if (linked(source, *relationship, object)) unlink(source, *relationship, object);
    }

    void removeFromGraph(Object* object) {
        // The links go while the object still has its old state, so that noteSlot() keeps their
        // saved values. They are also recorded before Restore; undo runs backwards, so the object
        // is live again before its links return, and the slots then match their saved values.
        nullify(object);
        record(Change::graph(Change::Kind::Restore, object));
        object->state_ = Object::State::Deleted;
        touch(object);
        queuedDeleted.append(object);
    }

    void restoreToGraph(Object* object) {
        record(Change::graph(Change::Kind::Remove, object));
        // A key other than zero means that the deletion has not been saved and the row is still
        // there. save() sets the key of a deleted object to zero, and the object then comes back
        // as a new one.
        object->state_ = object->primaryKey_ ? Object::State::Saved : Object::State::Inserted;
        touch(object);
        queuedInserted.append(object);
    }

    void apply(const Change& change) {
        // The changes run through the methods that ordinary edits use, so the inverses are still
        // kept in step and record() collects the opposite of each one, ready for a redo. The
        // checks pass over a change whose effect is already there.
        switch (change.kind) {
        case Change::Kind::Attribute:
            setAttribute(change.object, change.index, change.value);
            break;
        case Change::Kind::Link:
            if (change.relationship->toMany)
                addMember(change.object, *change.relationship, change.other);
            else
                setToOne(change.object, *change.relationship, change.other);
            break;
        case Change::Kind::Unlink:
            if (linked(change.object, *change.relationship, change.other))
                unlink(change.object, *change.relationship, change.other);
            break;
        case Change::Kind::Restore:
            if (change.object->state_ == Object::State::Deleted) restoreToGraph(change.object);
            break;
        case Change::Kind::Remove:
            if (isLive(change.object)) removeFromGraph(change.object);
            break;
        }
    }

    void undoChanges(const std::vector<Change>& changes) {
        // Setting a to-one from A to B records "link A", then "unlink B"; backwards, B is unlinked
        // first and A linked after. The batch holds the signals until the whole step is undone.
        Batch batch(*this);
        for (auto change = changes.rbegin(); change != changes.rend(); ++change)
            apply(*change);
    }

    // Whether `object` may point at `destination` through the relationship (null: at nothing).
    bool canRelate(const Object* object, const RelationshipDescription& relationship,
                   const Object* destination) const {
        QString problem;
        // A null destination needs only a live object. The entity must be exactly the
        // relationship's destination, and each refusal is written as a diagnostic with the change
        // left undone.
        if (!isLive(object))
            problem = QStringLiteral("a deleted %1 cannot change \"%2\".");
        else if (destination &&
                 (destination->context_ != q || destination->entity_ != relationship.destination))
            problem = QStringLiteral("%1.%2 takes only objects of its destination, in its context.");
        else if (destination && !isLive(destination))
            problem = QStringLiteral("%1.%2 cannot take a deleted object.");
        if (problem.isEmpty()) return true;
        writeDiagnostic(QStringLiteral("kit.data: ") + problem.arg(object->entity_->name, relationship.name));
        return false;
    }

    QList<Object*> changedWhere(bool (*wanted)(const Object*)) const {
        QList<Object*> result;
        for (Object* object : changed)
            if (wanted(object)) result << object;
        return bySerial(result, &serialOf);
    }
};

Context::Context(std::shared_ptr<const Model> model, QObject* parent)
    : QObject(parent)
    , model_(std::move(model))
    , d_(std::make_unique<Impl>(this)) {
    const size_t entities = model_->entities().size();
    d_->byEntity.resize(entities);
    d_->unpairedTo.resize(entities);
    // Built once, as the search in nullify() needs it for every deletion. The pointers lead into
    // the model, which model_ keeps alive.
    for (const auto& entity : model_->entities())
        for (const RelationshipDescription& relationship : entity->relationships)
            if (!relationship.inverse)
                d_->unpairedTo[relationship.destination->index].push_back(&relationship);
    setUndoManager(new undo::UndoManager);
}

Context::~Context() {
    // Undo steps point at the objects: they go before them.
    setUndoManager(nullptr);
}

bool Context::addStore(const QString& path, Error* error) {
    if (store_) {
        setError(error, Error{errorDomain, StoreAlreadyAdded, QStringLiteral("The store cannot be opened."),
                              QStringLiteral("A store is open already.")});
        return false;
    }
    std::unique_ptr<Store> store = Store::open(path, model_, error);
    if (!store) return false;
    // The graph is read before the store becomes the context's own, so a failed load leaves the
    // context without a store and free to try another path.
    Store::Graph graph;
    if (!store->load(&graph, error)) return false;
    store_ = std::move(store);
    adoptGraph(graph);
    return true;
}

bool Context::addStoreLoadingLater(const QString& path, Error* error) {
    if (store_) return addStore(path, error); // refused in the same words
    std::unique_ptr<Store> store = Store::open(path, model_, error);
    if (!store) return false;
    store_ = std::move(store);
    d_->loadPending = true;
    return true;
}

bool Context::isLoadPending() const {
    return d_->loadPending;
}

bool Context::replaceStoreLoadingLater(const QString& path, Error* error) {
    if (!d_->loadPending) return addStore(path, error); // refused in the same words
    // The current store must go first, since addStoreLoadingLater() refuses while there is one. If
    // the new path does not open, the context has no store afterwards and nothing is pending.
    store_.reset();
    d_->loadPending = false;
    return addStoreLoadingLater(path, error);
}

bool Context::loadStore(Error* error) {
    if (!d_->loadPending) return true;
    Store::Graph graph;
    // On failure the load stays pending, and the next call that needs objects tries again.
    if (!store_->load(&graph, error)) return false;
    // Cleared before the objects wake: an awakeFromFetch() that fetches would otherwise start the
    // load a second time.
    d_->loadPending = false;
    adoptGraph(graph);
    emit storeLoaded();
    return true;
}

// Lets the const readers load on first use. They cannot pass a failure on from here, so it goes to
// the diagnostics and they answer from the objects in memory.
void Context::loadIfPending() const {
    if (!d_->loadPending) return;
    Error error;
    if (!const_cast<Context*>(this)->loadStore(&error))
        writeDiagnostic(QStringLiteral("kit.data: %1 %2").arg(error.description, error.reason));
}

qint64 Context::storedCount(const QString& entityName) const {
    const EntityDescription* entity = model_->entity(entityName);
    if (!entity || !store_) return -1;
    // Once the store is read, the live objects are counted, with the unsaved ones and without the
    // deleted. Before that the store counts its rows, which spares the load. The answer is -1 for
    // an unknown entity or without a store.
    if (!d_->loadPending) return objects(entityName).size();
    return store_->rowCount(*entity);
}

void Context::adoptGraph(std::vector<std::vector<std::unique_ptr<Object>>>& graph) {

    size_t count = 0;
    for (const auto& objects : graph)
        count += objects.size();
    d_->owned.reserve(d_->owned.size() + count);
    std::vector<Object*> loaded;
    loaded.reserve(count);
    for (auto& objects : graph) {
        if (!objects.empty()) {
            // The entity is taken from the first object, so each inner list must hold objects of
            // one entity only.
            std::vector<Object*>& registered = d_->byEntity[objects.front()->entity_->index];
            registered.reserve(registered.size() + objects.size());
        }
        for (std::unique_ptr<Object>& object : objects) {
            loaded.push_back(object.get());
            d_->adopt(object.release());
        }
    }
    // The hooks run after every object is registered, so that one may fetch or follow
    // relationships to any other loaded object.
    d_->loading = true;
    for (Object* object : loaded)
        object->awakeFromFetch();
    d_->loading = false;
}

// Takes ownership of the manager: the next call deletes it, and its steps with it. Null leaves the
// context without undo.
void Context::setUndoManager(undo::UndoManager* manager) {
    if (manager == undoManager_) return;
    d_->pending.clear(); // the old manager's to register
    if (undo::UndoManager* old = undoManager_.data()) {
        disconnect(old, nullptr, this, nullptr);
        delete old;
    }
    undoManager_ = manager;
    if (manager) connect(manager, &undo::UndoManager::checkpoint, this, &Context::processPendingChanges);
}

Object* Context::insertNewObject(const QString& entityName) {
    loadIfPending();
    const EntityDescription* entity = model_->entity(entityName);
    if (!entity) {
        writeDiagnostic(QStringLiteral("kit.data: the data model has no entity \"%1\".").arg(entityName));
        return nullptr;
    }
    // Holds the announcement until awakeFromInsert() has run, so that observers meet the object
    // with its initial values in place.
    Impl::Batch batch(*d_);
    Object* object = ObjectFactory::make(entity->className);
    object->prepareSlots(entity);
    // Written straight into the slots: the defaults are part of the insertion, with no undo or
    // signal of their own.
    for (const AttributeDescription& attribute : entity->attributes)
        object->attributes_.setValue(attribute.index, attribute.defaultValue);
    d_->adopt(object);
    object->state_ = Object::State::Inserted;
    // Recorded before the hook's changes, so that undo takes those back first and removes the
    // object last.
    d_->record(Change::graph(Change::Kind::Remove, object));
    d_->touch(object);
    d_->queuedInserted.append(object);
    object->awakeFromInsert();
    return object;
}

bool Context::deleteObject(Object* object, Error* error) {
    if (!object || object->context_ != this || !Impl::isLive(object)) {
        setError(error, Error{errorDomain, DeleteDenied, QStringLiteral("The record cannot be deleted."),
                              QStringLiteral("It is not a record of this store, or it is deleted already.")});
        return false;
    }
    // The objects that go with it, then a look at what must refuse.
    QList<Object*> doomed{object};
    QSet<Object*> doomedSet{object};
    const auto destinationsOf = [](const Object* o, const RelationshipDescription& relationship) {
        if (relationship.toMany) return o->toMany_[relationship.index];
        Object* destination = o->toOne_[relationship.index];
        return destination ? ObjectList{destination} : ObjectList();
    };
    // Goes by index because the list grows during the loop: each object added has its own cascades
    // followed in turn. The set ends cycles: if A cascades to B and B to A, the list stays A, B.
    for (qsizetype i = 0; i < doomed.size(); ++i) {
        for (const RelationshipDescription& relationship : doomed[i]->entity_->relationships) {
            if (relationship.deleteRule != DeleteRule::Cascade) continue;
            for (Object* destination : destinationsOf(doomed[i], relationship)) {
                if (!doomedSet.contains(destination)) {
                    doomedSet.insert(destination);
                    doomed << destination;
                }
            }
        }
    }
    // Looked at only when the list is complete, so that a Deny relationship does not refuse when
    // its destinations are deleted too. Nothing has changed yet, and a refusal leaves the graph as
    // it was.
    for (const Object* o : doomed) {
        for (const RelationshipDescription& relationship : o->entity_->relationships) {
            if (relationship.deleteRule != DeleteRule::Deny) continue;
            for (Object* destination : destinationsOf(o, relationship)) {
                if (!doomedSet.contains(destination)) {
                    const QString reason =
                        QStringLiteral("A %1 cannot be deleted while its \"%2\" is not empty.")
                            .arg(o->entity_->name, relationship.name);
                    writeDiagnostic(QStringLiteral("kit.data: ") + reason);
                    setError(error, Error{errorDomain, DeleteDenied,
                                          QStringLiteral("The record cannot be deleted."), reason});
                    return false;
                }
            }
        }
    }

    Impl::Batch batch(*d_);
    // Every hook runs before the first link is cut, so each still sees its object's relationships.
    // A hook may itself delete an object of the list, hence the check for live ones in the next
    // loop.
    for (Object* o : doomed)
        o->prepareForDeletion();
    for (Object* o : doomed)
        if (Impl::isLive(o)) d_->removeFromGraph(o);
    return true;
}

QList<Object*> Context::fetch(const FetchRequest& request, Error* error) const {
    loadIfPending();
    const EntityDescription* entity = model_->entity(request.entityName);
    if (!entity) {
        setError(error,
                 Error{errorDomain, UnknownEntity, QStringLiteral("The records cannot be fetched."),
                       QStringLiteral("The data model has no entity \"%1\".").arg(request.entityName)});
        return {};
    }
    if (!request.predicate.isValid()) {
        setError(error, Error{errorDomain, InvalidPredicate, QStringLiteral("The records cannot be fetched."),
                              QStringLiteral("The filter is not valid.")});
        return {};
    }
    QList<Object*> result;
    // The search runs over the objects in memory, so unsaved insertions and edits count. Without
    // sort descriptors the result is in order of registration.
    for (Object* object : d_->byEntity[entity->index])
        if (Impl::isLive(object) && (request.predicate.isNull() || request.predicate.evaluate(*object)))
            result << object;
    sortStable(result, request.sortDescriptors);
    // Cut after sorting: a limit of 10 on 25 matches gives the first 10 in sorted order. Zero or
    // less means no limit.
    if (request.fetchLimit > 0 && result.size() > request.fetchLimit) result.resize(request.fetchLimit);
    return result;
}

QList<Object*> Context::objects(const QString& entityName) const {
    loadIfPending();
    const EntityDescription* entity = model_->entity(entityName);
    QList<Object*> result;
    if (entity)
        for (Object* object : d_->byEntity[entity->index])
            if (Impl::isLive(object)) result << object;
    return result;
}

bool Context::hasChanges() const {
    // Join rows are asked for separately, since linking two to-many ends alters no slot of either
    // object.
    return !d_->changed.isEmpty() || !d_->joinRows.isEmpty();
}

QList<Object*> Context::updatedObjects() const {
    return d_->changedWhere([](const Object* o) { return o->state_ == Object::State::Saved; });
}

QList<Object*> Context::deletedObjects() const {
    return d_->changedWhere([](const Object* o) { return o->state_ == Object::State::Deleted; });
}

void Context::processPendingChanges() {
    if (d_->pending.empty()) return;
    // `pending` is emptied before the step is registered, so a checkpoint raised by the
    // registration finds nothing to register twice. The list is shared because the undo function
    // may be copied.
    auto changes = std::make_shared<const std::vector<Change>>(std::exchange(d_->pending, {}));
    if (undoManager_) undoManager_->registerUndo(this, [this, changes] { d_->undoChanges(*changes); });
}

bool Context::save(Error* error) {
    // Registers the undo of the edits so far even when the save fails or there is nothing to
    // write.
    processPendingChanges();
    if (!hasChanges()) return true;
    if (!store_) {
        setError(error, Error{errorDomain, NoStore, QStringLiteral("The changes could not be saved."),
                              QStringLiteral("No store is open.")});
        return false;
    }
    const QList<Object*> changed = bySerial(d_->changed.values(), &Impl::serialOf);
    QList<QPair<JoinRow, bool>> rows;
    for (auto row = d_->joinRows.cbegin(); row != d_->joinRows.cend(); ++row)
        rows.append({row.key(), row.value()});
    QHash<Object*, qint64> keys;
    // States, saved values and notes change only after the store has succeeded; a failed save
    // leaves all of them for the next attempt.
    if (!store_->save(changed, rows, &keys, error)) return false;
    for (Object* object : changed) {
        if (object->state_ == Object::State::Inserted) {
            object->primaryKey_ = keys.value(object);
            object->state_ = Object::State::Saved;
        } else if (object->state_ == Object::State::Deleted) {
            object->primaryKey_ = 0; // its row is gone; brought back, it is inserted anew
        }
        // The present values are now the stored ones, so later changes are compared with these,
        // also when an undo goes back past the save.
        object->committed_.clear();
    }
    d_->changed.clear();
    d_->joinRows.clear();
    emit didSave();
    return true;
}

bool Context::commitEditing() {
    bool committed = true;
    const QList<Editor*> editors = d_->editors;
    // The list is a copy, since committing may end the editing of this editor or another; one that
    // has left meanwhile is passed over. A refusal does not stop the loop, so the remaining
    // editors are still asked.
    for (Editor* editor : editors)
        if (d_->editors.contains(editor) && !editor->commitEditing()) committed = false;
    return committed;
}

void Context::objectDidBeginEditing(Editor* editor) {
    if (editor && !d_->editors.contains(editor)) d_->editors.append(editor);
}

void Context::objectDidEndEditing(Editor* editor) {
    d_->editors.removeAll(editor);
}

void Context::changeAttribute(Object* object, const AttributeDescription& attribute, const QVariant& value) {
    if (!Impl::isLive(object)) {
        writeDiagnostic(QStringLiteral("kit.data: a deleted %1 cannot change \"%2\".")
                            .arg(object->entity_->name, attribute.name));
        return;
    }
    Impl::Batch batch(*d_);
    d_->setAttribute(object, attribute.index, value);
}

void Context::changeToOne(Object* object, const RelationshipDescription& relationship, Object* destination) {
    if (!d_->canRelate(object, relationship, destination)) return;
    Impl::Batch batch(*d_);
    d_->setToOne(object, relationship, destination);
}

void Context::changeMembership(Object* object, const RelationshipDescription& relationship, Object* member,
                               bool add) {
    // Taking a member out needs no such check: nothing happens unless the two are linked.
    if (!member || (add && !d_->canRelate(object, relationship, member))) return;
    Impl::Batch batch(*d_);
    if (add)
        d_->addMember(object, relationship, member);
    else if (Impl::linked(object, relationship, member))
        d_->unlink(object, relationship, member);
}

void Context::replaceToMany(Object* object, const RelationshipDescription& relationship,
                            const ObjectList& members) {
    // All members are checked before the first change, so one unfit member leaves the relationship
    // entirely as it was.
    for (const Object* member : members)
        if (!member || !d_->canRelate(object, relationship, member)) return;
    Impl::Batch batch(*d_);
    const ObjectList current = object->toMany_[relationship.index];
    // Members that stay keep their place and new ones go to the end: [A, B, C] replaced with [C,
    // D, A] becomes [A, C, D]. The objects that stay get no unlink and link to undo.
    for (Object* member : current)
        if (!members.contains(member)) d_->unlink(object, relationship, member);
    for (Object* member : members)
        d_->addMember(object, relationship, member);
}

void Context::notify(Object* object, const QString& key) {
    // Within a batch the key joins the queue and so counts for objectsUpdated as well; outside one
    // only the object's own signal goes out, at once.
    if (d_->batchDepth > 0)
        d_->queue(object, key);
    else
        object->emitChange(key);
}

} // namespace kit::data

#pragma once

#include "kit/core/Error.h"
#include "kit/data/Model.h"
#include "kit/data/Object.h"
#include "kit/data/Predicate.h"
#include "kit/data/SortDescriptor.h"
#include "kit/undo/UndoManager.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

namespace kit::data {

class Store;

struct FetchRequest {
    QString entityName;
    Predicate predicate; // the empty predicate fetches every object
    QList<SortDescriptor> sortDescriptors;
    int fetchLimit = 0; // 0: no limit
};

// Something that edits a value and may hold a change not yet written (a line edit being typed in).
class Editor {
public:
    virtual ~Editor() = default;
    // Writes the pending edit; false when it cannot (a formatter refuses the text).
    virtual bool commitEditing() = 0;
};

// The in-memory object graph of one store: it owns every object, keeps inverses in step, applies the
// delete rules, tracks what changed since the last save, and registers the inverse of every change
// with its undo manager. All on the main thread.
class Context : public QObject {
    Q_OBJECT
public:
    static constexpr const char* errorDomain = "kit.data";
    enum ErrorCode {
        UnknownEntity = 1,
        InvalidPredicate = 2,
        NoStore = 3,
        StoreAlreadyAdded = 4,
        DeleteDenied = 5
    };

    explicit Context(std::shared_ptr<const Model> model, QObject* parent = nullptr);
    ~Context() override;

    const Model& model() const { return *model_; }

    // Opens (or creates) the SQLite store at `path` and loads its whole graph. A file that is not a
    // store of this model is an error and is left untouched.
    bool addStore(const QString& path, Error* error = nullptr);
    // Opens the store without reading its records yet: a window can show first. The graph is read
    // by loadStore(), or else by the first fetch, objects() or insertNewObject().
    bool addStoreLoadingLater(const QString& path, Error* error = nullptr);
    // Reads the graph of a store opened to load later; true when it is read (also when it was).
    // Emits storeLoaded().
    bool loadStore(Error* error = nullptr);
    // A store opened to load later whose graph is not read yet.
    bool isLoadPending() const;
    // While the graph is not read yet: the store is closed and the one at `path` opened in its
    // place, to load later. Refused, as addStore is, once a graph has been read.
    bool replaceStoreLoadingLater(const QString& path, Error* error = nullptr);
    // How many records of the entity the store holds, asked of the file itself: whether there is
    // something to show before the graph is read. -1 when it cannot be told.
    qint64 storedCount(const QString& entityName) const;
    Store* store() const { return store_.get(); }

    // The context takes ownership; the previous manager is deleted. May be null.
    void setUndoManager(undo::UndoManager* manager);
    undo::UndoManager* undoManager() const { return undoManager_; }

    // Inserts a new object of the entity (made by its class name) and runs awakeFromInsert.
    // Null for an unknown entity.
    Object* insertNewObject(const QString& entityName);
    // Marks the object deleted and applies the delete rules (cascade, nullify, deny). False, with
    // the reason, when a deny rule refuses or the object is not a live one of this context.
    bool deleteObject(Object* object, Error* error = nullptr);

    // Live objects of the entity (pending inserts included, deleted ones not), filtered and sorted.
    QList<Object*> fetch(const FetchRequest& request, Error* error = nullptr) const;
    // Every live object of the entity, in no particular order.
    QList<Object*> objects(const QString& entityName) const;

    bool hasChanges() const;
    QList<Object*> updatedObjects() const;
    QList<Object*> deletedObjects() const;
    // Registers the undo of the changes made since the last call with the undo manager, as one step.
    // Called at the manager's checkpoint (the end of an event, before undo and redo) and by save();
    // the first change of an event opens the manager's group at once, so an action name finds it.
    void processPendingChanges();
    // Writes what changed since the last save in one transaction. On failure nothing is written,
    // *error is filled and the changes stay in the context.
    bool save(Error* error = nullptr);

    // Asks every editor that is editing to commit; false when one of them cannot.
    bool commitEditing();
    void objectDidBeginEditing(Editor* editor);
    void objectDidEndEditing(Editor* editor);

signals:
    // After inserts and deletes (also those made by undo and redo).
    void objectsInserted(const QList<kit::data::Object*>& objects);
    void objectsDeleted(const QList<kit::data::Object*>& objects);
    // After values of live objects changed, once per object and batch of changes.
    void objectsUpdated(const QList<kit::data::Object*>& objects);
    void didSave();
    // The graph of a store opened to load later has been read: lists fetch again.
    void storeLoaded();

private:
    friend class Object;
    struct Impl;
    // The one write path of Object: each change keeps inverses in step, records its undo and
    // what the next save writes, and notifies observers.
    void changeAttribute(Object* object, const AttributeDescription& attribute, const QVariant& value);
    void changeToOne(Object* object, const RelationshipDescription& relationship, Object* destination);
    void changeMembership(Object* object, const RelationshipDescription& relationship, Object* member,
                          bool add);
    void replaceToMany(Object* object, const RelationshipDescription& relationship,
                       const ObjectList& members);
    void notify(Object* object, const QString& key);
    // Takes the objects of a loaded store into the graph.
    void adoptGraph(std::vector<std::vector<std::unique_ptr<Object>>>& graph);
    void loadIfPending() const;

    std::shared_ptr<const Model> model_;
    std::unique_ptr<Store> store_;
    QPointer<undo::UndoManager> undoManager_;
    std::unique_ptr<Impl> d_;
};

} // namespace kit::data

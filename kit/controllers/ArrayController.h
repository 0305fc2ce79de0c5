#pragma once

#include "kit/core/Error.h"
#include "kit/data/Context.h"
#include "kit/data/KeyValueCoding.h"
#include "kit/data/Object.h"
#include "kit/data/Predicate.h"
#include "kit/data/SortDescriptor.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace kit::controllers {

// A list of records for the interface: its content (fetched from a context, set directly, or bound
// to a to-many relationship of another controller's selection), the arranged objects (the content
// filtered and sorted), and a selection within them.
//
// Entity mode: with an entity name, new objects are inserted into the context and removed ones are
// deleted from it. While it prepares its content (automaticallyPreparesContent) and its content is
// not bound, the controller fetches when it gets its entity, context or fetch predicate, and objects
// inserted into the context elsewhere (also by undo and redo) join the content when they pass the
// fetch predicate as the context announces them (a new object right after its insertion hooks). Objects
// deleted from the context always leave the content and the selection.
//
// The arranged objects are recomputed when the content is replaced, when the filter or the sort
// descriptors change and on rearrangeObjects(). An object added through addObject() or inserted
// into the context goes to the end of them, as the platform does: call rearrangeObjects() to sort
// it in, or turn on automaticallyRearrangesObjects.
//
// Every change emits valueChanged(key), once per key and operation, after the whole operation is
// done: "filterPredicate", "sortDescriptors", "content", "arrangedObjects" (also when rearranging
// left the order as it was), "selectionIndexes", "selectedObjects", "selection" (with either of
// the two before), "canAdd", "canInsert", "canRemove", "canSelectNext", "canSelectPrevious"; and
// "selection.<key>" when a selected object signals `key`. A new selection emits "selection" only,
// not "selection.<key>": follow a "selection.<path>" with observe() (Observation.h), which listens
// to both and to every step of the path.
class ArrayController : public QObject, public data::KeyValueCoding {
    Q_OBJECT
public:
    static constexpr const char* errorDomain = "kit.controllers";
    enum ErrorCode { NoContext = 1, NoEntity = 2 };

    explicit ArrayController(QObject* parent = nullptr);
    ~ArrayController() override;

    // Entity mode.
    QString entityName() const;
    void setEntityName(const QString& name);
    data::Context* managedObjectContext() const; // held weakly
    void setManagedObjectContext(data::Context* context);
    data::Predicate fetchPredicate() const;
    void setFetchPredicate(const data::Predicate& predicate);
    bool automaticallyPreparesContent() const; // default true
    void setAutomaticallyPreparesContent(bool on);
    // Replaces the content with the objects of `request` (null: the controller's entity and fetch
    // predicate); with `merge`, the fetched objects are added to the content instead. On failure the
    // content stays as it was, *error is filled and the answer is false.
    virtual bool fetchWithRequest(const data::FetchRequest* request, bool merge, Error* error);
    void fetch(); // fetchWithRequest(nullptr, false, nullptr)

    // Content.
    data::ObjectList content() const;
    virtual void setContent(const data::ObjectList& objects);
    // The content follows the to-many value at `keyPath` of `source` ("selection.obras_rel"): empty
    // when the source has no or several selected objects. Adding to this controller adds to that
    // relationship; removing takes the object out of it and, with deletesObjectsOnRemove, deletes it.
    // Binding again replaces the earlier binding.
    void bindContentSet(ArrayController* source, const QString& keyPath, bool deletesObjectsOnRemove = false);
    // The content stays as it is; the controller follows the context again.
    void unbindContent();
    bool isContentBound() const;

    // Arranged objects.
    data::ObjectList arrangedObjects() const;
    data::Predicate filterPredicate() const;
    void setFilterPredicate(const data::Predicate& predicate);
    QList<data::SortDescriptor> sortDescriptors() const;
    void setSortDescriptors(const QList<data::SortDescriptor>& descriptors);
    // Filters and sorts (stable) the given objects; the step a subclass changes to arrange otherwise.
    virtual data::ObjectList arrangeObjects(const data::ObjectList& objects) const;
    virtual void rearrangeObjects();
    // On: a change of a content object's sort key (the first step of a sort key path), or one that
    // changes whether it passes the filter, rearranges. Default off.
    bool automaticallyRearrangesObjects() const;
    void setAutomaticallyRearrangesObjects(bool on);

    // Selection, as indexes into the arranged objects (sorted, no repeats).
    QList<int> selectionIndexes() const;
    void setSelectionIndexes(const QList<int>& indexes);      // out-of-range indexes are dropped
    int selectionIndex() const;                               // the first selected index; -1 for none
    void setSelectionIndex(int index);                        // -1 clears
    data::ObjectList selectedObjects() const;                 // in arranged order
    void setSelectedObjects(const data::ObjectList& objects); // objects not arranged are ignored
    virtual void selectNext();                                // the object after the first selected one
    virtual void selectPrevious();                            // the object before it
    bool canSelectNext() const;
    bool canSelectPrevious() const;
    // Default true: after rearranging, the objects still arranged stay selected.
    bool preservesSelection() const;
    void setPreservesSelection(bool on);
    // Default true: when a change leaves objects arranged but none selected, one is selected (the
    // one now at the place of the removed selection, else the first). Clearing the selection
    // explicitly is honoured.
    bool avoidsEmptySelection() const;
    void setAvoidsEmptySelection(bool on);
    // Default true: addObject() and insertObject() select the new object.
    bool selectsInsertedObjects() const;
    void setSelectsInsertedObjects(bool on);
    // Default true: adding or inserting an object clears the filter, so that the new object shows.
    bool clearsFilterPredicateOnInsertion() const;
    void setClearsFilterPredicateOnInsertion(bool on);

    // The common value of the selected objects at `keyPath`, or a marker (Markers.h): noSelection,
    // multipleValues when they differ, notApplicable when an object does not know the first key.
    QVariant selectionValue(const QString& keyPath) const;
    // Writes `value` at `keyPath` of every selected object; a marker writes nothing.
    void setSelectionValue(const QString& keyPath, const QVariant& value);

    // Key paths as bindings read them: "arrangedObjects", "arrangedObjects.<path>" (a list of the
    // values), "arrangedObjects.@count", "content", "selectedObjects", "selectionIndexes",
    // "selectionIndex", "selection" (the one selected object, or a marker), "selection.<path>",
    // "canAdd", "canInsert", "canRemove", "canSelectNext", "canSelectPrevious", "entityName".
    QVariant valueForKeyPath(const QString& keyPath) const override;

    // Editing.
    // Inserts a new object of the entity into the context; null without entity name or context.
    virtual data::Object* newObject();
    // newObject() then addObject(); nothing when canAdd() is false.
    virtual void add();
    virtual void addObject(data::Object* object);
    // Inserts at `index` of the arranged objects (clamped).
    virtual void insertObject(data::Object* object, int index);
    // Removes the selected objects, each through removeObject(); stops at the first one refused and
    // answers false with its reason. True when nothing is selected.
    virtual bool remove(Error* error = nullptr);
    // In entity mode deletes the object from the context (when the content is bound, only with
    // deletesObjectsOnRemove), then takes it out of the content; a refused delete leaves it in and
    // answers false with the reason.
    virtual bool removeObject(data::Object* object, Error* error = nullptr);
    virtual bool canAdd() const;
    virtual bool canInsert() const;
    virtual bool canRemove() const;
    // Asks the context's editors to commit their pending edits; true without a context.
    bool commitEditing();

signals:
    void valueChanged(const QString& key);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;

    void beginChange();
    void endChange();
    void emitChanges();
    void prepareContent();
    void arrangeAll();
    data::ObjectList filtered(const data::ObjectList& objects) const;
    void setArranged(data::ObjectList arranged, bool keepSelection, int fallbackIndex);
    void placeArranged(data::Object* object, int index, bool rearrangeOthers);
    void replaceContent(const data::ObjectList& objects);
    void addToContent(data::Object* object);
    void removeFromContent(const data::ObjectList& objects);
    void selectIndexes(QList<int> indexes);
    void selectInserted(data::Object* object);
    data::Object* boundOwner() const;
    void refreshBoundContent();
    void followInserted(const QList<data::Object*>& objects);
    void followDeleted(const QList<data::Object*>& objects);
    void followUpdated(const QList<data::Object*>& objects);
    void forgetContext();
    void watchSelectedObjects();
    void watchContentObjects();
    void contentObjectChanged(data::Object* object, const QString& key);
};

} // namespace kit::controllers

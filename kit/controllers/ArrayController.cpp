/*
 * Keeps a list of data objects, an arranged form of it (filtered, then sorted) and a selection
 * held as indexes into the arranged form, and tells observers by key name what changed. The
 * objects come from a fetch by entity name and predicate, from a relationship of another
 * controller's objects through a binding, or straight from the caller. Arranging anew goes through
 * setArranged, which carries the selection over by object and not by position. Operations run
 * between beginChange and endChange, which nest: the outermost pair compares the state before and
 * after and emits valueChanged for what differs. Signals of the data context enter by the same
 * path, so inserted, updated and deleted records reach the list as well.
 */
#include "kit/controllers/ArrayController.h"

#include "kit/controllers/Markers.h"
#include "kit/controllers/Observation.h"
#include "kit/data/RecordWalk.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <climits>

namespace kit::controllers {

namespace {

using data::Object;
using data::ObjectList;

// What observers can see of a controller, taken before an operation and compared after it.
struct Snapshot {
    // The order of these fields must match the braces in takeSnapshot. The five flags share one
    // type, so two of them swapped would still compile and announce the wrong key.
    ObjectList content;
    ObjectList arranged;
    QList<int> selectionIndexes;
    ObjectList selectedObjects;
    bool canAdd = false;
    bool canInsert = false;
    bool canRemove = false;
    bool canSelectNext = false;
    bool canSelectPrevious = false;
};

// Works through the public getters, so that it sees what observers would see. The lists are Qt's
// implicitly shared ones, so copying the content and the arranged objects here is cheap until one
// of them is modified.
Snapshot takeSnapshot(const ArrayController& controller) {
    return {controller.content(),         controller.arrangedObjects(), controller.selectionIndexes(),
            controller.selectedObjects(), controller.canAdd(),          controller.canInsert(),
            controller.canRemove(),       controller.canSelectNext(),   controller.canSelectPrevious()};
}

// Whether `key` means something to the object, so that an absent value is a value and not a key
// it does not have.
QString lastStep(const QString& keyPath) {
    // For "selection.groups" this gives "groups", the relationship itself; a path with no dot
    // comes back whole.
    return keyPath.section(QLatin1Char('.'), -1);
}
QString firstStep(const QString& keyPath) {
    // For "address.city" this gives "address", the key under which an object announces a change.
    return keyPath.section(QLatin1Char('.'), 0, 0);
}

// Resolves what follows a list key in a key path: nothing gives the list itself, "@count" its
// size, and another path the value of that path for each object, in list order. With two objects,
// "arrangedObjects.name" gives a list of two names.
QVariant listValue(const ObjectList& objects, const QString& rest) {
    if (rest.isEmpty()) return QVariant::fromValue(objects);
    if (rest == QLatin1String("@count")) return qint64(objects.size());
    QVariantList values;
    values.reserve(objects.size());
    for (const Object* object : objects)
        values.append(object->valueForKeyPath(rest));
    return values;
}

// Clears the list as well as disconnecting, so the same list can be filled with new connections
// right away.
void disconnectAll(QList<QMetaObject::Connection>& connections) {
    for (const QMetaObject::Connection& connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
}

} // namespace

struct ArrayController::Impl {
    QString entityName;
    QPointer<data::Context> context;
    QList<QMetaObject::Connection> contextConnections;
    data::Predicate fetchPredicate;
    bool automaticallyPreparesContent = true;

    ObjectList content;
    // Holds the same objects as content, for quick membership tests. The two must be changed
    // together, or duplicates get in and removals are missed.
    QSet<Object*> inContent;
    QPointer<ArrayController> boundSource;
    QString boundKeyPath;
    bool deletesObjectsOnRemove = false;
    // Owned by the controller, which deletes it on rebinding, on unbinding and at its end. The
    // guarded pointer turns null if the observation is destroyed earlier, and deleting null does
    // nothing.
    QPointer<Observation> binding;

    ObjectList arranged;
    // Built when first asked for: a keystroke of search rearranges many objects and asks for few.
    mutable QHash<Object*, int> arrangedIndex;
    mutable bool arrangedIndexBuilt = false;
    data::Predicate filter;
    // The content in the order of the sort descriptors, kept while the controller hears of every
    // change of a sort key (sortTracked): a new filter then only picks from it, and a fetch that
    // brings the same content changes nothing. `arrangedCurrent`: the arranged objects are that
    // order filtered, with no object placed out of turn.
    ObjectList sorted;
    bool sortedCurrent = false;
    bool arrangedCurrent = false;
    QList<data::SortDescriptor> sortDescriptors;
    QSet<QString> sortFirstSteps; // of sortDescriptors, asked at every change of a content object
    bool automaticallyRearranges = false;
    QList<QMetaObject::Connection> contentWatch;

    // Ascending, without duplicates, and within the bounds of `arranged`; selectIndexes
    // establishes this. selectedObjects indexes `arranged` without a check, so replacing
    // `arranged` must go together with renewing the selection.
    QList<int> selection;
    bool preservesSelection = true;
    bool avoidsEmptySelection = true;
    bool selectsInsertedObjects = true;
    bool clearsFilterOnInsertion = true;
    QList<QMetaObject::Connection> selectionWatch;

    // One operation may run others; observers hear of it once, when the outermost one ends.
    int changeDepth = 0;
    // Meaningful only between the outermost beginChange and its endChange; emitChanges moves it
    // out.
    Snapshot before;
    // What observers last heard of canAdd, canInsert and canRemove. Those follow the bound owner
    // and the context, which change outside our operations: an operation compares with what was
    // announced, not with what it found when it began.
    bool heardCanAdd = false;
    bool heardCanInsert = false;
    bool heardCanRemove = false;
    // Set when the objects were arranged again, so that "arrangedObjects" is announced even if the
    // list came out equal.
    bool arrangedTouched = false;
    bool filterChanged = false;
    bool sortChanged = false;

    // Gives the position in the arranged objects, or -1 for an object not shown. The first call
    // after a rearrangement builds the whole index; whoever changes `arranged` must reset
    // arrangedIndexBuilt, or old positions are returned.
    int indexOf(Object* object) const {
        if (!arrangedIndexBuilt) {
            arrangedIndex.clear();
            arrangedIndex.reserve(arranged.size());
            for (int i = 0; i < arranged.size(); ++i)
                arrangedIndex.insert(arranged[i], i);
            arrangedIndexBuilt = true;
        }
        return arrangedIndex.value(object, -1);
    }

    // A change of a sort key rearranges at once, so the sorted content never goes stale.
    bool sortTracked() const {
        if (!automaticallyRearranges) return false;
        // With a dotted key such as "address.city", the content object announces only its own
        // keys, so a change of the city inside the address would go unheard. The kept order cannot
        // be relied on then.
        for (const data::SortDescriptor& descriptor : sortDescriptors)
            if (descriptor.keyPath.contains(QLatin1Char('.'))) return false;
        return true;
    }
};

ArrayController::ArrayController(QObject* parent)
    : QObject(parent)
    , d_(std::make_unique<Impl>()) {}

// The connections have this object as receiver, and QObject would end them only in its own
// destructor, after the Impl is gone. Ending them here keeps a late signal from running a slot
// without its state.
ArrayController::~ArrayController() {
    delete d_->binding;
    disconnectAll(d_->contextConnections);
    disconnectAll(d_->contentWatch);
    disconnectAll(d_->selectionWatch);
}

// Entity mode.

QString ArrayController::entityName() const {
    return d_->entityName;
}

void ArrayController::setEntityName(const QString& name) {
    if (d_->entityName == name) return;
    beginChange();
    d_->entityName = name;
    // The fetch runs inside the open change, so observers hear once about the new content,
    // arrangement and selection. With an empty name nothing is fetched and the present content
    // stays.
    prepareContent();
    endChange();
}

data::Context* ArrayController::managedObjectContext() const {
    return d_->context;
}

void ArrayController::setManagedObjectContext(data::Context* context) {
    if (d_->context == context) return;
    beginChange();
    // The former context must be let go before the new one is connected, or its inserts and
    // deletes would still alter this list.
    disconnectAll(d_->contextConnections);
    d_->context = context;
    if (context) {
        d_->contextConnections
            << connect(context, &data::Context::objectsInserted, this, &ArrayController::followInserted)
            << connect(context, &data::Context::objectsDeleted, this, &ArrayController::followDeleted)
            << connect(context, &data::Context::objectsUpdated, this, &ArrayController::followUpdated)
            << connect(context, &data::Context::storeLoaded, this, &ArrayController::prepareContent)
            << connect(context, &QObject::destroyed, this, &ArrayController::forgetContext);
    }
    prepareContent();
    endChange();
}

data::Predicate ArrayController::fetchPredicate() const {
    return d_->fetchPredicate;
}

void ArrayController::setFetchPredicate(const data::Predicate& predicate) {
    beginChange();
    d_->fetchPredicate = predicate;
    prepareContent();
    endChange();
}

bool ArrayController::automaticallyPreparesContent() const {
    return d_->automaticallyPreparesContent;
}

void ArrayController::setAutomaticallyPreparesContent(bool on) {
    if (d_->automaticallyPreparesContent == on) return;
    beginChange();
    d_->automaticallyPreparesContent = on;
    prepareContent();
    endChange();
}

// Fetches with the given request, or with one made from the entity name and fetch predicate when
// it is null. Failures return false before a change is begun, so content and selection stay as
// they were and nothing is announced. With `merge`, objects already listed stay and only new ones
// are added; without it the result replaces the content.
bool ArrayController::fetchWithRequest(const data::FetchRequest* request, bool merge, Error* error) {
    if (!d_->context) {
        setError(error,
                 {errorDomain, NoContext, QStringLiteral("There is nothing to fetch the list from."), {}});
        return false;
    }
    // Declared outside the block below because `request` may come to point at it and is still used
    // by the fetch.
    data::FetchRequest own;
    if (!request) {
        if (d_->entityName.isEmpty()) {
            setError(
                error,
                {errorDomain, NoEntity, QStringLiteral("The list does not say which records it shows."), {}});
            return false;
        }
        own.entityName = d_->entityName;
        own.predicate = d_->fetchPredicate;
        request = &own;
    }
    // A local error tells failure from an empty result even when the caller passes no error to
    // fill.
    Error fetchError;
    const ObjectList fetched = d_->context->fetch(*request, &fetchError);
    if (fetchError.isSet()) {
        setError(error, fetchError);
        return false;
    }
    beginChange();
    if (merge) {
        for (Object* object : fetched)
            addToContent(object);
        arrangeAll();
    } else if (fetched != d_->content || !d_->arrangedCurrent || !d_->sortTracked()) {
        // Skipped when the fetch brought the same objects in the same order, the arrangement is
        // current and changes of sort keys are followed: arranging again would give the same list
        // and announce it for nothing.
        replaceContent(fetched);
    }
    endChange();
    return true;
}

void ArrayController::fetch() {
    fetchWithRequest(nullptr, false, nullptr);
}

void ArrayController::prepareContent() {
    // A store still to be read is fetched from once it has been (storeLoaded).
    if (d_->automaticallyPreparesContent && d_->context && !d_->context->isLoadPending() &&
        !d_->entityName.isEmpty() && !isContentBound())
        fetchWithRequest(nullptr, false, nullptr);
}

// Content.

ObjectList ArrayController::content() const {
    return d_->content;
}

void ArrayController::setContent(const ObjectList& objects) {
    beginChange();
    replaceContent(objects);
    endChange();
}

// Makes the content follow a key path of another controller, such as "selection.groups". A null
// source or an empty path unbinds instead. The source is held by a guarded pointer and is not
// owned.
void ArrayController::bindContentSet(ArrayController* source, const QString& keyPath,
                                     bool deletesObjectsOnRemove) {
    if (!source || keyPath.isEmpty()) {
        unbindContent();
        return;
    }
    beginChange();
    delete d_->binding;
    d_->boundSource = source;
    d_->boundKeyPath = keyPath;
    d_->deletesObjectsOnRemove = deletesObjectsOnRemove;
    d_->binding = observe(source, keyPath, this, [this] { refreshBoundContent(); });
    // Called once by hand so that the content is right from the start and does not wait for the
    // first change of the source.
    refreshBoundContent();
    endChange();
}

// Ends the following but leaves the content as it stands; from here on it is an ordinary list.
void ArrayController::unbindContent() {
    beginChange();
    delete d_->binding;
    d_->boundSource = nullptr;
    d_->boundKeyPath.clear();
    d_->deletesObjectsOnRemove = false;
    endChange();
}

bool ArrayController::isContentBound() const {
    // Judged by the path and not by the source, so a controller whose source has been destroyed
    // still counts as bound. boundOwner then gives null, and canAdd and canRemove are false.
    return !d_->boundKeyPath.isEmpty();
}

// The object whose relationship the bound content is, when there is exactly one.
Object* ArrayController::boundOwner() const {
    if (!isContentBound() || !d_->boundSource) return nullptr;
    // Drops the last step: "selection.groups" gives "selection", the object that holds the
    // relationship, while lastStep gives "groups", the relationship to edit on it.
    const QString ownerPath = d_->boundKeyPath.section(QLatin1Char('.'), 0, -2);
    return data::objectFrom(d_->boundSource->valueForKeyPath(ownerPath));
}

// A value that is not an object list, such as a marker when the source has no selection, counts as
// an empty list. The comparison is by set, so a mere change of order in the relationship leaves
// the content alone.
void ArrayController::refreshBoundContent() {
    const QVariant value = d_->boundSource ? d_->boundSource->valueForKeyPath(d_->boundKeyPath) : QVariant();
    const ObjectList objects =
        value.metaType() == QMetaType::fromType<ObjectList>() ? value.value<ObjectList>() : ObjectList{};
    beginChange();
    // Our own additions and removals come back through the relationship: those change nothing.
    if (QSet<Object*>(objects.begin(), objects.end()) != d_->inContent) replaceContent(objects);
    endChange();
}

// Nulls and repeats are dropped on the way in: {A, null, B, A} becomes {A, B}. The old arrangement
// stays until arrangeAll, because the selected objects are read from it to be found again in the
// new one.
void ArrayController::replaceContent(const ObjectList& objects) {
    d_->content.clear();
    d_->inContent.clear();
    for (Object* object : objects)
        addToContent(object);
    arrangeAll();
}

void ArrayController::addToContent(Object* object) {
    if (!object || d_->inContent.contains(object)) return;
    d_->content.append(object);
    d_->inContent.insert(object);
    // The object is not in the sorted content yet, nor in its sorted place among the arranged
    // ones. Callers arrange or place it afterwards.
    d_->sortedCurrent = d_->arrangedCurrent = false;
}

// Objects not in the content are ignored, so a removal reported a second time, for instance by the
// context's own signal, does no harm.
void ArrayController::removeFromContent(const ObjectList& objects) {
    QSet<Object*> gone;
    for (Object* object : objects) {
        if (d_->inContent.contains(object)) gone.insert(object);
    }
    if (gone.isEmpty()) return;
    d_->content.removeIf([&gone](Object* object) { return gone.contains(object); });
    d_->inContent -= gone;
    // Taking objects out does not disturb the order of the rest, so the sorted content stays
    // usable without a new sort.
    if (d_->sortedCurrent) d_->sorted.removeIf([&gone](Object* object) { return gone.contains(object); });
    // The lowest selected position that is removed becomes the place to select next. With A B C D
    // arranged and B and C selected, removing both leaves A D and a fallback of 1, so D is
    // selected, provided empty selections are avoided.
    int fallback = INT_MAX;
    for (int index : std::as_const(d_->selection)) {
        if (gone.contains(d_->arranged[index])) fallback = std::min(fallback, index);
    }
    ObjectList remaining = d_->arranged;
    remaining.removeIf([&gone](Object* object) { return gone.contains(object); });
    setArranged(std::move(remaining), true, fallback == INT_MAX ? 0 : fallback);
}

// Arranged objects.

ObjectList ArrayController::arrangedObjects() const {
    return d_->arranged;
}

data::Predicate ArrayController::filterPredicate() const {
    return d_->filter;
}

void ArrayController::setFilterPredicate(const data::Predicate& predicate) {
    beginChange();
    d_->filter = predicate;
    d_->filterChanged = true;
    // The sorted content covers the whole content and not just what the last filter let through.
    // With A B C sorted and a filter showing A and C, a new filter can still bring up B from it.
    if (d_->sortedCurrent && d_->sortTracked()) {
        // Filtering keeps the order: the sorted content needs no sorting again.
        setArranged(filtered(d_->sorted), d_->preservesSelection, 0);
        d_->arrangedCurrent = true;
        d_->arrangedTouched = true;
    } else {
        arrangeAll();
    }
    endChange();
}

QList<data::SortDescriptor> ArrayController::sortDescriptors() const {
    return d_->sortDescriptors;
}

void ArrayController::setSortDescriptors(const QList<data::SortDescriptor>& descriptors) {
    beginChange();
    d_->sortDescriptors = descriptors;
    d_->sortFirstSteps.clear();
    for (const data::SortDescriptor& descriptor : descriptors)
        d_->sortFirstSteps.insert(firstStep(descriptor.keyPath));
    d_->sortChanged = true;
    arrangeAll();
    endChange();
}

// Filters first, so that only the objects to be shown are sorted. It changes nothing in the
// controller; arrangeAll puts the result in place.
ObjectList ArrayController::arrangeObjects(const ObjectList& objects) const {
    ObjectList arranged = filtered(objects);
    data::sortStable(arranged, d_->sortDescriptors);
    return arranged;
}

ObjectList ArrayController::filtered(const ObjectList& objects) const {
    if (d_->filter.isNull()) return objects;
    ObjectList passed;
    passed.reserve(objects.size());
    data::forEachRecord(objects, [&](Object* object) {
        if (d_->filter.evaluate(*object)) passed.append(object);
    });
    return passed;
}

void ArrayController::rearrangeObjects() {
    beginChange();
    arrangeAll();
    endChange();
}

bool ArrayController::automaticallyRearrangesObjects() const {
    return d_->automaticallyRearranges;
}

void ArrayController::setAutomaticallyRearrangesObjects(bool on) {
    d_->automaticallyRearranges = on;
    // Connects to the content objects when turned on and drops those connections when turned off.
    // It does not rearrange by itself.
    watchContentObjects();
}

// Arranges the content from scratch. The sorted order is kept only from an unfiltered run with
// followed sort keys, since a filtered result lacks the hidden objects and could not serve another
// filter.
void ArrayController::arrangeAll() {
    ObjectList arranged = arrangeObjects(d_->content);
    // Unfiltered, the arrangement is the sorted content itself.
    d_->sortedCurrent = d_->filter.isNull() && d_->sortTracked();
    d_->sorted = d_->sortedCurrent ? arranged : ObjectList();
    d_->arrangedCurrent = true;
    setArranged(std::move(arranged), d_->preservesSelection, 0);
    d_->arrangedTouched = true;
}

void ArrayController::setArranged(ObjectList arranged, bool keepSelection, int fallbackIndex) {
    // Must come before `arranged` is replaced: the selection is a list of positions in the old
    // arrangement and would point at other objects in the new one.
    const ObjectList previouslySelected = keepSelection ? selectedObjects() : ObjectList{};
    d_->arranged = std::move(arranged);
    d_->arrangedIndex.clear();
    d_->arrangedIndexBuilt = false;
    QList<int> indexes;
    // A few selected objects are looked for directly, sparing the index of every arranged one.
    constexpr qsizetype kFewSelected = 4;
    for (Object* object : previouslySelected) {
        const int index = previouslySelected.size() <= kFewSelected ? int(d_->arranged.indexOf(object))
                                                                    : d_->indexOf(object);
        if (index >= 0) indexes.append(index);
    }
    // Reached with nothing selected before, with nothing kept, or with all selected objects gone
    // from view. The clamp handles a fallback past the end: 5 in a list of three selects position
    // 2. An empty list leaves the selection empty.
    if (indexes.isEmpty() && d_->avoidsEmptySelection && !d_->arranged.isEmpty())
        indexes.append(std::clamp(fallbackIndex, 0, int(d_->arranged.size()) - 1));
    selectIndexes(indexes);
}

// Puts an object into the arranged objects at `index` without sorting it in; with `rearrangeOthers`
// the other objects are arranged afresh first.
void ArrayController::placeArranged(Object* object, int index, bool rearrangeOthers) {
    ObjectList arranged = rearrangeOthers ? arrangeObjects(d_->content) : d_->arranged;
    // The object may be arranged already, so it is taken out first to appear once. The index
    // counts positions without it: moving A to 2 in A B C gives B C A. INT_MAX is clamped to the
    // end.
    arranged.removeAll(object);
    arranged.insert(std::clamp(index, 0, int(arranged.size())), object);
    setArranged(std::move(arranged), true, 0);
    d_->arrangedCurrent = false;
    d_->arrangedTouched = true;
}

// Selection.

QList<int> ArrayController::selectionIndexes() const {
    return d_->selection;
}

void ArrayController::setSelectionIndexes(const QList<int>& indexes) {
    beginChange();
    selectIndexes(indexes);
    endChange();
}

// Brings indexes into the form the selection must have: with four objects arranged, {3, 1, 1, 9}
// becomes {1, 3}. An empty result is accepted even when empty selections are avoided; that setting
// acts in setArranged.
void ArrayController::selectIndexes(QList<int> indexes) {
    const int count = int(d_->arranged.size());
    indexes.removeIf([count](int index) { return index < 0 || index >= count; });
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    d_->selection = indexes;
}

int ArrayController::selectionIndex() const {
    return d_->selection.isEmpty() ? -1 : d_->selection.first();
}

// A negative index clears the selection, and so does one past the end, which selectIndexes drops.
void ArrayController::setSelectionIndex(int index) {
    setSelectionIndexes(index < 0 ? QList<int>{} : QList<int>{index});
}

ObjectList ArrayController::selectedObjects() const {
    ObjectList selected;
    selected.reserve(d_->selection.size());
    for (int index : std::as_const(d_->selection))
        selected.append(d_->arranged[index]);
    return selected;
}

// Objects that are not arranged, for example hidden by the filter, are passed over without notice.
void ArrayController::setSelectedObjects(const ObjectList& objects) {
    QList<int> indexes;
    for (Object* object : objects) {
        const int index = d_->indexOf(object);
        if (index >= 0) indexes.append(index);
    }
    setSelectionIndexes(indexes);
}

void ArrayController::selectNext() {
    // Moves from the lowest selected position and leaves a single object selected: from {1, 3} it
    // goes to {2}.
    if (canSelectNext()) setSelectionIndex(selectionIndex() + 1);
}

void ArrayController::selectPrevious() {
    if (canSelectPrevious()) setSelectionIndex(selectionIndex() - 1);
}

bool ArrayController::canSelectNext() const {
    return selectionIndex() >= 0 && selectionIndex() + 1 < d_->arranged.size();
}

bool ArrayController::canSelectPrevious() const {
    return selectionIndex() > 0;
}

bool ArrayController::preservesSelection() const {
    return d_->preservesSelection;
}
void ArrayController::setPreservesSelection(bool on) {
    d_->preservesSelection = on;
}
bool ArrayController::avoidsEmptySelection() const {
    return d_->avoidsEmptySelection;
}
void ArrayController::setAvoidsEmptySelection(bool on) {
    d_->avoidsEmptySelection = on;
}
bool ArrayController::selectsInsertedObjects() const {
    return d_->selectsInsertedObjects;
}
void ArrayController::setSelectsInsertedObjects(bool on) {
    d_->selectsInsertedObjects = on;
}
bool ArrayController::clearsFilterPredicateOnInsertion() const {
    return d_->clearsFilterOnInsertion;
}
void ArrayController::setClearsFilterPredicateOnInsertion(bool on) {
    d_->clearsFilterOnInsertion = on;
}

// Gives the value the selected objects share, or a marker: no selection, a key that one of them
// does not know, or differing values. Knowledge of the key is checked on its first step only, and
// before the values are compared.
QVariant ArrayController::selectionValue(const QString& keyPath) const {
    const ObjectList selected = selectedObjects();
    if (selected.isEmpty()) return noSelection();
    const QString key = firstStep(keyPath);
    for (const Object* object : selected) {
        if (!object->knowsKey(key)) return notApplicable();
    }
    const QVariant common = selected.first()->valueForKeyPath(keyPath);
    for (qsizetype i = 1; i < selected.size(); ++i) {
        if (selected[i]->valueForKeyPath(keyPath) != common) return multipleValues();
    }
    return common;
}

void ArrayController::setSelectionValue(const QString& keyPath, const QVariant& value) {
    // A marker describes the state of the selection and is not a value, so one coming back from a
    // view must not be written into the objects.
    if (isMarker(value)) return;
    // Runs over a list taken beforehand: writing a sort key can rearrange the objects and shift
    // the selection while the loop is running.
    for (Object* object : selectedObjects())
        object->setValueForKeyPath(keyPath, value);
}

QVariant ArrayController::valueForKeyPath(const QString& keyPath) const {
    const QString key = firstStep(keyPath);
    const QString rest = keyPath.section(QLatin1Char('.'), 1);
    if (key == QLatin1String("selection")) {
        if (!rest.isEmpty()) return selectionValue(rest);
        const ObjectList selected = selectedObjects();
        if (selected.isEmpty()) return noSelection();
        return selected.size() == 1 ? QVariant::fromValue(selected.first()) : multipleValues();
    }
    if (key == QLatin1String("arrangedObjects")) return listValue(d_->arranged, rest);
    if (key == QLatin1String("content")) return listValue(d_->content, rest);
    if (key == QLatin1String("selectedObjects")) return listValue(selectedObjects(), rest);
    // The keys below are plain values with nothing beneath them, so a longer path gives an invalid
    // value.
    if (!rest.isEmpty()) return {};
    if (key == QLatin1String("selectionIndexes")) return QVariant::fromValue(d_->selection);
    if (key == QLatin1String("selectionIndex")) return selectionIndex();
    if (key == QLatin1String("canAdd")) return canAdd();
    if (key == QLatin1String("canInsert")) return canInsert();
    if (key == QLatin1String("canRemove")) return canRemove();
    if (key == QLatin1String("canSelectNext")) return canSelectNext();
    if (key == QLatin1String("canSelectPrevious")) return canSelectPrevious();
    if (key == QLatin1String("entityName")) return d_->entityName;
    return {};
}

// Editing.

Object* ArrayController::newObject() {
    // The new object is only created in the context here; add passes it on to addObject to be
    // listed.
    if (!d_->context || d_->entityName.isEmpty()) return nullptr;
    return d_->context->insertNewObject(d_->entityName);
}

void ArrayController::add() {
    if (!canAdd()) return;
    beginChange();
    if (Object* object = newObject()) addObject(object);
    endChange();
}

void ArrayController::addObject(Object* object) {
    insertObject(object, INT_MAX);
}

// Adds the object if it is missing and shows it at `index`; one already in the content is moved
// there. When the controller rearranges automatically, the sort decides the place and the index is
// ignored.
void ArrayController::insertObject(Object* object, int index) {
    if (!object) return;
    beginChange();
    const bool isNew = !d_->inContent.contains(object);
    // Must precede the change of the relationship below. The binding then reports a set equal to
    // the content, and refreshBoundContent leaves the chosen place and selection alone.
    addToContent(object);
    const bool clearsFilter = d_->clearsFilterOnInsertion && !d_->filter.isNull();
    if (clearsFilter) {
        d_->filter = data::Predicate();
        d_->filterChanged = true;
    }
    if (d_->automaticallyRearranges)
        arrangeAll();
    else
        placeArranged(object, index, clearsFilter);
    if (isNew) {
        if (Object* owner = boundOwner()) owner->addToMany(lastStep(d_->boundKeyPath), object);
    }
    selectInserted(object);
    endChange();
}

void ArrayController::selectInserted(Object* object) {
    // This is -1 when a filter that was kept hides the object; the selection then stays as it is.
    const int index = d_->indexOf(object);
    if (d_->selectsInsertedObjects && index >= 0) selectIndexes({index});
}

bool ArrayController::remove(Error* error) {
    beginChange();
    bool removed = true;
    // Loops over the objects selected at the start, while the selection itself moves on with each
    // removal. The first failure stops the loop, and objects removed before it stay removed. With
    // nothing selected the result is true.
    for (Object* object : selectedObjects()) {
        removed = removeObject(object, error);
        if (!removed) break;
    }
    endChange();
    return removed;
}

bool ArrayController::removeObject(Object* object, Error* error) {
    if (!object) return false;
    beginChange();
    // A bound list deletes records only if the binding asked for it, and otherwise just takes them
    // out of the relationship. An unbound list deletes them if it names an entity; a list without
    // one merely drops them.
    const bool deletes = isContentBound() ? d_->deletesObjectsOnRemove : !d_->entityName.isEmpty();
    bool removed = true;
    if (deletes && d_->context && !object->isDeleted())
        removed = d_->context->deleteObject(object, error);
    else if (Object* owner = boundOwner())
        owner->removeFromMany(lastStep(d_->boundKeyPath), object);
    // When the context refuses the deletion, the object stays listed and selected.
    if (removed) removeFromContent({object});
    endChange();
    return removed;
}

bool ArrayController::canAdd() const {
    return d_->context && !d_->entityName.isEmpty() && (!isContentBound() || boundOwner());
}

bool ArrayController::canInsert() const {
    return canAdd();
}

bool ArrayController::canRemove() const {
    return !d_->selection.isEmpty() && (!isContentBound() || boundOwner());
}

bool ArrayController::commitEditing() {
    return !d_->context || d_->context->commitEditing();
}

// Following the context.

void ArrayController::followInserted(const QList<Object*>& objects) {
    // Applies only to a list that fetches for itself; bound content learns of new objects through
    // its relationship.
    if (!d_->automaticallyPreparesContent || isContentBound() || d_->entityName.isEmpty()) return;
    beginChange();
    bool added = false;
    ObjectList appended; // shown at the end, in the order they came, when not rearranging
    for (Object* object : objects) {
        // An object added by the controller's own insertion may already be listed. The check also
        // stops a repeat within the batch, as the first occurrence is in the content by then.
        if (!object || object->isDeleted() || d_->inContent.contains(object)) continue;
        if (object->entity().name != d_->entityName || !d_->fetchPredicate.evaluate(*object)) continue;
        addToContent(object);
        added = true;
        // An object the filter rejects still joins the content and is merely not shown, so a later
        // filter can bring it up.
        if (!d_->automaticallyRearranges && (d_->filter.isNull() || d_->filter.evaluate(*object)))
            appended.append(object);
    }
    // Arranged once for the whole batch.
    if (added && d_->automaticallyRearranges) {
        arrangeAll();
    } else if (!appended.isEmpty()) {
        setArranged(d_->arranged + appended, true, 0);
        d_->arrangedCurrent = false;
        d_->arrangedTouched = true;
    }
    endChange();
}

// A changed object can come to match the fetch predicate, or stop matching it.
void ArrayController::followUpdated(const QList<Object*>& objects) {
    if (!d_->automaticallyPreparesContent || isContentBound() || d_->entityName.isEmpty()) return;
    // Without a predicate an update cannot change which objects belong. Their order is the concern
    // of contentObjectChanged.
    if (d_->fetchPredicate.isNull()) return;
    QList<Object*> entering;
    QList<Object*> leaving;
    for (Object* object : objects) {
        if (!object || object->isDeleted() || object->entity().name != d_->entityName) continue;
        const bool matches = d_->fetchPredicate.evaluate(*object);
        const bool present = d_->inContent.contains(object);
        if (matches && !present) entering.append(object);
        if (!matches && present) leaving.append(object);
    }
    if (entering.isEmpty() && leaving.isEmpty()) return;
    // Leaving and entering share one change, so observers see the final list and not the state in
    // between. followInserted tests the entering objects once more before adding them.
    beginChange();
    if (!leaving.isEmpty()) removeFromContent(leaving);
    if (!entering.isEmpty()) followInserted(entering);
    endChange();
}

// Applies to bound and caller-given content as well, since a deleted object must not stay in a
// list, wherever that list came from.
void ArrayController::followDeleted(const QList<Object*>& objects) {
    beginChange();
    removeFromContent(objects);
    endChange();
}

// The context's objects are gone with it.
void ArrayController::forgetContext() {
    beginChange();
    // Clears the state directly and not through setArranged, which would read the selected objects
    // and might choose a new selection.
    d_->content.clear();
    d_->inContent.clear();
    d_->selection.clear();
    d_->arranged.clear();
    d_->arrangedIndex.clear();
    d_->arrangedIndexBuilt = false;
    d_->sorted.clear();
    d_->sortedCurrent = d_->arrangedCurrent = false;
    d_->arrangedTouched = true;
    endChange();
}

// Signals.

void ArrayController::beginChange() {
    if (d_->changeDepth++ != 0) return;
    d_->before = takeSnapshot(*this);
    // The three flags are replaced by the last announced values, so a change that came from
    // outside is caught at the end of the next operation. They start as false, so the first
    // operation that finds canAdd true announces it.
    d_->before.canAdd = d_->heardCanAdd;
    d_->before.canInsert = d_->heardCanInsert;
    d_->before.canRemove = d_->heardCanRemove;
}

// Needs one call for each beginChange. The outermost call can run observers that delete the
// controller, so callers touch no member after it.
void ArrayController::endChange() {
    if (--d_->changeDepth == 0) emitChanges();
}

void ArrayController::emitChanges() {
    const Snapshot was = std::move(d_->before);
    const Snapshot now = takeSnapshot(*this);
    QStringList keys;
    if (d_->filterChanged) keys << QStringLiteral("filterPredicate");
    if (d_->sortChanged) keys << QStringLiteral("sortDescriptors");
    if (was.content != now.content) keys << QStringLiteral("content");
    if (d_->arrangedTouched || was.arranged != now.arranged) keys << QStringLiteral("arrangedObjects");
    const bool indexesChanged = was.selectionIndexes != now.selectionIndexes;
    const bool objectsChanged = was.selectedObjects != now.selectedObjects;
    if (indexesChanged) keys << QStringLiteral("selectionIndexes");
    if (objectsChanged) keys << QStringLiteral("selectedObjects");
    if (indexesChanged || objectsChanged) keys << QStringLiteral("selection");
    if (was.canAdd != now.canAdd) keys << QStringLiteral("canAdd");
    if (was.canInsert != now.canInsert) keys << QStringLiteral("canInsert");
    if (was.canRemove != now.canRemove) keys << QStringLiteral("canRemove");
    if (was.canSelectNext != now.canSelectNext) keys << QStringLiteral("canSelectNext");
    if (was.canSelectPrevious != now.canSelectPrevious) keys << QStringLiteral("canSelectPrevious");
    // Reset, like the heard values below, before the first signal: an observer may start an
    // operation of its own, which must not announce these changes again.
    d_->filterChanged = d_->sortChanged = d_->arrangedTouched = false;
    d_->heardCanAdd = now.canAdd;
    d_->heardCanInsert = now.canInsert;
    d_->heardCanRemove = now.canRemove;

    // The watches are renewed before the signals go out, so a change an observer makes to a newly
    // selected object is already heard.
    if (objectsChanged) watchSelectedObjects();
    if (was.content != now.content) watchContentObjects();
    // An observer may change the controller again (its own operation signals for itself) or
    // delete it.
    const QPointer<ArrayController> self(this);
    for (const QString& key : std::as_const(keys)) {
        emit valueChanged(key);
        if (!self) return;
    }
}

// Passes on changes of the selected objects under the controller's own paths: "name" changing on
// one of them is announced as "selection.name".
void ArrayController::watchSelectedObjects() {
    disconnectAll(d_->selectionWatch);
    for (Object* object : selectedObjects()) {
        d_->selectionWatch << connect(object, &Object::valueChanged, this, [this](const QString& key) {
            emit valueChanged(QStringLiteral("selection.") + key);
        });
    }
}

void ArrayController::watchContentObjects() {
    // Comes before the check, so that turning automatic rearranging off also ends the watches
    // already made.
    disconnectAll(d_->contentWatch);
    if (!d_->automaticallyRearranges) return;
    for (Object* object : std::as_const(d_->content)) {
        d_->contentWatch << connect(object, &Object::valueChanged, this, [this, object](const QString& key) {
            contentObjectChanged(object, key);
        });
    }
}

// Rearranges when a sort key changed, or when the filter's verdict no longer agrees with whether
// the object is shown. A shown object that stops matching is hidden this way, and a hidden one
// that starts to match appears.
void ArrayController::contentObjectChanged(Object* object, const QString& key) {
    const bool sortKey = d_->sortFirstSteps.contains(key);
    const bool filterChanged =
        !d_->filter.isNull() && d_->filter.evaluate(*object) != (d_->indexOf(object) >= 0);
    if (sortKey || filterChanged) rearrangeObjects();
}

} // namespace kit::controllers

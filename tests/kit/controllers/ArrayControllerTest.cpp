/*
 * Checks ArrayController from both sides: calls that set its content, sorting, filter or
 * selection, and changes in the context that it follows by itself. showWorks() turns the member
 * controller into one that fetches works, while tests of plain content make a controller of their
 * own. Lists are compared as titles through arranged() and selected(). A KeyRecorder made after
 * the setup collects the keys signalled from then on, which shows how often a change is announced.
 * Tests that follow the context end an event or process pending changes before they count.
 */
#include "KeyRecorder.h"
#include "StudioFixture.h"

#include "kit/controllers/ArrayController.h"
#include "kit/controllers/Markers.h"

#include <functional>

using kit::controllers::ArrayController;
using kit::data::Object;
using kit::data::ObjectList;
using kit::data::Predicate;
using kit::data::SortDescriptor;

namespace {

class ArrayControllerTest : public StudioFixture {
protected:
    // A controller of the works in entity mode, sorted by title.
    void showWorks() {
        works.setEntityName("Work");
        works.setManagedObjectContext(context.get());
        // Set last, which decides the selection: by now the controller has fetched and selected
        // its first object, and sorting keeps that object selected instead of moving to the first
        // title.
        works.setSortDescriptors({{"title", true}});
    }
    QStringList arranged() const { return names(works.arrangedObjects()); }
    QStringList selected() const { return names(works.selectedObjects()); }

    // Destroyed before the context of the base fixture, since the members of a derived class go
    // before those of its base.
    ArrayController works;
};

TEST_F(ArrayControllerTest, FetchesItsEntityWithTheFetchPredicate) {
    work("Old", 1970);
    work("New", 2010);
    work("Newer", 2020);
    // An object of another entity, which the fetch has to leave out.
    collection("Shelf");

    showWorks();
    EXPECT_EQ(arranged(), QStringList({"New", "Newer", "Old"}));
    EXPECT_EQ(selected(), QStringList({"Old"})); // the first fetched, kept across the sort

    // Setting the predicate is enough to fetch again; no call of fetch() is needed.
    works.setFetchPredicate(Predicate::parse("year >= %@", {2000}));
    EXPECT_EQ(arranged(), QStringList({"New", "Newer"}));

    kit::data::FetchRequest old{"Work", Predicate::parse("year < %@", {2000}), {}, 0};
    // True merges the result into the content: Old joins the two already there. The request brings
    // its own predicate, so the controller's "year >= 2000" does not keep Old out. False, below,
    // replaces the content.
    ASSERT_TRUE(works.fetchWithRequest(&old, true, nullptr));
    EXPECT_EQ(arranged(), QStringList({"New", "Newer", "Old"}));
    ASSERT_TRUE(works.fetchWithRequest(&old, false, nullptr));
    EXPECT_EQ(arranged(), QStringList({"Old"}));

    kit::data::FetchRequest shelves{"Collection", {}, {}, 0};
    // The title sorting is dropped first, because the next request brings collections instead of
    // works. A request may name another entity than the controller's own.
    works.setSortDescriptors({});
    ASSERT_TRUE(works.fetchWithRequest(&shelves, false, nullptr));
    EXPECT_EQ(names(works.content()), QStringList({"Shelf"}));
}

TEST_F(ArrayControllerTest, AFailedFetchKeepsTheContent) {
    Object* a = work("A");
    ArrayController plain;
    plain.setContent({a});
    kit::Error error;
    // A null request stands for the controller's own fetch, which needs both a context and an
    // entity. This controller has neither, and the next part gives it only the context.
    EXPECT_FALSE(plain.fetchWithRequest(nullptr, false, &error));
    EXPECT_TRUE(error.isSet());
    EXPECT_EQ(plain.content(), ObjectList{a});

    plain.setManagedObjectContext(context.get()); // still no entity to fetch
    // Cleared so that the second failure has to set the error itself.
    error = {};
    EXPECT_FALSE(plain.fetchWithRequest(nullptr, false, &error));
    EXPECT_TRUE(error.isSet());
    EXPECT_EQ(plain.content(), ObjectList{a});
}

struct ArrangeCase {
    const char* name;
    QList<SortDescriptor> sort;
    const char* filter; // null: none
    QVariantList arguments;
    QStringList expected;
};

TEST_F(ArrayControllerTest, FiltersAndSortsStablyWithAbsentValuesFirst) {
    // Content order C, A, B, D, E; A and E have no year.
    const ObjectList content{work("C", 1990), work("A"), work("B", 1980), work("D", 1990), work("E")};
    // The sort is stable in both directions: C and D share 1990 and keep their content order even
    // when descending. An absent year counts as lower than any year, so A and E come first
    // ascending and last descending.
    const ArrangeCase cases[] = {
        {"none", {}, nullptr, {}, {"C", "A", "B", "D", "E"}},
        {"year ascending", {{"year", true}}, nullptr, {}, {"A", "E", "B", "C", "D"}},
        {"year descending", {{"year", false}}, nullptr, {}, {"C", "D", "B", "A", "E"}},
        {"year then title descending",
         {{"year", true}, {"title", false}},
         nullptr,
         {},
         {"E", "A", "B", "D", "C"}},
        {"filter only", {}, "year >= %@", {1985}, {"C", "D"}},
        {"filter and sort", {{"year", true}}, "title != %@", {"B"}, {"A", "E", "C", "D"}},
    };
    for (const ArrangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArrayController controller;
        controller.setContent(content);
        controller.setSortDescriptors(c.sort);
        // A null predicate lets every object through.
        controller.setFilterPredicate(c.filter ? Predicate::parse(c.filter, c.arguments) : Predicate());
        EXPECT_EQ(names(controller.arrangedObjects()), c.expected);
        // Filtering and sorting build the arranged list only; the content keeps its order.
        EXPECT_EQ(controller.content(), content);
    }
}

TEST_F(ArrayControllerTest, KeepsTheSelectedObjectsAcrossRearranging) {
    work("A", 2001);
    work("B", 2003);
    work("C", 2002);
    showWorks();
    works.setSelectionIndexes({1, 2}); // B, C

    works.setSortDescriptors({{"year", false}});
    EXPECT_EQ(arranged(), QStringList({"B", "C", "A"}));
    // By falling year the order is B 2003, C 2002, A 2001, so the same two objects now have other
    // indexes.
    EXPECT_EQ(works.selectionIndexes(), QList<int>({0, 1}));

    // Filtered out, C leaves the selection; with B gone too, the first arranged object is selected.
    works.setFilterPredicate(Predicate::parse("title != %@", {"C"}));
    EXPECT_EQ(selected(), QStringList({"B"}));
    works.setFilterPredicate(Predicate::parse("title == %@", {"A"}));
    EXPECT_EQ(selected(), QStringList({"A"}));

    works.setFilterPredicate({});
    // Index 2 is A, as the list is still sorted by falling year.
    works.setSelectionIndex(2);
    // With this off, rearranging does not look for A again and selects the first row.
    works.setPreservesSelection(false);
    works.rearrangeObjects();
    EXPECT_EQ(works.selectionIndexes(), QList<int>{0});
}

TEST_F(ArrayControllerTest, RemovingTheSelectionSelectsTheObjectTakingItsPlace) {
    for (const char* title : {"A", "B", "C", "D"})
        work(title);
    showWorks();

    // Index 1 is B. Once it is gone, C has moved up to index 1 and is selected in its place.
    works.setSelectionIndex(1);
    works.remove();
    EXPECT_EQ(arranged(), QStringList({"A", "C", "D"}));
    EXPECT_EQ(selected(), QStringList({"C"}));

    works.setSelectionIndexes({1, 2});
    works.remove();
    EXPECT_EQ(selected(), QStringList({"A"})); // nothing after them: the last one left

    works.setSelectionIndexes({});
    EXPECT_TRUE(works.selectedObjects().isEmpty()); // an explicit clearing stays

    work("E");
    // With this off, removing A leaves nothing selected although E is still there.
    works.setAvoidsEmptySelection(false);
    works.setSelectionIndex(0);
    works.remove();
    EXPECT_EQ(arranged(), QStringList({"E"}));
    EXPECT_TRUE(works.selectedObjects().isEmpty());
}

TEST_F(ArrayControllerTest, AddedObjectsAreSelectedAtTheEndUntilRearranged) {
    work("B");
    work("D");
    showWorks();

    Object* c = work("C");
    works.addObject(c);
    // An added object goes to the end without sorting; by title C would stand between B and D.
    EXPECT_EQ(arranged(), QStringList({"B", "D", "C"}));
    EXPECT_EQ(works.selectedObjects(), ObjectList{c});
    works.rearrangeObjects();
    EXPECT_EQ(arranged(), QStringList({"B", "C", "D"}));
    EXPECT_EQ(works.selectedObjects(), ObjectList{c});

    // The filter is cleared so that the new object shows.
    works.setFilterPredicate(Predicate::parse("title == %@", {"B"}));
    // Made after the filter is set, so that it counts only what addObject() causes.
    KeyRecorder recorder(&works);
    Object* a = work("A");
    works.addObject(a);
    EXPECT_TRUE(works.filterPredicate().isNull());
    EXPECT_EQ(recorder.count("filterPredicate"), 1);
    // Clearing the filter and adding the object both change the list, yet they are announced as
    // one change.
    EXPECT_EQ(recorder.count("arrangedObjects"), 1);
    EXPECT_EQ(arranged(), QStringList({"B", "C", "D", "A"}));

    // With both settings off the filter stays and so does the selection. E shows although it does
    // not pass the filter, since the list is not rearranged on adding.
    works.setClearsFilterPredicateOnInsertion(false);
    works.setSelectsInsertedObjects(false);
    works.setFilterPredicate(Predicate::parse("title == %@", {"B"}));
    works.addObject(work("E"));
    EXPECT_FALSE(works.filterPredicate().isNull());
    EXPECT_EQ(arranged(), QStringList({"B", "E"}));
    EXPECT_EQ(selected(), QStringList({"B"}));

    works.setFilterPredicate({});
    works.setAutomaticallyRearrangesObjects(true);
    // Asks for index 0, but automatic rearranging sorts the object in, so it ends up after A.
    works.insertObject(work("AA"), 0);
    EXPECT_EQ(arranged(), QStringList({"A", "AA", "B", "C", "D", "E"}));
}

TEST_F(ArrayControllerTest, InsertObjectPlacesItAtTheArrangedIndex) {
    work("A");
    work("B");
    showWorks();
    Object* z = work("Z");
    // The index counts in the arranged list and wins over the sorting: Z stands between A and B,
    // and is selected there.
    works.insertObject(z, 1);
    EXPECT_EQ(arranged(), QStringList({"A", "Z", "B"}));
    EXPECT_EQ(works.selectionIndexes(), QList<int>{1});
}

TEST_F(ArrayControllerTest, AddAndRemoveInsertAndDeleteUndoably) {
    showWorks();
    EXPECT_TRUE(works.canAdd());
    EXPECT_FALSE(works.canRemove());
    // Ends the setup's event, so that the add and the title set after it share an undo group of
    // their own.
    endEvent();

    works.add();
    ASSERT_EQ(works.selectedObjects().size(), 1);
    Object* added = works.selectedObjects().first();
    EXPECT_EQ(added->entity().name, "Work");
    EXPECT_EQ(context->objects("Work"), ObjectList{added});
    EXPECT_TRUE(works.canRemove());
    added->setValue("title", "Added");
    endEvent();

    // In entity mode removing also deletes the object from the context, which is why undo can
    // bring it back.
    works.remove();
    endEvent();
    EXPECT_TRUE(added->isDeleted());
    EXPECT_TRUE(works.arrangedObjects().isEmpty());
    EXPECT_FALSE(works.canRemove());

    undoManager->undo();
    EXPECT_FALSE(added->isDeleted());
    EXPECT_EQ(works.arrangedObjects(), ObjectList{added});
    // The undo restores the row, and the object is selected again with it.
    EXPECT_EQ(works.selectedObjects(), ObjectList{added});

    undoManager->redo();
    EXPECT_TRUE(works.arrangedObjects().isEmpty());
}

TEST_F(ArrayControllerTest, CannotAddWithoutEntityOrContext) {
    ArrayController plain;
    EXPECT_FALSE(plain.canAdd());
    // Without an entity and a context this does nothing, and newObject() answers null. An entity
    // name alone, set below, is not enough either.
    plain.add();
    EXPECT_EQ(plain.newObject(), nullptr);
    plain.setEntityName("Work");
    EXPECT_FALSE(plain.canAdd());
    plain.add();
    EXPECT_TRUE(plain.content().isEmpty());
    EXPECT_TRUE(context->objects("Work").isEmpty());

    // Plain content: removing takes the object out of the list and leaves it in the context.
    Object* a = work("A");
    ArrayController list;
    list.setContent({a});
    // No selection was set: taking over the content selected its first object, and that is what
    // gets removed.
    list.remove();
    EXPECT_TRUE(list.content().isEmpty());
    EXPECT_FALSE(a->isDeleted());
}

TEST_F(ArrayControllerTest, FollowsInsertsAndDeletesOfTheContext) {
    Object* a = work("A", 2001);
    Object* old = work("Old", 1990);
    endEvent();
    showWorks();
    // The nil part lets in objects without a year, such as B below. Old, from 1990, stays out.
    works.setFetchPredicate(Predicate::parse("year == nil or year > %@", {2000}));
    EXPECT_EQ(arranged(), QStringList({"A"}));

    KeyRecorder recorder(&works);
    Object* b = work("B");
    collection("Not a work");
    endEvent();
    EXPECT_EQ(arranged(), QStringList({"A", "B"}));
    // The new work is announced once; the collection inserted in the same event does not show in
    // the list.
    EXPECT_EQ(recorder.count("arrangedObjects"), 1);
    EXPECT_EQ(selected(), QStringList({"A"}));

    // Brought back by undo, an object that does not pass the fetch predicate stays out.
    context->deleteObject(old);
    endEvent();
    undoManager->undo();
    EXPECT_FALSE(old->isDeleted());
    EXPECT_FALSE(works.content().contains(old));

    // Selects the object about to be deleted, so that the selection has to move, here to A, and is
    // announced once.
    works.setSelectedObjects({b});
    recorder.clear();
    context->deleteObject(b);
    endEvent();
    EXPECT_EQ(arranged(), QStringList({"A"}));
    EXPECT_EQ(works.selectedObjects(), ObjectList{a});
    EXPECT_EQ(recorder.count("arrangedObjects"), 1);
    EXPECT_EQ(recorder.count("selection"), 1);

    undoManager->undo(); // the deletion
    EXPECT_EQ(arranged(), QStringList({"A", "B"}));
    // The deletion and the insertion lie in separate groups because endEvent() ran between them,
    // so each undo takes back one of them.
    undoManager->undo(); // the insertion
    EXPECT_EQ(arranged(), QStringList({"A"}));
    undoManager->redo();
    EXPECT_EQ(arranged(), QStringList({"A", "B"}));

    // Without preparing content the controller only lets deleted objects go.
    ArrayController manual;
    // Must come before the entity and the context: with both of them set, a controller that
    // prepares its content would already have fetched.
    manual.setAutomaticallyPreparesContent(false);
    manual.setEntityName("Work");
    manual.setManagedObjectContext(context.get());
    EXPECT_TRUE(manual.content().isEmpty());
    manual.setContent({a});
    work("C", 2010);
    context->processPendingChanges();
    // The new work does not join, although it is of the controller's entity.
    EXPECT_EQ(manual.content(), ObjectList{a});
    context->deleteObject(a);
    context->processPendingChanges();
    EXPECT_TRUE(manual.content().isEmpty());
}

TEST_F(ArrayControllerTest, FollowsChangesAcrossTheFetchPredicate) {
    Object* a = work("A", 2001);
    Object* b = work("B", 1990);
    endEvent();
    showWorks();
    works.setFetchPredicate(Predicate::parse("year > %@", {2000}));
    ASSERT_EQ(arranged(), QStringList({"A"}));

    KeyRecorder recorder(&works);
    // In one event B moves into the predicate's range and A out of it, so the controller has to
    // add one and drop the other without any insert or delete.
    b->setValue("year", 2005);
    a->setValue("year", 1980);
    endEvent();
    EXPECT_EQ(arranged(), QStringList({"B"}));
    EXPECT_FALSE(works.content().contains(a));

    undoManager->undo();
    EXPECT_EQ(arranged(), QStringList({"A"}));
    // At least one announcement for the event and one for its undo.
    EXPECT_GE(recorder.count("arrangedObjects"), 2);
}

TEST_F(ArrayControllerTest, EmptiesWhenItsContextGoes) {
    work("A");
    showWorks();
    KeyRecorder recorder(&works);
    // Destroys the context while the controller lives on. The controller must let go of its
    // objects and its pointer, and announce the empty list.
    context.reset();
    EXPECT_TRUE(works.arrangedObjects().isEmpty());
    EXPECT_TRUE(works.selectedObjects().isEmpty());
    EXPECT_EQ(works.managedObjectContext(), nullptr);
    EXPECT_EQ(recorder.count("arrangedObjects"), 1);
    EXPECT_FALSE(works.canAdd());
    EXPECT_EQ(recorder.count("canAdd"), 1);
}

TEST_F(ArrayControllerTest, SignalsEachChangeOnce) {
    for (const char* title : {"A", "B", "C"})
        work(title);
    showWorks();
    // The operations run in this order on one controller, each starting from what the one before
    // left: "remove", for example, takes out the object that "add" inserted and selected.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"filter", [&] { works.setFilterPredicate(Predicate::parse("title != %@", {"A"})); }},
        {"sort",
         [&] {
             works.setSortDescriptors({{"title", false}});
         }},
        {"add", [&] { works.add(); }},
        {"remove", [&] { works.remove(); }},
        {"fetch", [&] { works.fetch(); }},
        {"rearrange", [&] { works.rearrangeObjects(); }},
        {"context insert",
         [&] {
             work("D");
             context->processPendingChanges();
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // A new recorder for each operation, so that the counts do not add up across them.
        KeyRecorder recorder(&works);
        operation();
        EXPECT_EQ(recorder.count("arrangedObjects"), 1);
        // At most once, since an operation may leave the selection or the content as it was.
        EXPECT_LE(recorder.count("selection"), 1);
        EXPECT_LE(recorder.count("content"), 1);
    }

    works.setSelectionIndex(0);
    KeyRecorder recorder(&works);
    works.setSelectionIndex(1);
    // Four rows are left by now. From row 0 to row 1 a previous row appears, so canSelectPrevious
    // is announced; a next row existed before and still does, so canSelectNext is not.
    EXPECT_EQ(recorder.keys,
              QStringList({"selectionIndexes", "selectedObjects", "selection", "canSelectPrevious"}));
    recorder.clear();
    works.setSelectionIndex(1);
    // Setting what is already selected, by index or by object, announces nothing.
    works.setSelectedObjects(works.selectedObjects());
    EXPECT_TRUE(recorder.keys.isEmpty());
}

TEST_F(ArrayControllerTest, ASelectionObserverThatSetsTheSelectionSettles) {
    for (const char* title : {"A", "B", "C"})
        work(title);
    showWorks();
    // As a view does: it copies the controller's selection and hands its own back.
    int calls = 0;
    QObject view;
    QObject::connect(&works, &ArrayController::valueChanged, &view, [&](const QString& key) {
        // The limit of 10 calls turns an endless exchange into a failed count instead of a test
        // that never ends.
        if (key != "selectionIndexes" || ++calls > 10) return;
        // Hands back the same selection, which must not signal; otherwise this observer would call
        // itself again here.
        works.setSelectionIndexes(works.selectionIndexes());
        if (works.selectionIndex() == 1)
            works.setSelectionIndex(2); // the view refuses row 1 and picks the next
    });
    works.setSelectionIndex(1);
    EXPECT_EQ(works.selectionIndexes(), QList<int>{2});
    // Selecting row 1 makes the first call, which selects row 2 and so causes the second. That one
    // hands back row 2, unchanged, and the exchange ends.
    EXPECT_EQ(calls, 2);
}

TEST_F(ArrayControllerTest, SelectsNextAndPrevious) {
    for (const char* title : {"A", "B"})
        work(title);
    showWorks();
    EXPECT_FALSE(works.canSelectPrevious());
    // At the first row this does nothing; it does not wrap round to the last. The same holds for
    // selectNext() at the end.
    works.selectPrevious();
    EXPECT_EQ(works.selectionIndex(), 0);
    works.selectNext();
    EXPECT_EQ(works.selectionIndex(), 1);
    EXPECT_FALSE(works.canSelectNext());
    works.selectNext();
    EXPECT_EQ(works.selectionIndex(), 1);
    works.selectPrevious();
    EXPECT_EQ(works.selectionIndex(), 0);
}

// The expected answer is a test function and not a value, because some cases expect a marker and
// others an ordinary or an absent value.
struct SelectionValueCase {
    const char* name;
    QList<int> selection;
    const char* keyPath;
    std::function<bool(const QVariant&)> expected;
};

TEST_F(ArrayControllerTest, SelectionValuesAndMarkers) {
    Object* shelf = collection("Shelf");
    work("A", 2000, shelf);
    work("B", 2000, shelf);
    work("C", 2010);
    showWorks();
    using namespace kit::controllers;
    // Sorted by title, rows 0, 1 and 2 are A, B and C. A and B share the year 2000 and the shelf,
    // so they agree on those keys, while A and C differ in the year.
    const SelectionValueCase cases[] = {
        {"nothing selected", {}, "title", isNoSelection},
        {"one", {0}, "title", [](const QVariant& v) { return v == QVariant("A"); }},
        {"equal values", {0, 1}, "year", [](const QVariant& v) { return v.toLongLong() == 2000; }},
        {"different values", {0, 2}, "year", isMultipleValues},
        {"through a to-one",
         {0, 1},
         "collection.name",
         [](const QVariant& v) { return v == QVariant("Shelf"); }},
        {"absent in all", {0, 1}, "price", [](const QVariant& v) { return !v.isValid(); }},
        {"derived", {2}, "label", [](const QVariant& v) { return v == QVariant("C (2010)"); }},
        {"unknown key", {0}, "nonsense", isNotApplicable},
    };
    for (const SelectionValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        works.setSelectionIndexes(c.selection);
        EXPECT_TRUE(c.expected(works.selectionValue(c.keyPath)));
        // The same question through a "selection." key path must give the same answer.
        EXPECT_TRUE(c.expected(works.valueForKeyPath(QString("selection.") + c.keyPath)));
    }

    // An absent value is not a marker: a price missing in all the selected objects answers an
    // invalid QVariant.
    EXPECT_FALSE(isMarker(QVariant()));
    EXPECT_FALSE(isNoSelection(multipleValues()));
    EXPECT_FALSE(isMultipleValues(notApplicable()));
    // A controller's marker equals one made apart, and only one of its kind.
    works.setSelectionIndexes({});
    EXPECT_EQ(works.selectionValue("title"), noSelection());
    EXPECT_NE(works.selectionValue("title"), multipleValues());

    works.setSelectionIndexes({0, 2});
    // Writes to both selected objects, so that their years, 2000 and 2010 before, now agree on
    // 1999.
    works.setSelectionValue("year", 1999);
    EXPECT_EQ(works.selectionValue("year").toLongLong(), 1999);
    // A marker is not a value to store: writing one leaves the 1999 in place.
    works.setSelectionValue("year", multipleValues());
    EXPECT_EQ(works.selectionValue("year").toLongLong(), 1999);
}

TEST_F(ArrayControllerTest, AnswersItsKeyPaths) {
    Object* a = work("A");
    a->setValue("price", 10.0);
    work("B")->setValue("price", 5.0);
    showWorks();
    EXPECT_EQ(works.valueForKeyPath("arrangedObjects").value<ObjectList>(), works.arrangedObjects());
    EXPECT_EQ(works.valueForKeyPath("arrangedObjects.@count").toLongLong(), 2);
    // A key after the list answers one value for each object, in arranged order: 10 for A, then 5
    // for B.
    EXPECT_EQ(works.valueForKeyPath("arrangedObjects.price").toList(), QVariantList({10.0, 5.0}));
    // With one object selected this answers the object itself; with several, as at the end, the
    // marker for multiple values.
    EXPECT_EQ(works.valueForKeyPath("selection").value<Object*>(), a);
    EXPECT_EQ(works.valueForKeyPath("selectionIndexes").value<QList<int>>(), QList<int>{0});
    EXPECT_TRUE(works.valueForKeyPath("canAdd").toBool());
    EXPECT_FALSE(works.valueForKeyPath("canSelectPrevious").toBool());
    works.setSelectionIndexes({0, 1});
    EXPECT_TRUE(kit::controllers::isMultipleValues(works.valueForKeyPath("selection")));
}

TEST_F(ArrayControllerTest, SignalsChangesOfTheSelectedObjects) {
    Object* a = work("A", 2000);
    Object* b = work("B", 2000);
    showWorks();
    KeyRecorder recorder(&works);
    a->setValue("title", "A2");
    EXPECT_EQ(recorder.count("selection.title"), 1);
    // The label is derived from the title, so one change of the title signals both keys.
    EXPECT_EQ(recorder.count("selection.label"), 1);
    a->setValue("version", 1);
    EXPECT_EQ(recorder.count("selection.version"), 1);
    b->setValue("title", "B2");
    // B is not selected, so its new title is not signalled and the count stays at the one from A.
    EXPECT_EQ(recorder.count("selection.title"), 1);
    // Not a key the controller rearranges on by default.
    EXPECT_EQ(recorder.count("arrangedObjects"), 0);
}

TEST_F(ArrayControllerTest, RearrangesAutomaticallyOnSortAndFilterKeys) {
    Object* a = work("A", 2000);
    work("B", 2001);
    Object* c = work("C", 2002);
    showWorks();
    works.setAutomaticallyRearrangesObjects(true);
    works.setFilterPredicate(Predicate::parse("year < %@", {2002}));
    EXPECT_EQ(arranged(), QStringList({"A", "B"}));

    // The title is a sort key, so the list is sorted again at once: A, now Z, moves behind B.
    a->setValue("title", "Z");
    EXPECT_EQ(arranged(), QStringList({"B", "Z"}));
    // C was hidden by the filter. Its new year 1999 is below 2002, so a change of an object out of
    // sight must bring it into the list.
    c->setValue("year", 1999);
    EXPECT_EQ(arranged(), QStringList({"B", "C", "Z"}));

    KeyRecorder recorder(&works);
    // The price is neither sorted nor filtered on, so it must not cause a rearrangement.
    a->setValue("price", 3.0);
    EXPECT_EQ(recorder.count("arrangedObjects"), 0);
}

// Search narrows and widens the list many times over; each answer is the content as sorted now,
// whatever happened to it between two filters.
TEST_F(ArrayControllerTest, EveryFilterShowsTheContentAsSortedNow) {
    Object* a = work("A", 2000);
    Object* b = work("B", 2001);
    work("C", 2002);
    showWorks();
    works.setAutomaticallyRearrangesObjects(true);
    const auto filterYearsFrom = [this](qint64 year) {
        works.setFilterPredicate(Predicate::parse("year >= %@", {year}));
    };

    filterYearsFrom(2001);
    EXPECT_EQ(arranged(), QStringList({"B", "C"}));
    works.setFilterPredicate({});
    a->setValue("title", "D"); // a sort key, changed while unfiltered
    // Lets all three through, so the result shows the order alone: the former A is now D and must
    // come last. An order remembered from before the rename would still put it first.
    filterYearsFrom(2000);
    EXPECT_EQ(arranged(), QStringList({"B", "C", "D"}));

    // Removed while a filter is set; clearing the filter must not bring B back from an earlier
    // list.
    works.removeObject(b);
    works.setFilterPredicate({});
    EXPECT_EQ(arranged(), QStringList({"C", "D"}));

    // Objects that join are sorted in, also for the filters that follow.
    works.addObject(work("Aa", 2005));
    EXPECT_EQ(arranged(), QStringList({"Aa", "C", "D"}));
    // Only Aa, from 2005, passes; C is from 2002 and D from 2000.
    filterYearsFrom(2003);
    EXPECT_EQ(arranged(), QStringList({"Aa"}));
    works.setFilterPredicate({});
    EXPECT_EQ(arranged(), QStringList({"Aa", "C", "D"}));

    // A fetch that brings the same content in the same order announces nothing.
    KeyRecorder recorder(&works);
    ASSERT_TRUE(works.fetchWithRequest(nullptr, false, nullptr));
    EXPECT_EQ(recorder.keys, QStringList());
    EXPECT_EQ(arranged(), QStringList({"Aa", "C", "D"}));
}

} // namespace

// Builds a small model of its own because it needs a relationship with the deny rule: an owner
// cannot be deleted while items refer to it.
TEST(ArrayControllerDelete, ARefusedDeleteKeepsTheObjectShownAndSaysWhy) {
    kit::data::Context context(kit::data::Model::fromJson(R"({"entities": [
        {"name": "Owner", "relationships": [{"name": "items", "destination": "Item", "inverse": "owner",
                                             "toMany": true, "deleteRule": "deny"}]},
        {"name": "Item", "relationships": [{"name": "owner", "destination": "Owner", "inverse": "items"}]}]})"));
    ArrayController owners;
    owners.setEntityName("Owner");
    owners.setManagedObjectContext(&context);
    Object* owner = context.insertNewObject("Owner");
    // This item is what makes the deletion of the owner fail.
    context.insertNewObject("Item")->setToOne("owner", owner);
    ASSERT_EQ(owners.arrangedObjects(), ObjectList{owner});

    // Captures what is printed during the refused deletion, to keep it out of the test's output;
    // the text itself is not checked.
    testing::internal::CaptureStdout();
    kit::Error error;
    EXPECT_FALSE(owners.removeObject(owner, &error));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error.code, kit::data::Context::DeleteDenied);
    EXPECT_FALSE(owner->isDeleted());
    // The refusal must leave the owner in both the arranged list and the content, so the
    // controller may not drop an object whose deletion failed.
    EXPECT_EQ(owners.arrangedObjects(), ObjectList{owner});
    EXPECT_EQ(owners.content(), ObjectList{owner});

    // Removing the selection passes the same refusal on.
    owners.setSelectedObjects({owner});
    testing::internal::CaptureStdout();
    // A separate error object, so that the code checked below can only come from this call.
    kit::Error removal;
    EXPECT_FALSE(owners.remove(&removal));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(removal.code, kit::data::Context::DeleteDenied);
    EXPECT_EQ(owners.arrangedObjects(), ObjectList{owner});
}

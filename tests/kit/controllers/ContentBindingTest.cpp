/*
 * Tests how an ArrayController whose content is bound to another controller's "selection.works"
 * follows that selection and writes back to the relationship behind it. The fixture chains two
 * controllers: shelves arranges the collections, and its selected one supplies what works
 * arranges. Selecting, adding, removing, deleting, undoing or unbinding at one end is then checked
 * at the other, through the arranged titles, canAdd and the recorded key announcements. Tests call
 * endEvent() or processPendingChanges() where a check depends on the context having registered
 * earlier changes.
 */
#include "KeyRecorder.h"
#include "StudioFixture.h"

#include "kit/controllers/ArrayController.h"
#include "kit/controllers/Observation.h"

using kit::controllers::ArrayController;
using kit::data::Object;
using kit::data::ObjectList;

namespace {

// Shelves "A" (works A1, A2) and "B" (work B1); the works controller shows the selected shelf's works.
class ContentBindingTest : public StudioFixture {
protected:
    // A2 is created before A1, so the expected order A1, A2 can only come from the title sort.
    void SetUp() override {
        shelfA = collection("A");
        shelfB = collection("B");
        work("A2", 0, shelfA);
        work("A1", 0, shelfA);
        work("B1", 0, shelfB);
        endEvent();
        shelves.setEntityName("Collection");
        shelves.setManagedObjectContext(context.get());
        shelves.setSortDescriptors({{"name", true}});
        works.setEntityName("Work");
        works.setSortDescriptors({{"title", true}});
    }
    // Some tests call this again on a bound controller to replace the binding or change the delete
    // flag.
    void bind(bool deletesObjectsOnRemove = false) {
        works.bindContentSet(&shelves, "selection.works", deletesObjectsOnRemove);
        works.setManagedObjectContext(context.get());
    }
    QStringList arranged() const { return names(works.arrangedObjects()); }

    Object* shelfA = nullptr;
    Object* shelfB = nullptr;
    ArrayController shelves;
    // Declared after shelves, so it is destroyed first, while its source still exists; both go
    // before the context in the base class.
    ArrayController works;
};

TEST_F(ContentBindingTest, FollowsTheSelectedObjectsRelationship) {
    bind();
    EXPECT_TRUE(works.isContentBound());
    EXPECT_EQ(arranged(), QStringList({"A1", "A2"}));
    EXPECT_EQ(names(works.selectedObjects()), QStringList({"A1"}));

    KeyRecorder recorder(&works);
    shelves.setSelectionIndex(1);
    EXPECT_EQ(arranged(), QStringList({"B1"}));
    EXPECT_EQ(recorder.count("arrangedObjects"), 1);
    EXPECT_EQ(recorder.count("content"), 1);

    // Two selected shelves and no selected shelf behave alike: without a single owner there is no
    // relationship to show or change.
    for (const QList<int>& selection : {QList<int>{0, 1}, QList<int>{}}) {
        shelves.setSelectionIndexes(selection);
        EXPECT_TRUE(works.content().isEmpty());
        EXPECT_FALSE(works.canAdd());
        EXPECT_FALSE(works.canRemove());
    }

    // Changes of the relationship made elsewhere reach the content.
    shelves.setSelectionIndex(0);
    EXPECT_TRUE(works.canAdd());
    Object* a3 = work("A3", 0, shelfA);
    EXPECT_EQ(arranged(), QStringList({"A1", "A2", "A3"}));
    a3->setToOne("collection", shelfB);
    EXPECT_EQ(arranged(), QStringList({"A1", "A2"}));
    // Inserts into the context that are not in the relationship do not join a bound content.
    work("Loose");
    // Lets the insert be announced before the check, which could otherwise pass merely because
    // nothing had been told yet.
    context->processPendingChanges();
    EXPECT_EQ(arranged(), QStringList({"A1", "A2"}));
}

// An owner whose relationship is empty leaves the content as it was; observers of canAdd (an
// enabled Add button) must still hear of it.
TEST_F(ContentBindingTest, AnnouncesCanAddWhenTheOwnersSelectionComesAndGoes) {
    // A shelf without works keeps the content empty before and after it is selected, so only
    // canAdd and canInsert can show the change.
    Object* empty = collection("C");
    endEvent();
    shelves.setSelectionIndexes({});
    bind();
    ASSERT_FALSE(works.canAdd());
    KeyRecorder recorder(&works);
    int heard = 0;
    QObject receiver;
    kit::controllers::observe(&works, "canAdd", &receiver, [&] { ++heard; });

    shelves.setSelectedObjects({empty});
    EXPECT_TRUE(works.content().isEmpty());
    EXPECT_TRUE(works.canAdd());
    EXPECT_EQ(recorder.count("canAdd"), 1);
    EXPECT_EQ(recorder.count("canInsert"), 1);
    EXPECT_EQ(heard, 1);

    shelves.setSelectionIndexes({});
    EXPECT_FALSE(works.canAdd());
    // The recorder was not cleared, so 2 is one announcement for the owner coming and one for its
    // going.
    EXPECT_EQ(recorder.count("canAdd"), 2);

    // Rebinding to an owner already selected, and unbinding, announce what changed for observers.
    works.unbindContent();
    shelves.setSelectedObjects({empty});
    recorder.clear();
    bind();
    // Unbound, canAdd was already true and the content empty; binding to the selected empty shelf
    // changes neither, so nothing may be announced.
    EXPECT_TRUE(recorder.keys.isEmpty()) << recorder.keys.join(' ').toStdString();
    shelves.setSelectionIndexes({});
    recorder.clear();
    works.unbindContent();
    EXPECT_TRUE(works.canAdd());
    EXPECT_EQ(recorder.count("canAdd"), 1);
}

TEST_F(ContentBindingTest, AddingAndRemovingChangeTheRelationship) {
    bind();
    works.add();
    ASSERT_EQ(works.selectedObjects().size(), 1);
    Object* added = works.selectedObjects().first();
    EXPECT_EQ(added->toOne("collection"), shelfA);
    EXPECT_EQ(works.content().size(), 3);

    works.remove(); // unlinks only
    EXPECT_EQ(added->toOne("collection"), nullptr);
    EXPECT_FALSE(added->isDeleted());
    EXPECT_EQ(arranged(), QStringList({"A1", "A2"}));
    // Closes the undo group here, so that the undo at the end takes back only the second removal.
    endEvent();

    bind(true);
    works.setSelectionIndex(0);
    Object* a1 = works.selectedObjects().first();
    works.remove();
    EXPECT_TRUE(a1->isDeleted());
    EXPECT_EQ(arranged(), QStringList({"A2"}));
    EXPECT_EQ(names(shelfA->toMany("works")), QStringList({"A2"}));
    endEvent();

    // One undo restores both the deleted work and its link to the shelf, and the bound content
    // picks it up again.
    undoManager->undo();
    EXPECT_FALSE(a1->isDeleted());
    EXPECT_EQ(a1->toOne("collection"), shelfA);
    EXPECT_EQ(arranged(), QStringList({"A1", "A2"}));
}

// With A gone the selection of shelves passes to B, and works must follow without being told
// directly.
TEST_F(ContentBindingTest, DeletingTheSourceSelectionMovesTheContentOn) {
    bind();
    context->deleteObject(shelfA);
    context->processPendingChanges();
    EXPECT_EQ(names(shelves.arrangedObjects()), QStringList({"B"}));
    EXPECT_EQ(arranged(), QStringList({"B1"}));
}

TEST_F(ContentBindingTest, UnbindingKeepsTheContentAndFollowsTheContextAgain) {
    bind();
    works.unbindContent();
    EXPECT_FALSE(works.isContentBound());
    EXPECT_EQ(arranged(), QStringList({"A1", "A2"}));
    shelves.setSelectionIndex(1);
    EXPECT_EQ(arranged(), QStringList({"A1", "A2"}));

    work("A0");
    context->processPendingChanges();
    // A0 joins at the end although its title sorts first: an insert from the context is appended,
    // and the order is restored by the fetch below.
    EXPECT_EQ(arranged(), QStringList({"A1", "A2", "A0"}));
    ASSERT_TRUE(works.fetchWithRequest(nullptr, false, nullptr));
    EXPECT_EQ(arranged(), QStringList({"A0", "A1", "A2", "B1"}));

    // Binding again replaces the content; a source that goes leaves nothing to add to.
    {
        ArrayController artists;
        artists.setEntityName("Artist");
        artists.setManagedObjectContext(context.get());
        // Shelf B is still selected, so this binding brings in a work that the next one, to a
        // controller without artists, has to clear.
        works.bindContentSet(&shelves, "selection.works");
        works.bindContentSet(&artists, "selection.works");
        EXPECT_TRUE(works.content().isEmpty());
    }
    // artists was destroyed at the end of the block while works was still bound to it.
    EXPECT_FALSE(works.canAdd());
    // The binding to artists replaced the one to shelves, so selecting a shelf no longer brings
    // anything in.
    shelves.setSelectionIndex(0);
    EXPECT_TRUE(works.content().isEmpty());
}

} // namespace

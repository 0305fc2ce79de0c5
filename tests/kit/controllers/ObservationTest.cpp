/*
 * Checks when observations of a key path call their handler: which changes along the path count,
 * and how often. The tests build records with the fixture's helpers, observe a record or the
 * shared array controller, change something and compare a call counter. That counter is shared by
 * the observations made through count(), so expected numbers are running totals unless a test
 * resets it. Later tests use local counters for handlers that write back, delete their own
 * observation or outlive the source.
 */
#include "StudioFixture.h"

#include "kit/controllers/ArrayController.h"
#include "kit/controllers/Observation.h"

#include <QPointer>

using kit::controllers::ArrayController;
using kit::controllers::Observation;
using kit::controllers::observe;
using kit::data::Object;

namespace {

class ObservationTest : public StudioFixture {
protected:
    // Counts the calls of an observation of `keyPath` on `source`.
    Observation* count(QObject* source, const QString& keyPath) {
        // Several observations made here add to the same counter, so a change seen by two of them
        // would count twice.
        return observe(source, keyPath, &receiver, [this] { ++calls; });
    }
    void showWorks() {
        works.setEntityName("Work");
        works.setManagedObjectContext(context.get());
        // The ascending title order makes indexes predictable: with works A and B, index 0 is A
        // and index 1 is B.
        works.setSortDescriptors({{"title", true}});
    }

    QObject receiver;
    int calls = 0;
    // Destroyed before the fixture's context, which belongs to the base class, so the controller
    // does not outlive the context it was given.
    ArrayController works;
};

TEST_F(ObservationTest, FollowsTheSelectionAndTheSelectedObject) {
    Object* a = work("A");
    Object* b = work("B");
    showWorks();
    count(&works, "selection.version");

    works.setSelectionIndex(1);
    EXPECT_EQ(calls, 1);
    b->setValue("version", 1);
    EXPECT_EQ(calls, 2);
    // A is not selected, so its change must not count. This shows that the wiring follows the
    // selection and not all arranged objects.
    a->setValue("version", 1);
    EXPECT_EQ(calls, 2);
    // Emptying the selection is itself one change of the path. After it B is no longer followed,
    // so the total stays at 3.
    works.setSelectionIndexes({});
    EXPECT_EQ(calls, 3);
    b->setValue("version", 2);
    EXPECT_EQ(calls, 3);

    // A derived key of the selected object, and a to-one step after the selection.
    works.setSelectionIndex(0);
    // Selecting A has also called the first observation, so the count restarts after the
    // selection.
    calls = 0;
    count(&works, "selection.label");
    a->setValue("year", 1999);
    EXPECT_EQ(calls, 1);
    Object* first = artist("First");
    count(&works, "selection.artist.name");
    a->setToOne("artist", first);
    first->setValue("name", "Renamed");
    // The total is 1 for the year that changes the label, 1 for the new artist and 1 for the
    // rename. The version and label observations stay silent during the last two.
    EXPECT_EQ(calls, 3);
}

TEST_F(ObservationTest, RewiresWhenAToOneStepChanges) {
    Object* w = work("W");
    Object* first = artist("First");
    Object* second = artist("Second");
    w->setToOne("artist", first);
    count(w, "artist.name");

    first->setValue("name", "First again");
    EXPECT_EQ(calls, 1);
    // Replacing the artist counts once, and must also drop the old artist and follow the new one:
    // the next rename of First adds nothing, while that of Second adds one.
    w->setToOne("artist", second);
    EXPECT_EQ(calls, 2);
    first->setValue("name", "Forgotten");
    EXPECT_EQ(calls, 2);
    second->setValue("name", "Second again");
    EXPECT_EQ(calls, 3);
    context->deleteObject(second);
    context->processPendingChanges();
    EXPECT_EQ(w->toOne("artist"), nullptr);
    // Deleting the artist clears the link, which has to be announced at least once. The exact
    // number of announcements is left open.
    EXPECT_GE(calls, 4);
}

TEST_F(ObservationTest, FollowsEveryMemberOfACollection) {
    Object* shelf = collection("Shelf");
    Object* a = work("A", 0, shelf);
    showWorks();
    count(&works, "arrangedObjects.price");
    a->setValue("price", 2.0);
    EXPECT_EQ(calls, 1);
    // The new work joins the arranged objects and becomes the selection. The following price
    // change proves that the member added later is followed too.
    works.add();
    EXPECT_EQ(calls, 2);
    works.selectedObjects().first()->setValue("price", 3.0);
    EXPECT_EQ(calls, 3);

    int sums = 0;
    observe(shelf, "works.@sum.price", &receiver, [&] { ++sums; });
    Object* b = work("B", 0, shelf);
    // Joining the shelf may be announced more than once, so only a minimum is required. The
    // counter is then reset to check that a price change gives exactly one call.
    EXPECT_GE(sums, 1);
    sums = 0;
    b->setValue("price", 4.0);
    EXPECT_EQ(sums, 1);
}

TEST_F(ObservationTest, SignalsKeysOfTheControllerItself) {
    count(&works, "canAdd");
    // An entity name without a context does not change canAdd, so nothing is announced. Setting
    // the context and taking it away each flip the key once.
    works.setEntityName("Work");
    EXPECT_EQ(calls, 0);
    works.setManagedObjectContext(context.get());
    EXPECT_EQ(calls, 1);
    works.setManagedObjectContext(nullptr);
    EXPECT_EQ(calls, 2);
}

TEST_F(ObservationTest, AHandlerMayChangeWhatItObserves) {
    // A handler that corrects the value it is told of runs once more, inside itself, and stops.
    Object* w = work("W", 1990);
    int clampCalls = 0;
    observe(w, "year", &receiver, [&] {
        ++clampCalls;
        if (w->value("year").toLongLong() > 2000) w->setValue("year", 2000);
    });
    // The first call finds 2500 and writes 2000, which causes the second call. That one finds
    // 2000, not above the limit, and writes nothing, so the total is 2.
    w->setValue("year", 2500);
    EXPECT_EQ(w->value("year").toLongLong(), 2000);
    EXPECT_EQ(clampCalls, 2);

    // One that writes back the value it found, which the object announces again, is not called again.
    int echoCalls = 0;
    observe(w, "version", &receiver, [&] {
        ++echoCalls;
        w->setValue("version", w->value("version"));
    });
    w->setValue("version", 7);
    EXPECT_EQ(echoCalls, 1);

    // Each pass brings one more member up to date, as a recalculation over arranged lines does.
    for (const char* title : {"A", "B", "C"})
        work(title)->setValue("price", 1.0);
    showWorks();
    // W has no price and is filtered out, which leaves three arranged lines, A, B and C, all at
    // 1.0.
    works.setFilterPredicate(kit::data::Predicate::parse("price != nil"));
    int passes = 0;
    observe(&works, "arrangedObjects.price", &receiver, [&] {
        ++passes;
        for (Object* line : works.arrangedObjects()) {
            if (line->value("price").toDouble() != 5.0) {
                line->setValue("price", 5.0);
            }
        }
    });
    works.arrangedObjects().first()->setValue("price", 2.0);
    for (Object* line : works.arrangedObjects())
        EXPECT_EQ(line->value("price").toDouble(), 5.0);
    // One pass for the trigger plus one for each of the three corrections makes 4, so the limit of
    // 5 catches a handler that keeps being called.
    EXPECT_LE(passes, 5);

    // Rearranging announces the arranged objects again, unchanged: the handler is not called again.
    int rearranges = 0;
    observe(&works, "arrangedObjects", &receiver, [&] {
        ++rearranges;
        works.rearrangeObjects();
    });
    works.rearrangeObjects();
    EXPECT_EQ(rearranges, 1);
}

TEST_F(ObservationTest, AHandlerMayEndItsObservationOrItsReceiver) {
    Object* w = work("W");
    // Declared before the call to observe so that the lambda can capture it by reference and find
    // the finished observation when it runs.
    QPointer<Observation> observation;
    observation = observe(w, "title", &receiver, [&] {
        ++calls;
        // This destroys the observation while its handler is running, so the lambda must touch
        // nothing it captured after this point. The QPointer turns null by itself.
        delete observation;
    });
    w->setValue("title", "X");
    w->setValue("title", "Y");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(observation.isNull());

    auto* owner = new QObject;
    int ownerCalls = 0;
    observe(w, "title", owner, [&] {
        ++ownerCalls;
        // Ending the receiver must end the observation as well, even from inside the handler: the
        // second title change finds nobody to call.
        delete owner;
    });
    w->setValue("title", "Z");
    w->setValue("title", "Z2");
    EXPECT_EQ(ownerCalls, 1);
}

TEST_F(ObservationTest, EndsWithItsSource) {
    auto* controller = new ArrayController;
    QPointer<Observation> observation = count(controller, "selection.title");
    delete controller;
    // The observation outlives the controller it watched and reports a null source. The
    // controller's destruction does not count as a change of the selected title.
    ASSERT_FALSE(observation.isNull());
    EXPECT_EQ(observation->source(), nullptr);
    EXPECT_EQ(calls, 0);
}

} // namespace

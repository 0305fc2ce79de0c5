/*
 * Exercises the undo manager through a small integer holder whose setter registers its own
 * inverse, so a step run by undo registers the opposite step and makes redo possible. The tests
 * judge the manager by the value left behind, the names of the groups and whether undo or redo
 * remains. Apart from the test that uses runEvent, no event loop runs, so closeEventGroup stands
 * for the end of an event and separates changes that would otherwise share one group.
 */
#include "kit/undo/UndoManager.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using kit::undo::UndoManager;

namespace {

// A value whose setter registers its inverse, as a record's attribute does.
class Value : public QObject {
public:
    explicit Value(UndoManager& undo)
        : undo_(undo) {}

    int get() const { return value_; }
    void set(int value) {
        // The old value is read before the assignment and captured by copy. The step calls set
        // again, so undoing 2 back to 1 registers a step that sets 2, which is what redo runs.
        const int old = value_;
        value_ = value;
        undo_.registerUndo(this, [this, old] { set(old); });
    }

private:
    UndoManager& undo_;
    int value_ = 0;
};

// Runs `work` as one event of the real event loop, and lets the loop go idle after it.
void runEvent(const std::function<void()>& work) {
    // exec returns only after quit, so the lambdas may hold `loop` and `work` by reference. The
    // quit comes 20 ms after the work, not at once, which gives the loop turns in which an open
    // group can be closed.
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        work();
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
    });
    loop.exec();
}

TEST(UndoManager, UndoAndRedoRoundTrip) {
    UndoManager undo;
    Value value(undo);
    for (int v : {1, 2, 3}) {
        value.set(v);
        undo.closeEventGroup();
    }
    undo.undo();
    EXPECT_EQ(value.get(), 2);
    undo.undo();
    EXPECT_EQ(value.get(), 1);
    undo.redo();
    EXPECT_EQ(value.get(), 2);
    undo.undo();
    undo.undo();
    EXPECT_EQ(value.get(), 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(undo.canRedo());
    undo.redo();
    undo.redo();
    undo.redo();
    EXPECT_EQ(value.get(), 3);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_FALSE(undo.isRedoing());
}

TEST(UndoManager, ActionNamesFollowTheGroupToBothStacks) {
    UndoManager undo;
    Value value(undo);
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo");
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo");

    value.set(1);
    undo.setActionName("Change Value");
    undo.closeEventGroup();
    value.set(2);
    undo.closeEventGroup();
    undo.setActionName("Second Change"); // no group open: names the last one closed
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Second Change");

    undo.undo();
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Change Value");
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Second Change");
    undo.undo();
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo");
    EXPECT_EQ(undo.redoActionName(), "Change Value");
    undo.redo();
    EXPECT_EQ(undo.undoActionName(), "Change Value");
    EXPECT_EQ(undo.redoActionName(), "Second Change");
}

TEST(UndoManager, NamingDuringUndoNamesTheRedoGroup) {
    UndoManager undo;
    Value value(undo);
    value.set(1);
    // This step registers no inverse. The redo group has content because the step of `value`
    // registers one in the same undo, and the name given meanwhile replaces "Original", which
    // would otherwise carry over.
    undo.registerUndo(nullptr, [&] { undo.setActionName("Renamed"); });
    undo.setActionName("Original");
    undo.closeEventGroup();
    undo.undo();
    EXPECT_EQ(undo.redoActionName(), "Renamed");
}

TEST(UndoManager, NamingWithNoGroupOpenRegistersPendingChangesFirst) {
    // A store that registers its changes only at the checkpoint, as the object context does.
    UndoManager undo;
    Value value(undo);
    value.set(1);
    undo.setActionName("First");
    undo.closeEventGroup();

    int pending = 0;
    QObject::connect(&undo, &UndoManager::checkpoint, [&] {
        if (pending != 0) {
            value.set(pending);
            pending = 0;
        }
    });
    pending = 2;
    // The checkpoint has to come before the manager picks the group to name. Otherwise no group
    // would be open yet and the name would land on the closed "First".
    undo.setActionName("Add Artwork");
    undo.closeEventGroup();
    EXPECT_EQ(undo.undoActionName(), "Add Artwork");
    undo.undo();
    EXPECT_EQ(value.get(), 1);
    EXPECT_EQ(undo.undoActionName(), "First");

    pending = 5; // still pending when the user asks for undo: undone first
    // The pending 5 becomes a group of its own and is undone in the same call: 1 to 5 and back to
    // 1. "First" therefore stays on the undo stack, and the redo leads to 5.
    undo.undo();
    EXPECT_EQ(value.get(), 1);
    EXPECT_EQ(undo.undoActionName(), "First");
    EXPECT_EQ(undo.redoActionName(), ""); // the new change took the place of "Add Artwork"
    undo.redo();
    EXPECT_EQ(value.get(), 5);
}

TEST(UndoManager, OneEventOfTheLoopIsOneGroup) {
    UndoManager undo;
    Value value(undo);
    runEvent([&] {
        // The steps capture 0, 1 and 2 in that order. Undo must run them last to first, setting 2,
        // 1 and then 0; the other order would leave 2.
        value.set(1);
        value.set(2);
        value.set(3);
        EXPECT_EQ(undo.groupingLevel(), 1);
    });
    EXPECT_EQ(undo.groupingLevel(), 0);
    runEvent([&] { value.set(4); });
    undo.undo();
    EXPECT_EQ(value.get(), 3);
    undo.undo();
    EXPECT_EQ(value.get(), 0);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(value.get(), 3);
}

TEST(UndoManager, ClosingTheEventGroupByHandEndsOneEvent) {
    UndoManager undo;
    Value value(undo);
    value.set(1);
    value.set(2);
    EXPECT_TRUE(undo.canUndo());
    undo.closeEventGroup();
    value.set(3);
    undo.undo(); // closes the open group first
    EXPECT_EQ(value.get(), 2);
    undo.undo();
    EXPECT_EQ(value.get(), 0);
}

TEST(UndoManager, ExplicitGroupsNest) {
    UndoManager undo;
    undo.setGroupsByEvent(false);
    Value value(undo);
    undo.beginUndoGrouping();
    value.set(1);
    undo.beginUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 2);
    value.set(2);
    // Closing the inner group leaves level 1, so the 3 set next still belongs to the outer group,
    // and one undo of that group goes from 3 to 0.
    undo.endUndoGrouping();
    value.set(3);
    undo.undo(); // refused inside an open group
    EXPECT_EQ(value.get(), 3);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 0);
    value.set(4); // outside any group and not grouping by event: a group of its own
    undo.undo();
    EXPECT_EQ(value.get(), 3);
    undo.undo();
    EXPECT_EQ(value.get(), 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManager, ExplicitGroupsInsideAnEventJoinTheEventGroup) {
    UndoManager undo;
    Value value(undo);
    undo.beginUndoGrouping();
    value.set(1);
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    value.set(2);
    undo.endUndoGrouping();
    undo.closeEventGroup();
    undo.undo();
    EXPECT_EQ(value.get(), 0);
}

TEST(UndoManager, EmptyGroupsAreDiscarded) {
    UndoManager undo;
    Value value(undo);
    value.set(1);
    undo.setActionName("Kept");
    undo.closeEventGroup();
    undo.beginUndoGrouping();
    undo.setActionName("Nothing");
    undo.endUndoGrouping();
    undo.closeEventGroup();
    EXPECT_EQ(undo.undoActionName(), "Kept");
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManager, StepsOfAGoneTargetAreSkipped) {
    UndoManager undo;
    Value kept(undo);
    auto gone = std::make_unique<QObject>();
    bool goneRan = false;
    bool targetlessRan = false;
    kept.set(1);
    undo.registerUndo(gone.get(), [&] { goneRan = true; });
    undo.registerUndo(nullptr, [&] { targetlessRan = true; });
    undo.closeEventGroup();
    // Destroyed after registration and before the undo, so the manager has to notice that the
    // target is gone. A null target means the step never had one, and it still runs.
    gone.reset();
    undo.undo();
    EXPECT_EQ(kept.get(), 0);
    EXPECT_FALSE(goneRan);
    EXPECT_TRUE(targetlessRan);
    undo.redo();
    EXPECT_EQ(kept.get(), 1);
}

TEST(UndoManager, LevelsDropTheOldestGroups) {
    UndoManager undo;
    undo.setLevelsOfUndo(20);
    Value value(undo);
    for (int v = 1; v <= 21; ++v) {
        value.set(v);
        undo.closeEventGroup();
    }
    int undone = 0;
    while (undo.canUndo()) {
        undo.undo();
        ++undone;
    }
    EXPECT_EQ(undone, 20);
    EXPECT_EQ(value.get(), 1); // the first change is no longer undoable
}

TEST(UndoManager, DisabledRegistrationNests) {
    UndoManager undo;
    Value value(undo);
    // Disabling is counted: two calls need two enables. The 5 set meanwhile is stored without a
    // step, so the later undo of 6 returns to 5, the value captured then.
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
    value.set(5);
    undo.closeEventGroup();
    EXPECT_FALSE(undo.canUndo());
    undo.enableUndoRegistration();
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    value.set(6);
    undo.undo();
    EXPECT_EQ(value.get(), 5);
}

TEST(UndoManager, ANewChangeClearsRedo) {
    UndoManager undo;
    Value value(undo);
    value.set(1);
    undo.closeEventGroup();
    undo.undo();
    EXPECT_TRUE(undo.canRedo());
    value.set(2);
    EXPECT_FALSE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(value.get(), 2);
}

TEST(UndoManager, RemovingActions) {
    UndoManager undo;
    Value a(undo);
    Value b(undo);
    a.set(1);
    b.set(1);
    undo.closeEventGroup();
    a.set(2);
    undo.closeEventGroup();
    undo.undo();
    // The undo stack still holds the first group with a step of each value. Losing a's step leaves
    // only b's, so the next undo sets b to 0 and a stays at 1.
    undo.removeAllActionsWithTarget(&a);
    EXPECT_FALSE(undo.canRedo()); // its redo group held only a's step
    undo.undo();
    EXPECT_EQ(a.get(), 1);
    EXPECT_EQ(b.get(), 0);

    a.set(3);
    b.set(3);
    undo.closeEventGroup();
    undo.undo();
    a.set(4);
    // The group of a.set(4) is still open here and must go as well; otherwise the undo below would
    // put a back to 1.
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(a.get(), 4);
}

TEST(UndoManager, AThrowingStepDoesNotStopTheUndo) {
    UndoManager undo;
    Value value(undo);
    value.set(1);
    // Registered after the step of `value`, so it runs first in the undo. The manager has to catch
    // the exception, close the group left open and go on to the step that restores 0.
    undo.registerUndo(nullptr, [&] {
        undo.beginUndoGrouping(); // left open by the failure
        throw std::runtime_error("broken step");
    });
    undo.closeEventGroup();
    undo.undo();
    EXPECT_EQ(value.get(), 0);
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.redo();
    EXPECT_EQ(value.get(), 1);
}

TEST(UndoManager, ReportsEveryVisibleChange) {
    UndoManager undo;
    Value value(undo);
    QSignalSpy changed(&undo, &UndoManager::changed);
    const auto changedBy = [&](const std::function<void()>& action) {
        // Signals from earlier actions are cleared first. At least one new signal is asked for,
        // not an exact count.
        changed.clear();
        action();
        return !changed.isEmpty();
    };
    EXPECT_TRUE(changedBy([&] { value.set(1); }));
    EXPECT_TRUE(changedBy([&] { undo.closeEventGroup(); }));
    EXPECT_TRUE(changedBy([&] { undo.setActionName("Set"); }));
    EXPECT_TRUE(changedBy([&] { undo.undo(); }));
    EXPECT_TRUE(changedBy([&] { undo.redo(); }));
    EXPECT_TRUE(changedBy([&] { undo.removeAllActions(); }));
}

} // namespace

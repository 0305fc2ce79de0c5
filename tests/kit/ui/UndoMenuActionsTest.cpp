/*
 * Checks that the Undo and Redo menu items take their titles and enabled states from whichever
 * undo manager is current. The fixture passes a function returning `current`, so a test replaces
 * the manager by changing that pointer. Changes in the followed manager show at once, while a
 * replacement is noticed when the menu is about to open or when the event loop is about to wait.
 */
#include "kit/ui/UndoMenuActions.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class UndoMenuActionsTest : public ::testing::Test {
protected:
    UndoMenuActionsTest() {
        undoAction = menu.addAction("Undo");
        redoAction = menu.addAction("Redo");
        actions = std::make_unique<kit::ui::UndoMenuActions>(&menu, undoAction, redoAction,
                                                             [this] { return current; });
    }

    // One user action on `manager`: a change named `name` that undo takes back and redo makes again.
    void change(kit::undo::UndoManager& manager, const QString& name) {
        registerToggle(manager);
        manager.setActionName(name);
        // Closing the group completes the action, so the name has to be set before it.
        manager.closeEventGroup();
    }

    void registerToggle(kit::undo::UndoManager& manager) {
        // The block registers itself again when it runs. During an undo that registration becomes
        // the redo, and the other way round, so the action can be toggled without end.
        manager.registerUndo(&target, [this, &manager] {
            ++toggled;
            registerToggle(manager);
        });
    }

    // Emits the signal alone, so no menu has to appear on screen.
    void openMenu() { emit menu.aboutToShow(); }

    QObject target;
    int toggled = 0;
    kit::undo::UndoManager first;
    kit::undo::UndoManager* current = &first;
    QMenu menu;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    // Declared last and so destroyed first, while the menu and the manager it was given still
    // exist.
    std::unique_ptr<kit::ui::UndoMenuActions> actions;
};

TEST_F(UndoMenuActionsTest, TitlesAndStatesFollowTheManager) {
    EXPECT_EQ(undoAction->text(), "Undo");
    EXPECT_FALSE(undoAction->isEnabled());
    EXPECT_EQ(redoAction->text(), "Redo");
    EXPECT_FALSE(redoAction->isEnabled());

    change(first, "Add Artwork");
    EXPECT_EQ(undoAction->text(), "Undo Add Artwork");
    EXPECT_TRUE(undoAction->isEnabled());

    undoAction->trigger();
    EXPECT_EQ(toggled, 1);
    EXPECT_EQ(undoAction->text(), "Undo");
    EXPECT_FALSE(undoAction->isEnabled());
    EXPECT_EQ(redoAction->text(), "Redo Add Artwork");
    EXPECT_TRUE(redoAction->isEnabled());
}

TEST_F(UndoMenuActionsTest, FollowAReplacedManager) {
    change(first, "Add Artwork");
    kit::undo::UndoManager second;
    current = &second;

    openMenu();
    EXPECT_EQ(undoAction->text(), "Undo");
    EXPECT_FALSE(undoAction->isEnabled());

    change(first, "Delete Contact");
    EXPECT_EQ(undoAction->text(), "Undo") << "the replaced manager no longer moves the menu";
    change(second, "Rename");
    EXPECT_EQ(undoAction->text(), "Undo Rename");

    // The trigger must reach the second manager: its one action is used up, while the first keeps
    // its own.
    undoAction->trigger();
    EXPECT_EQ(toggled, 1);
    EXPECT_TRUE(first.canUndo());
    EXPECT_FALSE(second.canUndo());

    current = nullptr;
    openMenu();
    EXPECT_EQ(redoAction->text(), "Redo");
    EXPECT_FALSE(redoAction->isEnabled());
}

// Shortcuts reach the actions without the menu ever opening.
TEST_F(UndoMenuActionsTest, NoticeAReplacementBeforeTheLoopWaits) {
    kit::undo::UndoManager second;
    // The change is made before this manager becomes current, so no later signal from it can
    // refresh the titles. The update has to come from the event loop.
    change(second, "Import Photo");
    current = &second;

    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(undoAction->text(), "Undo Import Photo");
    EXPECT_TRUE(undoAction->isEnabled());
}

} // namespace

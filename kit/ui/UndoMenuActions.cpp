/*
 * Mirrors the state of whichever undo manager the provider returns onto two menu actions, and
 * passes their triggers on to it. A refresh comes when the menu opens, when the followed manager
 * reports a change, after an undo or redo, and when the event loop is about to wait and finds
 * another manager.
 */
#include "kit/ui/UndoMenuActions.h"

#include "kit/undo/UndoManager.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMenu>

namespace kit::ui {

UndoMenuActions::UndoMenuActions(QMenu* editMenu, QAction* undoAction, QAction* redoAction,
                                 ManagerProvider provider, QObject* parent)
    : QObject(parent)
    , undoAction_(undoAction)
    , redoAction_(redoAction)
    , provider_(std::move(provider)) {
    if (editMenu) connect(editMenu, &QMenu::aboutToShow, this, &UndoMenuActions::update);
    if (undoAction) connect(undoAction, &QAction::triggered, this, &UndoMenuActions::undo);
    if (redoAction) connect(redoAction, &QAction::triggered, this, &UndoMenuActions::redo);
    // A replaced manager says nothing; looking before the loop waits keeps the shortcuts right too.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &UndoMenuActions::followReplacedManager);
    // Sets the first titles and also connects to the first manager.
    update();
}

void UndoMenuActions::update() {
    kit::undo::UndoManager* manager = currentManager();
    if (undoAction_) {
        undoAction_->setText(manager ? manager->undoMenuItemTitle() : QStringLiteral("Undo"));
        undoAction_->setEnabled(manager && manager->canUndo());
    }
    if (redoAction_) {
        redoAction_->setText(manager ? manager->redoMenuItemTitle() : QStringLiteral("Redo"));
        redoAction_->setEnabled(manager && manager->canRedo());
    }
}

// The one place where the followed manager changes: the old connection is dropped before the new
// one is made, so a single manager drives update. followed_ turns null when its manager is
// destroyed, so a new one at the same address is still noticed.
kit::undo::UndoManager* UndoMenuActions::currentManager() {
    kit::undo::UndoManager* manager = provider_ ? provider_() : nullptr;
    if (manager != followed_) {
        disconnect(followedChanged_);
        followed_ = manager;
        if (manager)
            followedChanged_ =
                connect(manager, &kit::undo::UndoManager::changed, this, &UndoMenuActions::update);
    }
    return manager;
}

void UndoMenuActions::followReplacedManager() {
    // Runs before every wait of the loop, so it only compares pointers unless the manager differs.
    if ((provider_ ? provider_() : nullptr) != followed_) update();
}

void UndoMenuActions::undo() {
    kit::undo::UndoManager* manager = currentManager();
    // Checked again here, since the manager may have changed after the action was last enabled.
    if (manager && manager->canUndo()) manager->undo();
    update();
}

void UndoMenuActions::redo() {
    kit::undo::UndoManager* manager = currentManager();
    if (manager && manager->canRedo()) manager->redo();
    update();
}

} // namespace kit::ui

#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;

namespace kit::undo {
class UndoManager;
}

namespace kit::ui {

// Keeps an Edit menu's Undo and Redo actions in step with the current undo manager: titles "Undo" or
// "Undo <action>", "Redo" or "Redo <action>", enabled when there is something to undo or redo.
// The manager is asked of the provider afresh each time, since it can be replaced during the run.
class UndoMenuActions : public QObject {
    Q_OBJECT
public:
    using ManagerProvider = std::function<kit::undo::UndoManager*()>;

    // `editMenu` may be null; the actions stay their owner's.
    UndoMenuActions(QMenu* editMenu, QAction* undoAction, QAction* redoAction, ManagerProvider provider,
                    QObject* parent = nullptr);

    // Brings titles and enabled states up to date with the current manager.
    void update();

private:
    kit::undo::UndoManager* currentManager();
    void followReplacedManager();
    void undo();
    void redo();

    QPointer<QAction> undoAction_;
    QPointer<QAction> redoAction_;
    ManagerProvider provider_;
    QPointer<kit::undo::UndoManager> followed_;
    QMetaObject::Connection followedChanged_;
};

} // namespace kit::ui

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kit::undo {

// Undo with the semantics desktop users know from the platform's undo manager:
// - a step is a function with a weakly held target: when the target is gone the step is skipped;
// - a step registered while undoing becomes the redo step, one registered while redoing an undo step;
//   registering outside undo/redo clears the redo stack;
// - steps are grouped: with groupsByEvent (the default) a group opens at the first registration
//   and closes when the event loop is about to wait for events, so everything one user action does is
//   undone at once; explicit begin/endUndoGrouping nest inside it;
// - a group carries an action name ("Add Artwork"), which the Edit menu shows as "Undo Add Artwork".
class UndoManager : public QObject {
    Q_OBJECT
public:
    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    // Registers `step` to run on undo (or on redo, when registered while undoing). A null target means
    // the step has none and always runs; otherwise the step is skipped once the target is gone.
    void registerUndo(QObject* target, std::function<void()> step);

    // Names the open group (or, when none is open, the group on top of the undo stack). With no group
    // open it first emits checkpoint(), so changes still pending register now and take the name.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;
    // "Undo" or "Undo " + name; "Redo" or "Redo " + name.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    bool canUndo() const;
    bool canRedo() const;
    // Emits checkpoint() and closes an open event group first, then runs the top group's steps in reverse
    // order inside a new group, which goes onto the other stack under the same action name. Refused
    // (with a warning) while an explicit group is open or during another undo or redo.
    void undo();
    void redo();
    bool isUndoing() const;
    bool isRedoing() const;

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const;
    bool groupsByEvent() const;
    // Without grouping by event, a step registered outside an explicit group is a group of its own.
    void setGroupsByEvent(bool on);
    // What the event loop does before it blocks: emits checkpoint(), then closes the event group.
    // Tests call it to end "one event".
    void closeEventGroup();

    // 0 means unlimited; older groups beyond the limit are dropped.
    void setLevelsOfUndo(int levels);
    int levelsOfUndo() const;

    // Empties both stacks and the open group; registration stays as enabled or disabled as it was.
    void removeAllActions();
    void removeAllActionsWithTarget(QObject* target);

    // Nested: registration is enabled again after as many enables as disables.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const;

signals:
    // Before a group closes, before undo and redo: the moment pending changes must be registered.
    void checkpoint();
    // After anything that changes canUndo/canRedo or the action names.
    void changed();

private:
    struct Group;
    struct Step {
        QPointer<QObject> target;
        bool targetless = false;
        std::function<void()> run;
    };
    using Stack = std::vector<std::unique_ptr<Group>>;
    enum class Mode { Normal, Undoing, Redoing };

    void openGroup();
    void closeGroup();
    void push(Stack& stack, std::unique_ptr<Group> group);
    void trim(Stack& stack);
    void replay(Mode mode);
    void runStep(const Step& step);
    // The open group that undo() would close and undo first, if any.
    const Group* pendingGroup() const;

    Stack undoStack_;
    Stack redoStack_;
    std::unique_ptr<Group> open_; // the group being filled; while undoing or redoing, the one built
    int explicitLevel_ = 0;
    bool eventGroupOpen_ = false;
    bool groupsByEvent_ = true;
    int levels_ = 0;
    int disabled_ = 0;
    Mode mode_ = Mode::Normal;
    QMetaObject::Connection aboutToBlock_;
};

} // namespace kit::undo

/*
 * Collects undo steps into groups and replays whole groups. registerUndo appends to open_, and
 * closeGroup moves that group onto the undo stack once neither the event nor an explicit level
 * holds it open. Undo and redo share replay: it takes the top group off one stack, sets mode_ so
 * that what the running steps register lands in a new open_, and pushes the result onto the other
 * stack. Listeners of checkpoint() may register steps, so closeEventGroup and endUndoGrouping emit
 * it while the group can still take them.
 */
#include "kit/undo/UndoManager.h"

#include <QAbstractEventDispatcher>
#include <QtDebug>

#include <algorithm>
#include <exception>

namespace kit::undo {

struct UndoManager::Group {
    std::vector<Step> steps;
    QString actionName;
};

UndoManager::UndoManager(QObject* parent)
    : QObject(parent) {}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(QObject* target, std::function<void()> step) {
    if (!step || disabled_ > 0) return;
    bool visible = false;
    if (mode_ == Mode::Normal && !redoStack_.empty()) {
        redoStack_.clear();
        visible = true;
    }
    if (!open_) openGroup();
    // Only a group's first step can turn canUndo() true, so with an event group open the first
    // registration emits changed() and the second does not, unless it cleared the redo stack.
    visible = visible || (mode_ == Mode::Normal && open_->steps.empty());
    // A QPointer reads null both for a step without a target and for one whose target was
    // destroyed; the flag keeps the two apart for runStep.
    open_->steps.push_back(Step{target, target == nullptr, std::move(step)});
    if (mode_ == Mode::Normal && !eventGroupOpen_ && explicitLevel_ == 0)
        closeGroup(); // not grouping by event: the step is a group of its own
    else if (visible)
        emit changed();
}

void UndoManager::setActionName(const QString& name) {
    if (!open_ && mode_ == Mode::Normal) emit checkpoint();
    Group* group = open_ ? open_.get() : (undoStack_.empty() ? nullptr : undoStack_.back().get());
    if (!group || group->actionName == name) return;
    group->actionName = name;
    emit changed();
}

QString UndoManager::undoActionName() const {
    if (const Group* pending = pendingGroup()) return pending->actionName;
    return undoStack_.empty() ? QString() : undoStack_.back()->actionName;
}

QString UndoManager::redoActionName() const {
    return redoStack_.empty() ? QString() : redoStack_.back()->actionName;
}

QString UndoManager::undoMenuItemTitle() const {
    const QString name = undoActionName();
    return name.isEmpty() ? tr("Undo") : tr("Undo %1").arg(name);
}

QString UndoManager::redoMenuItemTitle() const {
    const QString name = redoActionName();
    return name.isEmpty() ? tr("Redo") : tr("Redo %1").arg(name);
}

bool UndoManager::canUndo() const {
    return pendingGroup() || !undoStack_.empty();
}

bool UndoManager::canRedo() const {
    return !redoStack_.empty();
}

void UndoManager::undo() {
    replay(Mode::Undoing);
}

void UndoManager::redo() {
    replay(Mode::Redoing);
}

bool UndoManager::isUndoing() const {
    return mode_ == Mode::Undoing;
}

bool UndoManager::isRedoing() const {
    return mode_ == Mode::Redoing;
}

void UndoManager::beginUndoGrouping() {
    // Opened before the level rises: at level 0 openGroup can still make this an event group,
    // which then stays open after the matching end until the event loop blocks.
    if (!open_) openGroup();
    ++explicitLevel_;
}

void UndoManager::endUndoGrouping() {
    if (explicitLevel_ == 0) {
        qWarning("endUndoGrouping without a matching beginUndoGrouping is ignored");
        return;
    }
    // Emitted before the level drops, so late registrations still join this group. At level 0 with
    // no event group, the first would close it and the next would form a group of its own.
    emit checkpoint();
    --explicitLevel_;
    if (explicitLevel_ == 0 && !eventGroupOpen_ && mode_ == Mode::Normal) closeGroup();
}

int UndoManager::groupingLevel() const {
    const bool outerGroup = eventGroupOpen_ || mode_ != Mode::Normal;
    return explicitLevel_ + (outerGroup ? 1 : 0);
}

bool UndoManager::groupsByEvent() const {
    return groupsByEvent_;
}

void UndoManager::setGroupsByEvent(bool on) {
    groupsByEvent_ = on;
}

void UndoManager::closeEventGroup() {
    emit checkpoint();
    // Returning here keeps the connection, so a group held open by an explicit level is tried
    // again the next time the dispatcher is about to block.
    if (!eventGroupOpen_ || explicitLevel_ > 0 || mode_ != Mode::Normal) return;
    disconnect(aboutToBlock_);
    eventGroupOpen_ = false;
    closeGroup();
}

void UndoManager::setLevelsOfUndo(int levels) {
    levels_ = std::max(levels, 0);
    trim(undoStack_);
    trim(redoStack_);
    emit changed();
}

int UndoManager::levelsOfUndo() const {
    return levels_;
}

void UndoManager::removeAllActions() {
    undoStack_.clear();
    redoStack_.clear();
    // Only the steps go. The group itself stays, as the event flag, an explicit level or a running
    // replay may still be filling it.
    if (open_) open_->steps.clear();
    emit changed();
}

void UndoManager::removeAllActionsWithTarget(QObject* target) {
    if (!target) return;
    const auto forget = [target](Group& group) {
        std::erase_if(group.steps, [target](const Step& step) { return step.target == target; });
        return group.steps.empty();
    };
    for (Stack* stack : {&undoStack_, &redoStack_})
        std::erase_if(*stack, [&](const std::unique_ptr<Group>& group) { return forget(*group); });
    if (open_) forget(*open_);
    emit changed();
}

void UndoManager::disableUndoRegistration() {
    ++disabled_;
}

void UndoManager::enableUndoRegistration() {
    if (disabled_ == 0) {
        qWarning("enableUndoRegistration without a matching disableUndoRegistration is ignored");
        return;
    }
    --disabled_;
}

bool UndoManager::isUndoRegistrationEnabled() const {
    return disabled_ == 0;
}

void UndoManager::openGroup() {
    open_ = std::make_unique<Group>();
    if (mode_ != Mode::Normal || explicitLevel_ > 0 || !groupsByEvent_) return;
    eventGroupOpen_ = true;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        aboutToBlock_ =
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &UndoManager::closeEventGroup);
}

void UndoManager::closeGroup() {
    std::unique_ptr<Group> group = std::move(open_);
    if (!group || group->steps.empty()) return;
    push(undoStack_, std::move(group));
    emit changed();
}

void UndoManager::push(Stack& stack, std::unique_ptr<Group> group) {
    stack.push_back(std::move(group));
    trim(stack);
}

void UndoManager::trim(Stack& stack) {
    // The oldest groups are at the front: with a limit of 3 and 5 groups, the first 2 are erased.
    if (levels_ > 0 && stack.size() > std::size_t(levels_)) stack.erase(stack.begin(), stack.end() - levels_);
}

void UndoManager::replay(Mode mode) {
    if (mode_ != Mode::Normal) {
        qWarning("Undo or redo while undoing or redoing is ignored");
        return;
    }
    if (explicitLevel_ > 0) {
        qWarning("Undo or redo inside an open undo group is ignored");
        return;
    }
    // Comes before the look at the stacks, because its checkpoint may register steps: an undo then
    // starts with those, and a redo finds its stack cleared and does nothing.
    closeEventGroup();
    Stack& source = mode == Mode::Undoing ? undoStack_ : redoStack_;
    if (source.empty()) return;
    // Held here while its steps run, so a step that empties or changes the stacks cannot destroy
    // the group being replayed.
    const std::unique_ptr<Group> group = std::move(source.back());
    source.pop_back();

    mode_ = mode;
    open_ = std::make_unique<Group>();
    open_->actionName = group->actionName;
    std::for_each(group->steps.rbegin(), group->steps.rend(), [this](const Step& step) { runStep(step); });
    emit checkpoint();  // what the steps changed registers its inverse in the group being built
    explicitLevel_ = 0; // it was 0 before (checked above); an unbalanced step does not outlive the replay
    std::unique_ptr<Group> built = std::move(open_);
    mode_ = Mode::Normal;

    if (!built->steps.empty()) push(mode == Mode::Undoing ? redoStack_ : undoStack_, std::move(built));
    emit changed();
}

void UndoManager::runStep(const Step& step) {
    if (!step.targetless && !step.target) return;
    // An exception ends this step alone. If it left replay, mode_ would stay at undoing or redoing
    // and later undos would be refused.
    try {
        step.run();
    } catch (const std::exception& e) {
        qWarning("An undo step failed: %s", e.what());
    } catch (...) {
        qWarning("An undo step failed");
    }
}

const UndoManager::Group* UndoManager::pendingGroup() const {
    // Leaves out the states in which undo() refuses to run, an explicit level or a replay, and an
    // empty group, which closeGroup would drop.
    const bool pending =
        mode_ == Mode::Normal && eventGroupOpen_ && explicitLevel_ == 0 && open_ && !open_->steps.empty();
    return pending ? open_.get() : nullptr;
}

} // namespace kit::undo

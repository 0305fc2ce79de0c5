/*
 * Keeps the node tree and reports its changes. Parents hold children by shared pointer and
 * children point back with a plain pointer, so linking and unlinking must update both sides. A
 * node finds its scene by climbing to the root, which is why announcements depend on the parent
 * link being in place at that moment.
 */
#include "kit/scene/Node.h"

#include "kit/scene/Scene.h"

#include <QtMath>

namespace kit::scene {

NodePtr Node::make(const QString& name) {
    return NodePtr(new Node(name));
}

Node::Node(const QString& name)
    : name_(name) {}

// Children held elsewhere outlive this node, so their back pointers are cleared.
Node::~Node() {
    for (const NodePtr& child : std::as_const(children_))
        child->parent_ = nullptr;
}

void Node::announceChange(bool moved) {
    if (Scene* escena = scene()) {
        if (moved)
            emit escena->nodeMoved(this);
        else
            emit escena->nodeChanged(this);
    }
}

// An equal position announces nothing, which spares listeners needless work.
void Node::setPosition(const QVector3D& position) {
    if (position == position_) return;
    position_ = position;
    announceChange(true);
}

void Node::setEulerAngles(const QVector3D& angles) {
    if (angles == eulerAngles_) return;
    eulerAngles_ = angles;
    announceChange(true);
}

// Announces even for equal contents. A shared material altered in place announces nothing by
// itself.
void Node::setGeometry(std::optional<Geometry> geometry) {
    geometry_ = std::move(geometry);
    announceChange(false);
}

void Node::setCamera(std::optional<Camera> camera) {
    camera_ = camera;
    announceChange(false);
}

void Node::setLight(std::optional<Light> light) {
    light_ = light;
    announceChange(false);
}

void Node::setLookAt(std::optional<LookAtConstraint> constraint) {
    lookAt_ = std::move(constraint);
    announceChange(true);
}

void Node::addChildNode(const NodePtr& child) {
    if (!child || child.get() == this) return;
    const NodePtr held = child; // leaving the old parent must not end it
    held->removeFromParentNode();
    held->parent_ = this;
    children_.append(held);
    // Sent after linking, so listeners can already ask the node for its parent.
    if (Scene* escena = scene()) emit escena->nodeAdded(held.get());
}

void Node::removeFromParentNode() {
    if (!parent_) return;
    // Sent before unlinking: scene() needs the parent link, and listeners still see the node in
    // place.
    if (Scene* escena = scene()) emit escena->nodeRemoving(this);
    // The parent's list may hold the last reference; this one keeps the node alive until the
    // function ends.
    const NodePtr self = shared_from_this();
    Node* antiguo = parent_;
    parent_ = nullptr;
    antiguo->children_.removeOne(self);
}

Node* Node::childNodeWithName(const QString& name, bool recursively) const {
    // Direct children are all compared before any is searched below, so a later child wins over an
    // earlier child's descendant.
    for (const NodePtr& child : children_)
        if (child->name_ == name) return child.get();
    if (!recursively) return nullptr;
    for (const NodePtr& child : children_)
        if (Node* found = child->childNodeWithName(name, true)) return found;
    return nullptr;
}

Scene* Node::scene() const {
    const Node* node = this;
    while (node->parent_)
        node = node->parent_;
    return node->rootOf_;
}

QMatrix4x4 Node::transform() const {
    QMatrix4x4 matrix;
    matrix.translate(position_);
    matrix.rotate(qRadiansToDegrees(eulerAngles_.x()), 1, 0, 0);
    matrix.rotate(qRadiansToDegrees(eulerAngles_.y()), 0, 1, 0);
    matrix.rotate(qRadiansToDegrees(eulerAngles_.z()), 0, 0, 1);
    return matrix;
}

QMatrix4x4 Node::worldTransform() const {
    return parent_ ? parent_->worldTransform() * transform() : transform();
}

QVector3D Node::worldPosition() const {
    return worldTransform().map(QVector3D());
}

std::optional<QVector3D> Node::lookAtPoint() const {
    if (!lookAt_) return std::nullopt;
    const NodePtr target = lookAt_->target.lock();
    // A target that no longer exists counts as no constraint.
    if (!target) return std::nullopt;
    return target->worldPosition() + lookAt_->targetOffset;
}

} // namespace kit::scene

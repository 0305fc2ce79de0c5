#pragma once

#include "kit/scene/Geometry.h"

#include <QList>
#include <QMatrix4x4>
#include <QString>
#include <QVector3D>

#include <memory>
#include <optional>

namespace kit::scene {

class Node;
class Scene;
using NodePtr = std::shared_ptr<Node>;

// Keeps a node turned toward the target node (plus an offset in world space), its up along +y.
struct LookAtConstraint {
    std::weak_ptr<Node> target;
    QVector3D targetOffset;
};

// One node of a scene graph: a name, a place and turn in its parent, and what it carries (a
// geometry, a camera, a light). A node owns its children. Changes of a node that is in a scene are
// announced by the scene, so that a renderer follows them.
class Node : public std::enable_shared_from_this<Node> {
public:
    static NodePtr make(const QString& name = {});
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // In the parent's space; one unit is whatever the scene takes it to be.
    QVector3D position() const { return position_; }
    void setPosition(const QVector3D& position);
    // Turns in radians about x, y and z, applied z first, then y, then x.
    QVector3D eulerAngles() const { return eulerAngles_; }
    void setEulerAngles(const QVector3D& angles);

    const std::optional<Geometry>& geometry() const { return geometry_; }
    void setGeometry(std::optional<Geometry> geometry);
    const std::optional<Camera>& camera() const { return camera_; }
    void setCamera(std::optional<Camera> camera);
    const std::optional<Light>& light() const { return light_; }
    void setLight(std::optional<Light> light);
    const std::optional<LookAtConstraint>& lookAt() const { return lookAt_; }
    void setLookAt(std::optional<LookAtConstraint> constraint);

    Node* parent() const { return parent_; }
    const QList<NodePtr>& childNodes() const { return children_; }
    // Adds the node as the last child; a node that has a parent leaves it first.
    void addChildNode(const NodePtr& child);
    // Leaves the parent; the node lives on while someone holds it.
    void removeFromParentNode();
    // The first node of that name among the children, or below them depth first; null when none.
    Node* childNodeWithName(const QString& name, bool recursively) const;
    // The scene the node is in, through its root; null when it is in none.
    Scene* scene() const;

    QMatrix4x4 transform() const;
    QMatrix4x4 worldTransform() const;
    QVector3D worldPosition() const;
    // The point the node looks at under its constraint, in world space; none without one.
    std::optional<QVector3D> lookAtPoint() const;

private:
    friend class Scene;
    explicit Node(const QString& name);
    void announceChange(bool moved);

    QString name_;
    QVector3D position_;
    QVector3D eulerAngles_;
    std::optional<Geometry> geometry_;
    std::optional<Camera> camera_;
    std::optional<Light> light_;
    std::optional<LookAtConstraint> lookAt_;
    Node* parent_ = nullptr;
    QList<NodePtr> children_;
    Scene* rootOf_ = nullptr; // set on a scene's root node only
};

} // namespace kit::scene

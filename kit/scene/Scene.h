#pragma once

#include "kit/scene/Node.h"

#include <QColor>
#include <QObject>

#include <optional>
#include <utility>

namespace kit::scene {

// A scene graph under one root node, with its background colour. It announces every change of its
// nodes, synchronously, so that a view can follow.
class Scene : public QObject {
    Q_OBJECT
public:
    explicit Scene(QObject* parent = nullptr);
    ~Scene() override;

    Node* rootNode() const { return root_.get(); }

    QColor background() const { return background_; }
    void setBackground(const QColor& color);

    // The first node carrying a camera, depth first; null when none does.
    Node* firstCameraNode() const;
    // The light that reaches every surface: the sum of the ambient lights' colours.
    QColor ambientLight() const;
    // The world-space box holding every geometry, as its two corners; none without geometry.
    std::optional<std::pair<QVector3D, QVector3D>> boundingBox() const;

signals:
    // A node (with everything below it) joined the scene.
    void nodeAdded(kit::scene::Node* node);
    // A node (with everything below it) is about to leave the scene.
    void nodeRemoving(kit::scene::Node* node);
    // A node's position, turn or constraint changed.
    void nodeMoved(kit::scene::Node* node);
    // What a node carries (geometry, camera, light) changed.
    void nodeChanged(kit::scene::Node* node);
    void backgroundChanged();

private:
    NodePtr root_;
    QColor background_ = Qt::white;
};

} // namespace kit::scene

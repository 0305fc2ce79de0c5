/*
 * Answers questions about a whole scene by walking its tree from the root on every call; nothing
 * is cached, so results follow the nodes without invalidation. The root's rootOf_ pointer is the
 * link by which nodes reach the signals here.
 */
#include "kit/scene/Scene.h"

#include <algorithm>

namespace kit::scene {

namespace {

// Visits a node before its children, in list order. The walk can't be stopped early, so visitors
// ignore what they no longer need.
template <typename Visit> void visitAll(const Node* node, Visit&& visit) {
    visit(node);
    for (const NodePtr& child : node->childNodes())
        visitAll(child.get(), visit);
}

} // namespace

Scene::Scene(QObject* parent)
    : QObject(parent)
    , root_(Node::make()) {
    root_->rootOf_ = this;
}

Scene::~Scene() {
    // Someone may still hold the root; without this its nodes would announce to a destroyed scene.
    root_->rootOf_ = nullptr;
}

void Scene::setBackground(const QColor& color) {
    if (color == background_) return;
    background_ = color;
    emit backgroundChanged();
}

Node* Scene::firstCameraNode() const {
    Node* found = nullptr;
    visitAll(root_.get(), [&found](const Node* node) {
        if (!found && node->camera()) found = const_cast<Node*>(node);
    });
    return found;
}

QColor Scene::ambientLight() const {
    float r = 0, g = 0, b = 0;
    visitAll(root_.get(), [&](const Node* node) {
        if (!node->light() || node->light()->type != Light::Type::Ambient) return;
        const QColor color = node->light()->color;
        r += color.redF();
        g += color.greenF();
        b += color.blueF();
    });
    // Sums are capped per channel: two lights with red 0.6 give 1, not 1.2. Without ambient lights
    // the result is black.
    return QColor::fromRgbF(std::min(r, 1.f), std::min(g, 1.f), std::min(b, 1.f));
}

std::optional<std::pair<QVector3D, QVector3D>> Scene::boundingBox() const {
    std::optional<std::pair<QVector3D, QVector3D>> box;
    visitAll(root_.get(), [&box](const Node* node) {
        if (!node->geometry()) return;
        const QVector3D half = node->geometry()->extent() * 0.5f;
        const QMatrix4x4 world = node->worldTransform();
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the number pick the signs: corner 5 is binary 101, so +x, -y, +z.
            // All eight are needed because a turned box can reach its extremes at any of them.
            const QVector3D local((corner & 1) ? half.x() : -half.x(), (corner & 2) ? half.y() : -half.y(),
                                  (corner & 4) ? half.z() : -half.z());
            const QVector3D point = world.map(local);
            if (!box) {
                // The first point seeds both corners, so the box doesn't wrongly include the
                // origin.
                box.emplace(point, point);
                continue;
            }
            box->first = QVector3D(std::min(box->first.x(), point.x()), std::min(box->first.y(), point.y()),
                                   std::min(box->first.z(), point.z()));
            box->second =
                QVector3D(std::max(box->second.x(), point.x()), std::max(box->second.y(), point.y()),
                          std::max(box->second.z(), point.z()));
        }
    });
    return box;
}

} // namespace kit::scene

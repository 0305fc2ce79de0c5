#pragma once

#include "kit/scene/Scene.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;
namespace Qt3DCore {
class QEntity;
}
namespace Qt3DExtras {
class Qt3DWindow;
class QDiffuseSpecularMaterial;
} // namespace Qt3DExtras
namespace Qt3DRender {
class QRenderCapture;
}

namespace kit::scene {

// Draws a scene with Qt 3D and follows its changes: one entity per node. Where Qt 3D's defaults
// differ from the scene's meaning, they are set explicitly: planes lie in xy facing +z, materials
// are white with black specular unless told, an omni light does not fall off, the near plane is
// at least 1, and the ambient light (which Qt 3D lacks) is folded into every material.
class SceneRenderer : public QObject {
    Q_OBJECT
public:
    explicit SceneRenderer(int samples);
    ~SceneRenderer() override;

    QWindow* window() const;
    // The widget that hosts the window; it takes the window over.
    QWidget* makeContainer(QWidget* parent);

    void setScene(Scene* scene);
    void captureFrame(std::function<void(const QImage&)> done);

private:
    void build(Node* node, Qt3DCore::QEntity* parent);
    void forget(Node* node);
    void rebuild(Node* node);
    void moved(Node* node);
    void updateCamera();
    void updateAmbient();
    void updateBackground();

    Qt3DExtras::Qt3DWindow* window_;
    Qt3DCore::QEntity* root_;
    Qt3DRender::QRenderCapture* capture_;
    QPointer<Scene> scene_;
    QHash<const Node*, Qt3DCore::QEntity*> entities_;
    QList<QPointer<Qt3DExtras::QDiffuseSpecularMaterial>> materials_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace kit::scene

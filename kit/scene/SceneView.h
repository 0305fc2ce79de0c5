#pragma once

#include "kit/scene/CameraControl.h"
#include "kit/scene/Scene.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;

#include <functional>
#include <memory>

namespace kit::scene {

class SceneRenderer;

// A view that draws a scene through Qt 3D, from the scene's first camera. The renderer starts when
// the view is first shown where the platform offers OpenGL; elsewhere (headless) the view stays
// empty, says so, and still answers the camera control. The scene is not owned.
class SceneView : public QWidget {
    Q_OBJECT
public:
    explicit SceneView(QWidget* parent = nullptr);
    ~SceneView() override;

    Scene* scene() const { return scene_; }
    void setScene(Scene* scene);
    // The node the view looks from: the scene's first camera node.
    Node* pointOfView() const;

    // Mouse and wheel move the point of view (CameraControl). Default off.
    bool allowsCameraControl() const { return allowsCameraControl_; }
    void setAllowsCameraControl(bool on) { allowsCameraControl_ = on; }
    const CameraControl& cameraControl() const { return cameraControl_; }

    // Samples per pixel; takes effect when the renderer starts. Default 1.
    int antialiasingSamples() const { return samples_; }
    void setAntialiasingSamples(int samples) { samples_ = samples; }

    // Lets the view draw; it draws nothing before.
    void play();
    bool isPlaying() const { return playing_; }

    // True once a renderer draws the scene.
    bool isRendering() const;
    // Calls `done` with the next frame drawn after this call; false (and no call) without a renderer.
    bool captureFrame(std::function<void(const QImage&)> done);

    // Whether Qt 3D can draw on this platform (an OpenGL context can be made).
    static bool platformCanRender();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startRenderer();
    // The camera control's answer to pointer events, wherever they arrive.
    bool handlePointer(QEvent* event);

    QPointer<Scene> scene_;
    std::unique_ptr<SceneRenderer> renderer_;
    QPointer<QLabel> notice_;
    CameraControl cameraControl_;
    bool allowsCameraControl_ = false;
    bool playing_ = false;
    int samples_ = 1;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPointF lastPointer_;
};

} // namespace kit::scene

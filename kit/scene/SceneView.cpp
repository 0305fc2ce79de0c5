/*
 * Shows a scene in a widget and turns mouse and wheel input into camera moves. Drawing begins once
 * the view has both been told to play and become visible, in either order; both paths end in
 * startRenderer(), which makes either a renderer or a notice. Pointer events arrive through the
 * widget's own handlers or, once the renderer's window covers the view, through the event filter
 * on that window. Both ways meet in handlePointer(), which keeps the state of the current drag.
 */
#include "kit/scene/SceneView.h"

#include "kit/scene/SceneRenderer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace kit::scene {

SceneView::SceneView(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setMinimumSize(64, 64);
}

SceneView::~SceneView() = default;

// Works before and after the start: a scene set early is kept in scene_, and startRenderer() hands
// it over later.
void SceneView::setScene(Scene* scene) {
    if (scene == scene_) return;
    scene_ = scene;
    if (renderer_) renderer_->setScene(scene);
}

Node* SceneView::pointOfView() const {
    return scene_ ? scene_->firstCameraNode() : nullptr;
}

// On a hidden view this only records the wish; showEvent() then starts the renderer.
void SceneView::play() {
    playing_ = true;
    if (isVisible()) startRenderer();
}

bool SceneView::isRendering() const {
    return renderer_ != nullptr;
}

bool SceneView::captureFrame(std::function<void(const QImage&)> done) {
    if (!renderer_) return false;
    renderer_->captureFrame(std::move(done));
    return true;
}

bool SceneView::platformCanRender() {
    // Tried once per process, on the first call, since making a context is costly; later calls
    // return the kept answer.
    static const bool can = [] {
        // Those platforms draw no window a GL surface could live in.
        const QString platform = QGuiApplication::platformName();
        if (platform == u"offscreen" || platform == u"minimal") return false;
        QOpenGLContext context;
        return context.create();
    }();
    return can;
}

void SceneView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (playing_) startRenderer();
}

void SceneView::startRenderer() {
    // Every show event leads here, so an earlier renderer or notice ends the call.
    if (renderer_ || notice_) return;
    if (!platformCanRender()) {
        notice_ = new QLabel(tr("This display cannot draw in 3D (OpenGL is not available)."), this);
        notice_->setObjectName(QStringLiteral("sceneNotice"));
        notice_->setAlignment(Qt::AlignCenter);
        notice_->setWordWrap(true);
        layout()->addWidget(notice_);
        notice_->show();
        return;
    }
    renderer_ = std::make_unique<SceneRenderer>(samples_);
    renderer_->setScene(scene_);
    // The native window receives the pointer events over its area itself; without the filter they
    // would not reach handlePointer().
    renderer_->window()->installEventFilter(this);
    QWidget* container = renderer_->makeContainer(this);
    layout()->addWidget(container);
    container->show();
}

// True means the event is used up: the handlers then skip the base class, and the filter keeps it
// from the window.
bool SceneView::handlePointer(QEvent* event) {
    Node* camera = pointOfView();
    if (!allowsCameraControl_ || !camera) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A second button does not take over a drag: with left held, pressing right changes
        // nothing until left is released.
        if (dragButton_ != Qt::NoButton) return true;
        dragButton_ = mouse->button();
        lastPointer_ = mouse->position();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragButton_ == Qt::NoButton) return false;
        // Measured from the previous event, not from the press, so each move adds only its own
        // step.
        const QPointF dragged = mouse->position() - lastPointer_;
        lastPointer_ = mouse->position();
        if (dragButton_ == Qt::LeftButton)
            cameraControl_.orbit(*camera, dragged);
        else
            cameraControl_.pan(*camera, dragged, size());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == dragButton_) dragButton_ = Qt::NoButton;
        return true;
    case QEvent::Wheel:
        // A usual wheel notch reports 120, so it gives 1.0; a finer wheel reporting 30 gives 0.25.
        cameraControl_.dolly(*camera, static_cast<QWheelEvent*>(event)->angleDelta().y() / 120.0);
        return true;
    default:
        return false;
    }
}

void SceneView::mousePressEvent(QMouseEvent* event) {
    if (!handlePointer(event)) QWidget::mousePressEvent(event);
}
void SceneView::mouseMoveEvent(QMouseEvent* event) {
    if (!handlePointer(event)) QWidget::mouseMoveEvent(event);
}
void SceneView::mouseReleaseEvent(QMouseEvent* event) {
    if (!handlePointer(event)) QWidget::mouseReleaseEvent(event);
}
void SceneView::wheelEvent(QWheelEvent* event) {
    if (!handlePointer(event)) QWidget::wheelEvent(event);
}

bool SceneView::eventFilter(QObject* watched, QEvent* event) {
    if (renderer_ && watched == renderer_->window()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            return handlePointer(event);
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kit::scene

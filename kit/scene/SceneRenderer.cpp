/*
 * Mirrors a Scene as a tree of Qt 3D entities and keeps it in step through the scene's signals.
 * setScene builds an entity for each node, and entities_ maps nodes to them so that later signals
 * find what to change. A move only updates a matrix, while a change of contents replaces the
 * entity and everything below it. Ambient light and the camera aren't entities here: ambient light
 * is written into the materials, and the window's own camera is set from the first camera node.
 */
#include "kit/scene/SceneRenderer.h"

#include <Qt3DCore/QAttribute>
#include <Qt3DCore/QBuffer>
#include <Qt3DCore/QEntity>
#include <Qt3DCore/QGeometry>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QCuboidMesh>
#include <Qt3DExtras/QDiffuseSpecularMaterial>
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QAbstractTextureImage>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QGeometryRenderer>
#include <Qt3DRender/QPointLight>
#include <Qt3DRender/QRenderCapture>
#include <Qt3DRender/QRenderSettings>
#include <Qt3DRender/QTexture>
#include <Qt3DRender/QTextureImageDataGenerator>

#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace kit::scene {

namespace {

// The image as the texture's data: bottom row first, as OpenGL counts rows.
class ImageTextureGenerator : public Qt3DRender::QTextureImageDataGenerator {
public:
    explicit ImageTextureGenerator(const QImage& image)
        : image_(image) {}

    Qt3DRender::QTextureImageDataPtr operator()() override {
        auto data = Qt3DRender::QTextureImageDataPtr::create();
        // QImage stores its top row first, so the image is flipped vertically to suit the plane's
        // texture coordinates.
        data->setImage(image_.mirrored());
        return data;
    }
    bool operator==(const Qt3DRender::QTextureImageDataGenerator& other) const override {
        const auto* same = functor_cast<ImageTextureGenerator>(&other);
        // Qt 3D compares generators to tell whether texture data must be loaded again. Unmodified
        // copies of a QImage share a cache key, so this avoids comparing pixels.
        return same && same->image_.cacheKey() == image_.cacheKey();
    }
    QT3D_FUNCTOR(ImageTextureGenerator)

private:
    QImage image_;
};

class ImageTextureImage : public Qt3DRender::QAbstractTextureImage {
public:
    ImageTextureImage(const QImage& image, Qt3DCore::QNode* parent)
        : Qt3DRender::QAbstractTextureImage(parent)
        , image_(image) {}

protected:
    Qt3DRender::QTextureImageDataGeneratorPtr dataGenerator() const override {
        return Qt3DRender::QTextureImageDataGeneratorPtr(new ImageTextureGenerator(image_));
    }

private:
    QImage image_;
};

// Combines the filter within a level and the filter between levels into one value. Anything but
// Nearest counts as linear within a level, so FilterMode::None as the first argument gives linear
// too.
Qt3DRender::QAbstractTexture::Filter textureFilter(FilterMode filter, FilterMode mip) {
    using F = Qt3DRender::QAbstractTexture::Filter;
    const bool nearest = filter == FilterMode::Nearest;
    switch (mip) {
    case FilterMode::None:
        return nearest ? F::Nearest : F::Linear;
    case FilterMode::Nearest:
        return nearest ? F::NearestMipMapNearest : F::LinearMipMapNearest;
    case FilterMode::Linear:
        return nearest ? F::NearestMipMapLinear : F::LinearMipMapLinear;
    }
    return F::Linear;
}

Qt3DRender::QTexture2D* makeTexture(const Material& material, Qt3DCore::QNode* parent) {
    auto* texture = new Qt3DRender::QTexture2D(parent);
    texture->addTextureImage(new ImageTextureImage(material.diffuseImage, texture));
    const bool mipmaps = material.mipFilter != FilterMode::None;
    // The mipmap filters read smaller levels of the texture, so these must be generated whenever
    // one is chosen.
    texture->setGenerateMipMaps(mipmaps);
    texture->setMinificationFilter(textureFilter(material.minificationFilter, material.mipFilter));
    // Magnification reads only the full-size level, so the mip filter plays no part.
    texture->setMagnificationFilter(material.magnificationFilter == FilterMode::Nearest
                                        ? Qt3DRender::QAbstractTexture::Nearest
                                        : Qt3DRender::QAbstractTexture::Linear);
    // Clamping keeps linear filtering at an edge from blending in pixels of the opposite edge.
    Qt3DRender::QTextureWrapMode wrap(Qt3DRender::QTextureWrapMode::ClampToEdge);
    texture->setWrapMode(wrap);
    return texture;
}

// A plane of four vertices in xy, facing +z, with the texture's bottom left at its bottom left.
Qt3DRender::QGeometryRenderer* makePlane(float width, float height, Qt3DCore::QNode* parent) {
    const float x = width / 2;
    const float y = height / 2;
    // Each row is one vertex of eight floats: position, normal, then texture coordinates. The
    // attribute offsets below depend on this layout.
    const float vertices[] = {
        -x, -y, 0, 0, 0, 1, 0, 0, //
        x,  -y, 0, 0, 0, 1, 1, 0, //
        x,  y,  0, 0, 0, 1, 1, 1, //
        -x, y,  0, 0, 0, 1, 0, 1, //
    };
    // Two triangles sharing the diagonal from vertex 0 to 2, both counter-clockwise seen from +z,
    // which makes that the front side.
    const quint16 indices[] = {0, 1, 2, 0, 2, 3};
    auto* mesh = new Qt3DRender::QGeometryRenderer(parent);
    auto* geometry = new Qt3DCore::QGeometry(mesh);
    auto* vertexBuffer = new Qt3DCore::QBuffer(geometry);
    // QByteArray copies the bytes, so the local arrays may end with the function.
    vertexBuffer->setData(QByteArray(reinterpret_cast<const char*>(vertices), sizeof vertices));
    auto* indexBuffer = new Qt3DCore::QBuffer(geometry);
    indexBuffer->setData(QByteArray(reinterpret_cast<const char*>(indices), sizeof indices));
    constexpr uint stride = 8 * sizeof(float);
    // Size and offset count floats, and the offset is turned into bytes here. The texture
    // coordinates at offset 6 start at byte 24 of a 32-byte stride.
    const auto attribute = [&](const QString& name, uint size, uint offset) {
        auto* made = new Qt3DCore::QAttribute(vertexBuffer, name, Qt3DCore::QAttribute::Float, size, 4,
                                              offset * sizeof(float), stride, geometry);
        geometry->addAttribute(made);
        return made;
    };
    Qt3DCore::QAttribute* position = attribute(Qt3DCore::QAttribute::defaultPositionAttributeName(), 3, 0);
    attribute(Qt3DCore::QAttribute::defaultNormalAttributeName(), 3, 3);
    attribute(Qt3DCore::QAttribute::defaultTextureCoordinateAttributeName(), 2, 6);
    auto* index = new Qt3DCore::QAttribute(geometry);
    index->setAttributeType(Qt3DCore::QAttribute::IndexAttribute);
    index->setVertexBaseType(Qt3DCore::QAttribute::UnsignedShort);
    index->setBuffer(indexBuffer);
    index->setCount(6);
    geometry->addAttribute(index);
    geometry->setBoundingVolumePositionAttribute(position);
    mesh->setGeometry(geometry);
    mesh->setPrimitiveType(Qt3DRender::QGeometryRenderer::Triangles);
    mesh->setVertexCount(6);
    return mesh;
}

// Makes OpenGL the default but keeps a value already in the environment. It has to run before the
// window is created, which is why the constructor calls it within the window's own arguments; the
// variable and the API passed to the window then agree.
Qt3DRender::API chosenApi() {
    if (qEnvironmentVariableIsEmpty("QT3D_RENDERER")) qputenv("QT3D_RENDERER", "opengl");
    return qgetenv("QT3D_RENDERER") == "opengl" ? Qt3DRender::API::OpenGL : Qt3DRender::API::RHI;
}

} // namespace

SceneRenderer::SceneRenderer(int samples)
    : window_(new Qt3DExtras::Qt3DWindow(nullptr, chosenApi()))
    , root_(new Qt3DCore::QEntity)
    , capture_(new Qt3DRender::QRenderCapture) {
    QSurfaceFormat format = window_->format();
    format.setSamples(std::max(samples, 1));
    format.setDepthBufferSize(24);
    window_->setFormat(format);
    // The window's forward renderer is hung below the capture node, which then becomes the root of
    // the frame graph. Captures thus cover what the forward renderer draws.
    Qt3DRender::QFrameGraphNode* forward = window_->activeFrameGraph();
    forward->setParent(capture_);
    window_->setActiveFrameGraph(capture_);
    window_->setRootEntity(root_);
    // A still room needs no frames: draw when something changes.
    window_->renderSettings()->setRenderPolicy(Qt3DRender::QRenderSettings::OnDemand);
    // The aspect ratio depends on the window's size. These two connections stay for the renderer's
    // life and are not kept in connections_, which setScene clears.
    connect(window_, &QWindow::widthChanged, this, &SceneRenderer::updateCamera);
    connect(window_, &QWindow::heightChanged, this, &SceneRenderer::updateCamera);
}

SceneRenderer::~SceneRenderer() {
    // QObject's destructor would cut these as well, but only after this class's members are gone;
    // until then a signal could reach a half-destroyed renderer.
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
}

QWindow* SceneRenderer::window() const {
    return window_;
}

QWidget* SceneRenderer::makeContainer(QWidget* parent) {
    // Qt gives the container ownership of the window, so the window is destroyed along with it.
    QWidget* container = QWidget::createWindowContainer(window_, parent);
    container->setObjectName(QStringLiteral("sceneContainer"));
    return container;
}

// The order matters: the old connections go first, then the old entities while scene_ still names
// their scene, and only then is the new scene taken on and built. A null scene leaves the last
// background and camera settings in place.
void SceneRenderer::setScene(Scene* scene) {
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    if (scene_) forget(scene_->rootNode());
    scene_ = scene;
    if (!scene) return;
    connections_ << connect(scene, &Scene::nodeAdded, this, [this](Node* node) {
        // A node whose parent has no entity isn't drawn. What joins may bring ambient lights, a
        // camera or a larger bounding box, hence both updates.
        if (Qt3DCore::QEntity* parent = entities_.value(node->parent())) build(node, parent);
        updateAmbient();
        updateCamera();
    });
    // The signal comes while the node is still linked, so its children can be walked and their
    // entries dropped.
    connections_ << connect(scene, &Scene::nodeRemoving, this, [this](Node* node) { forget(node); });
    connections_ << connect(scene, &Scene::nodeMoved, this, &SceneRenderer::moved);
    connections_ << connect(scene, &Scene::nodeChanged, this, &SceneRenderer::rebuild);
    connections_ << connect(scene, &Scene::backgroundChanged, this, &SceneRenderer::updateBackground);
    build(scene->rootNode(), root_);
    updateAmbient();
    updateBackground();
    updateCamera();
}

// Entities nest just as nodes do, so each one carries only its node's local matrix and Qt 3D
// combines them. Components are children of their entity and are destroyed with it. The caller
// must have removed an earlier entity of the same node first, since the map keeps one for each
// node.
void SceneRenderer::build(Node* node, Qt3DCore::QEntity* parent) {
    auto* entity = new Qt3DCore::QEntity(parent);
    entities_.insert(node, entity);
    auto* transform = new Qt3DCore::QTransform(entity);
    transform->setMatrix(node->transform());
    entity->addComponent(transform);

    if (const std::optional<Geometry>& geometry = node->geometry()) {
        if (geometry->kind == Geometry::Kind::Plane) {
            entity->addComponent(makePlane(float(geometry->width), float(geometry->height), entity));
        } else {
            auto* box = new Qt3DExtras::QCuboidMesh(entity);
            box->setXExtent(float(geometry->width));
            box->setYExtent(float(geometry->height));
            box->setZExtent(float(geometry->length));
            entity->addComponent(box);
        }
        // Only the first material is drawn; a geometry without one gets a fresh default.
        const MaterialPtr material = geometry->firstMaterial() ? geometry->firstMaterial() : makeMaterial();
        auto* drawn = new Qt3DExtras::QDiffuseSpecularMaterial(entity);
        if (material->hasDiffuseImage())
            drawn->setDiffuse(
                QVariant::fromValue<Qt3DRender::QAbstractTexture*>(makeTexture(*material, drawn)));
        else
            drawn->setDiffuse(material->diffuseColor);
        drawn->setSpecular(material->specularColor);
        // Nodes added later need the current ambient light at once; updateAmbient refreshes it
        // when the lights change.
        drawn->setAmbient(scene_ ? scene_->ambientLight() : QColor(Qt::black));
        entity->addComponent(drawn);
        // Kept so that updateAmbient can reach every drawn material without walking the entities.
        materials_.append(drawn);
    }
    if (const std::optional<Light>& light = node->light(); light && light->type == Light::Type::Omni) {
        auto* point = new Qt3DRender::QPointLight(entity);
        point->setColor(light->color);
        point->setIntensity(1);
        // The light is divided by constant + linear * d + quadratic * d², which is 1 at any
        // distance with these values: no fall-off.
        point->setConstantAttenuation(1);
        point->setLinearAttenuation(0);
        point->setQuadraticAttenuation(0);
        entity->addComponent(point);
    }
    for (const NodePtr& child : node->childNodes())
        build(child.get(), entity);
}

// Removes the map entries of the node and all its descendants, then deletes the one top entity,
// which takes the child entities and components with it. For a node that was never built the
// lookup gives null and the delete does nothing.
void SceneRenderer::forget(Node* node) {
    const std::function<void(const Node*)> drop = [&](const Node* gone) {
        entities_.remove(gone);
        for (const NodePtr& child : gone->childNodes())
            drop(child.get());
    };
    // Looked up before drop runs, since that removes the entry.
    Qt3DCore::QEntity* entity = entities_.value(node);
    drop(node);
    if (entity != root_) delete entity;
    // Clears out the entries that have become null.
    materials_.removeAll(nullptr);
}

void SceneRenderer::rebuild(Node* node) {
    Qt3DCore::QEntity* parent = entities_.value(node->parent());
    // A scene's root has no parent node, so it passes here and is built under root_. Any other
    // node without a built parent isn't being shown and is ignored.
    if (!parent && node != scene_->rootNode()) return;
    // The whole subtree is replaced, because deleting the entity also deletes the entities of the
    // node's children.
    forget(node);
    build(node, parent ? parent : root_);
    updateAmbient();
    updateCamera();
}

void SceneRenderer::moved(Node* node) {
    // Only this node's matrix is written; the entities below follow through their nesting.
    if (Qt3DCore::QEntity* entity = entities_.value(node))
        for (auto* transform : entity->componentsOfType<Qt3DCore::QTransform>())
            transform->setMatrix(node->transform());
    // Needed whichever node moved: it may be the camera, one of its ancestors, its target, or a
    // shape that changes the depth range.
    updateCamera();
}

void SceneRenderer::updateAmbient() {
    const QColor ambient = scene_ ? scene_->ambientLight() : QColor(Qt::black);
    materials_.removeAll(nullptr);
    for (const auto& material : std::as_const(materials_))
        material->setAmbient(ambient);
}

void SceneRenderer::updateBackground() {
    if (scene_) window_->defaultFrameGraph()->setClearColor(scene_->background());
}

// Sets the window's camera from the first camera node: where it stands, what it faces, and its
// depth range. Without a camera node the lens keeps its last settings.
void SceneRenderer::updateCamera() {
    Node* node = scene_ ? scene_->firstCameraNode() : nullptr;
    if (!node) return;
    const Camera& camera = *node->camera();
    const QMatrix4x4 world = node->worldTransform();
    const QVector3D position = world.map(QVector3D());
    // With no look-at point the camera faces along its own -z axis, so a point one unit ahead
    // serves as the centre.
    QVector3D centre = node->lookAtPoint().value_or(world.map(QVector3D(0, 0, -1)));
    QVector3D up(0, 1, 0);
    // A constrained camera keeps +y as up; a free one tilts with its node. mapVector leaves out
    // the translation, as suits a direction.
    if (!node->lookAt()) up = world.mapVector(up);
    // Closer than about 0.001 units, the two points give no usable direction, so -z is taken.
    if ((centre - position).lengthSquared() < 1e-6f) centre = position + QVector3D(0, 0, -1);

    // The near plane is held at 1 or more and the far plane at least 1 beyond it, so the
    // projection stays valid. A zNear of 0.1 becomes 1.
    double zNear = std::max(1.0, camera.zNear);
    double zFar = std::max(zNear + 1, camera.zFar);
    if (camera.automaticallyAdjustsZRange) {
        zNear = 1;
        zFar = zNear + 1;
        if (const auto box = scene_->boundingBox()) {
            for (int corner = 0; corner < 8; ++corner) {
                const QVector3D point((corner & 1) ? box->second.x() : box->first.x(),
                                      (corner & 2) ? box->second.y() : box->first.y(),
                                      (corner & 4) ? box->second.z() : box->first.z());
                // The straight distance to a corner is no less than its depth, so every corner
                // lies before the far plane. With the farthest at 100 units, zFar is 106.
                zFar = std::max(zFar, double((point - position).length()) * 1.05 + 1);
            }
        }
    }
    Qt3DRender::QCamera* lens = window_->camera();
    // A height of 0 would otherwise divide by zero.
    const float aspect = float(window_->width()) / float(std::max(1, window_->height()));
    lens->lens()->setPerspectiveProjection(float(camera.fieldOfView), aspect, float(zNear), float(zFar));
    lens->setPosition(position);
    lens->setUpVector(up);
    lens->setViewCenter(centre);
}

// Returns at once; done receives the image later, when the capture completes. If the renderer is
// destroyed before that, the connection goes with it and done isn't called.
void SceneRenderer::captureFrame(std::function<void(const QImage&)> done) {
    Qt3DRender::QRenderCaptureReply* reply = capture_->requestCapture();
    connect(reply, &Qt3DRender::QRenderCaptureReply::completed, this, [reply, done = std::move(done)] {
        done(reply->image());
        // The reply is still sending its signal here, so it is deleted later from the event loop.
        reply->deleteLater();
    });
}

} // namespace kit::scene

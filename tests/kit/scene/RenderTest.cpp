/*
 * Renders small scenes in a real window and checks the grey levels of the captured picture. The
 * Rendered fixture prepares a black background and a camera aimed at the origin; a test adds
 * geometry and lights, places the camera and calls frame(). That shows the view and polls captures
 * until the centre is lit, so a test must put something bright there. Expected levels are the
 * light's level times 255.
 */
#include "kit/scene/Scene.h"
#include "kit/scene/SceneView.h"

#include <QTest>
#include <QtMath>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kit::scene::Geometry;
using kit::scene::Light;
using kit::scene::Node;
using kit::scene::NodePtr;

namespace {

// A scene on black, seen from a camera on +z that looks at the origin.
class Rendered : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so without OpenGL a test
        // stops here and does not wait for a frame.
        ASSERT_TRUE(kit::scene::SceneView::platformCanRender())
            << "these tests need an X display with OpenGL (run under xvfb-run)";
        scene.setBackground(Qt::black);
        target = Node::make();
        scene.rootNode()->addChildNode(target);
        camera = Node::make();
        kit::scene::Camera lens;
        lens.automaticallyAdjustsZRange = true;
        camera->setCamera(lens);
        camera->setLookAt(kit::scene::LookAtConstraint{target, {}});
        scene.rootNode()->addChildNode(camera);
    }

    void add(const NodePtr& node) { scene.rootNode()->addChildNode(node); }
    // Makes a grey light: the same level from 0 to 1 in all three channels. The position matters
    // for the omni light only; the ambient test leaves it out.
    void addLight(Light::Type type, double level, const QVector3D& position = {}) {
        NodePtr light = Node::make();
        light->setLight(Light{type, QColor::fromRgbF(float(level), float(level), float(level))});
        light->setPosition(position);
        add(light);
    }

    // The first frame whose centre is no longer the background.
    QImage frame() {
        view.resize(400, 300);
        view.setScene(&scene);
        view.play();
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_TRUE(view.isRendering());
        // Both values are shared with the capture callback. One that arrives after the wait has
        // timed out then still writes to living memory and not to a stack frame that is gone.
        const auto last = std::make_shared<QImage>();
        const auto waiting = std::make_shared<bool>(false);
        (void)QTest::qWaitFor(
            [&] {
                // One capture at a time: while one is pending, the poll only waits. captureFrame's
                // result becomes the new waiting flag, so after a false the next poll asks again.
                if (*waiting) return false;
                if (!last->isNull() && qGray(last->pixel(last->width() / 2, last->height() / 2)) > 0)
                    return true;
                *waiting = view.captureFrame([last, waiting](const QImage& captured) {
                    *last = captured.convertToFormat(QImage::Format_RGB32);
                    *waiting = false;
                });
                return false;
            },
            20000);
        // After 20 seconds without a lit centre this is whatever came last, possibly a null image,
        // so the tests check isNull before they read pixels.
        return *last;
    }

    kit::scene::Scene scene;
    kit::scene::SceneView view;
    NodePtr target, camera;
};

// For a grey pixel qGray gives back the channel value itself, so results compare directly with
// level * 255.
int centre(const QImage& image) {
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace

TEST_F(Rendered, AmbientLightReachesEverySurfaceInItsMaterial) {
    NodePtr box = Node::make();
    // The front face is at z = 5, 95 before the camera, where a 60 degree view shows about 110 by
    // 146 units. The box fills the picture, so even the pixel at (10, 10) lies on it.
    box->setGeometry(Geometry::box(400, 400, 10));
    add(box);
    camera->setPosition({0, 0, 100});
    addLight(Light::Type::Ambient, 0.2);
    const QImage image = frame();
    ASSERT_FALSE(image.isNull());
    // 0.2 * 255 = 51.
    EXPECT_NEAR(centre(image), 51, 6);
    EXPECT_NEAR(qGray(image.pixel(10, 10)), 51, 6) << "evenly";
}

TEST_F(Rendered, APlaneInTheDefaultMaterialFacesPlusZUnderAnOmniLightThatDoesNotFallOff) {
    NodePtr plane = Node::make();
    plane->setGeometry(Geometry::plane(100, 100));
    add(plane);
    // 60 degrees from top to bottom: at this distance the plane fills 80% of the view's height.
    const double distance = 100 / (2 * std::tan(qDegreesToRadians(30.0))) / 0.8;
    camera->setPosition({0, 0, float(distance)});
    addLight(Light::Type::Omni, 0.5, {0, 0, 5000});
    const QImage image = frame();
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(centre(image), 128, 6) << "white diffuse, full strength 5000 away";

    // Counts the lit pixels in the middle column. The limit of 60 lies between the black
    // background and the plane's 128, and the result is a fraction, so the captured picture need
    // not be 300 pixels high.
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(image.width() / 2, y)) > 60) ++lit;
    EXPECT_NEAR(double(lit) / image.height(), 0.8, 0.02);
}

/*
 * Checks how pointer gestures move a camera that looks at a point, first on CameraControl directly
 * and then through mouse and wheel events sent to a SceneView. The direct tests build a fresh Rig
 * for each case, apply one gesture and compare the camera's offset from its look-at point.
 * Orbiting keeps the distance, the wheel scales it, panning shifts camera and point together, and
 * moveTo keeps the camera from landing on the point. The last test needs no OpenGL, since it looks
 * at node positions and not at pixels.
 */
#include "kit/scene/CameraControl.h"
#include "kit/scene/Scene.h"
#include "kit/scene/SceneView.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <QtMath>
#include <gtest/gtest.h>

using kit::scene::CameraControl;
using kit::scene::Node;
using kit::scene::NodePtr;

namespace {

void expectNear(const QVector3D& actual, const QVector3D& expected, float tolerance = 1e-2f) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

// A camera 100 before a target at the origin, both under a moved parent.
struct Rig {
    // Positions are local to root, so both world positions carry its {10, 20, 30} and the camera's
    // offset from the point stays {0, 0, 100}. A control that mixed local and world coordinates
    // would show up as a wrong offset.
    Rig() {
        root->setPosition({10, 20, 30});
        target->setPosition({0, 0, 0});
        root->addChildNode(target);
        camera->setPosition({0, 0, 100});
        camera->setCamera(kit::scene::Camera{});
        camera->setLookAt(kit::scene::LookAtConstraint{target, {}});
        root->addChildNode(camera);
    }
    // Measured in world coordinates. lookAtPoint is an optional and is read unchecked here, which
    // holds because the rig itself keeps target alive.
    double distance() const { return (camera->worldPosition() - *camera->lookAtPoint()).length(); }

    NodePtr root = Node::make();
    NodePtr target = Node::make();
    NodePtr camera = Node::make();
    CameraControl control{1};
};

} // namespace

TEST(CameraControl, DraggingOrbitsAroundThePointAtTheSameDistance) {
    struct Case {
        const char* name;
        QPointF drag;
        QVector3D world; // of the camera, relative to the point
    };
    // The number of pixels that makes 90 degrees. A drag of 10 * turn therefore asks for 900
    // degrees and has to end at 85, with the camera at about {0, 99.6, 8.7} from the point.
    const double turn = 90 / CameraControl::kDegreesPerPixel;
    const Case cases[] = {
        {"a quarter turn sideways", {turn, 0}, {-100, 0, 0}},
        {"the other way", {-turn, 0}, {100, 0, 0}},
        {"upward stops short of the pole",
         {0, 10 * turn},
         {0, float(100 * std::sin(qDegreesToRadians(85.0))), float(100 * std::cos(qDegreesToRadians(85.0)))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that the turns do not add up.
        Rig rig;
        rig.control.orbit(*rig.camera, c.drag);
        expectNear(rig.camera->worldPosition() - *rig.camera->lookAtPoint(), c.world);
        EXPECT_NEAR(rig.distance(), 100, 1e-3);
    }
}

TEST(CameraControl, TheWheelMovesAlongTheLineOfSightAndStopsShortOfThePoint) {
    struct Case {
        double steps, distance;
    };
    // Each step leaves 90% of the distance: 100, 90, 81, and one step back gives about 111.1.
    // After 500 steps practically nothing would be left, so that row shows the stop at distance 1.
    const Case cases[] = {{1, 90}, {2, 81}, {-1, 100 / 0.9}, {500, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Rig rig;
        rig.control.dolly(*rig.camera, c.steps);
        EXPECT_NEAR(rig.distance(), c.distance, 1e-2);
        EXPECT_NEAR(rig.camera->position().x(), 0, 1e-4);
        // The distance has no sign, so a camera that had gone through the point could still pass
        // the first check; the sign of z tells the sides apart.
        EXPECT_GT(rig.camera->position().z(), 0) << "still before the point";
    }
}

TEST(CameraControl, ASecondaryDragPansTheCameraAndThePointTogether) {
    Rig rig;
    const QVector3D before = *rig.camera->lookAtPoint();
    // Dragging by the view's height moves by the height the view shows at the point's distance.
    rig.control.pan(*rig.camera, {0, 480}, {640, 480});
    // Half of a 60 degree view angle is 30, so at distance 100 the view shows 2 * 100 * tan(30),
    // about 115.5 units, over its 480 pixels.
    const float shown = float(2 * 100 * std::tan(qDegreesToRadians(30.0)));
    expectNear(*rig.camera->lookAtPoint() - before, {0, shown, 0});
    // An unchanged offset means that the camera moved by the same vector as the point.
    expectNear(rig.camera->worldPosition() - *rig.camera->lookAtPoint(), {0, 0, 100});
    rig.control.pan(*rig.camera, {64, 0}, {640, 480});
    // The first drag was vertical only, so x can still be compared with the value from before both
    // drags.
    EXPECT_LT(rig.camera->lookAtPoint()->x(), before.x()) << "the scene follows the pointer";
}

TEST(CameraControl, MovingTheCameraStopsBeforeThePointItLooksAt) {
    struct Case {
        const char* name;
        QVector3D to, expected;
    };
    // Only the end of the move counts: {0, 0, -100} is accepted although the way there leads
    // through the point. An end closer than 1 is put at distance 1 on the side the camera came
    // from, which is why -0.5 becomes +1 and not -1.
    const Case cases[] = {
        {"far from the point", {0, 0, 50}, {0, 0, 50}},
        {"through it and beyond", {0, 0, -100}, {0, 0, -100}},
        {"onto it", {0, 0, 0}, {0, 0, 1}},
        {"next to it", {0, 0, -0.5f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.control.moveTo(*rig.camera, c.to);
        expectNear(rig.camera->position(), c.expected, 1e-3f);
    }
}

TEST(CameraControl, ACameraWithoutConstraintIsLeftAlone) {
    NodePtr camera = Node::make();
    camera->setPosition({1, 2, 3});
    const CameraControl control;
    // Without a look-at point there is nothing to orbit, approach or pan with, so these three
    // calls must change nothing. moveTo has no distance to keep then and takes the position as
    // given.
    control.orbit(*camera, {100, 100});
    control.dolly(*camera, 3);
    control.pan(*camera, {10, 10}, {100, 100});
    expectNear(camera->position(), {1, 2, 3});
    control.moveTo(*camera, {4, 5, 6});
    expectNear(camera->position(), {4, 5, 6});
}

TEST(SceneView, MouseAndWheelDriveThePointOfViewOnlyWhenAllowed) {
    kit::scene::Scene scene;
    NodePtr target = Node::make();
    scene.rootNode()->addChildNode(target);
    NodePtr camera = Node::make();
    camera->setPosition({0, 0, 100});
    camera->setCamera(kit::scene::Camera{});
    camera->setLookAt(kit::scene::LookAtConstraint{target, {}});
    scene.rootNode()->addChildNode(camera);
    kit::scene::SceneView view;
    view.resize(400, 300);
    view.setScene(&scene);
    view.play();
    view.show();
    // The test expects a platform where the view cannot draw. The notice is visible instead, and
    // the gestures below have to work all the same.
    EXPECT_FALSE(view.isRendering()) << "nothing draws on a platform without windows for GL";
    auto* notice = view.findChild<QLabel*>("sceneNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // No point of view was set, so the view has taken the camera node it found in the scene.
    EXPECT_EQ(view.pointOfView(), camera.get());

    // Drags 40 pixels to the right with the given button: left orbits, right pans.
    const auto drag = [&view](Qt::MouseButton button) {
        QTest::mousePress(&view, button, {}, {100, 100});
        QTest::mouseMove(&view, {140, 100});
        QTest::mouseRelease(&view, button, {}, {140, 100});
    };
    // Camera control has not been allowed yet, so the same drag that orbits further down must
    // leave the camera where it is.
    drag(Qt::LeftButton);
    expectNear(camera->position(), {0, 0, 100});

    view.setAllowsCameraControl(true);
    drag(Qt::LeftButton);
    EXPECT_LT(camera->position().x(), -1) << "orbited";
    // Target and camera share a parent and the target is at its origin, so the length of the
    // position is the distance to the point.
    EXPECT_NEAR(camera->position().length(), 100, 1e-2);

    const QVector3D beforePan = *camera->lookAtPoint();
    drag(Qt::RightButton);
    EXPECT_GT((*camera->lookAtPoint() - beforePan).length(), 1) << "panned";

    const double before = (camera->worldPosition() - *camera->lookAtPoint()).length();
    // Qt reports 120 units for one notch of a common wheel, so 240 are two steps and the distance
    // shrinks by 0.9 * 0.9 = 0.81.
    QWheelEvent wheel({200, 150}, view.mapToGlobal(QPointF(200, 150)), {}, {0, 240}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_NEAR((camera->worldPosition() - *camera->lookAtPoint()).length(), before * 0.81, 1e-2);
}

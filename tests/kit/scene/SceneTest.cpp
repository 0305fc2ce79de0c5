/*
 * Checks the node tree behind a scene without drawing anything. Nodes are shared pointers: a
 * parent holds its children, and a node that is taken out lives on only as long as someone else
 * holds it. The tests cover search by name, world positions composed through parents, the signals
 * a scene sends for nodes that belong to it, and what the scene gathers from the whole tree, such
 * as its bounds, ambient light and first camera. The last one checks that a look-at constraint
 * does not own its target.
 */
#include "kit/scene/Scene.h"

#include <QSignalSpy>
#include <QtMath>
#include <gtest/gtest.h>

using kit::scene::Geometry;
using kit::scene::Node;
using kit::scene::NodePtr;
using kit::scene::Scene;

namespace {

void expectNear(const QVector3D& actual, const QVector3D& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-3);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-3);
    EXPECT_NEAR(actual.z(), expected.z(), 1e-3);
}

// Sets the position before the node joins its parent, so a parent that is already in a scene gets
// no separate move. The returned pointer is a second holder beside the parent.
NodePtr child(const NodePtr& parent, const QString& name, const QVector3D& position = {}) {
    NodePtr made = Node::make(name);
    made->setPosition(position);
    parent->addChildNode(made);
    return made;
}

} // namespace

TEST(SceneNodes, FindByNameLooksAtTheChildrenBeforeTheirDescendants) {
    Scene scene;
    NodePtr first = Node::make(QStringLiteral("first"));
    scene.rootNode()->addChildNode(first);
    NodePtr deep = child(first, QStringLiteral("wanted"));
    child(deep, QStringLiteral("deeper"));
    NodePtr second = Node::make(QStringLiteral("second"));
    scene.rootNode()->addChildNode(second);
    NodePtr shallow = child(second, QStringLiteral("other"));

    EXPECT_EQ(scene.rootNode()->childNodeWithName(QStringLiteral("wanted"), true), deep.get());
    // With false only direct children are searched, and "wanted" is one level further down, below
    // "first".
    EXPECT_EQ(scene.rootNode()->childNodeWithName(QStringLiteral("wanted"), false), nullptr);
    EXPECT_EQ(scene.rootNode()->childNodeWithName(QStringLiteral("second"), false), second.get());
    EXPECT_EQ(scene.rootNode()->childNodeWithName(QStringLiteral("deeper"), true)->parent(), deep.get());
    EXPECT_EQ(scene.rootNode()->childNodeWithName(QStringLiteral("none"), true), nullptr);
    // The node was added to second, not to the root; it finds its scene through its parents.
    EXPECT_EQ(shallow->scene(), &scene);
}

TEST(SceneNodes, WorldPlacesComposeTheParentsTurnsAndPlaces) {
    struct Case {
        const char* name;
        QVector3D parentPosition, parentAngles, childPosition, world;
    };
    // Angles are in radians, so this is a quarter turn.
    const float right = float(M_PI / 2);
    // The last row fixes the order of turns: {1, 0, 0} goes to {0, 0, -1} about y and then to {0,
    // 1, 0} about x. With x first, the point would end at {0, 0, -1}. In the second row {0, 0, 6}
    // turns to {6, 0, 0}, and -205 + 6 = -199.
    const Case cases[] = {
        {"no turn", {1, 2, 3}, {}, {0, 0, 6}, {1, 2, 9}},
        {"a quarter turn about y", {-205, 140, -200}, {0, right, 0}, {0, 0, 6}, {-199, 140, -200}},
        {"a quarter turn back about x", {0, 0, -200}, {-right, 0, 0}, {0, 1, 0}, {0, 0, -201}},
        {"turns apply z, then y, then x", {}, {right, right, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodePtr parent = Node::make();
        parent->setPosition(c.parentPosition);
        parent->setEulerAngles(c.parentAngles);
        NodePtr inner = child(parent, QStringLiteral("inner"), c.childPosition);
        expectNear(inner->worldPosition(), c.world);
    }
}

TEST(SceneNodes, TheSceneAnnouncesChangesOfItsOwnNodesOnly) {
    Scene scene;
    // The spies are connected before any node exists, so their counts cover everything that
    // follows.
    QSignalSpy added(&scene, &Scene::nodeAdded);
    QSignalSpy removing(&scene, &Scene::nodeRemoving);
    QSignalSpy moved(&scene, &Scene::nodeMoved);
    QSignalSpy changed(&scene, &Scene::nodeChanged);

    NodePtr branch = Node::make(QStringLiteral("branch"));
    NodePtr leaf = child(branch, QStringLiteral("leaf"));
    leaf->setPosition({1, 0, 0});
    EXPECT_EQ(added.count() + moved.count(), 0) << "not in a scene yet";

    scene.rootNode()->addChildNode(branch);
    ASSERT_EQ(added.count(), 1) << "a whole subtree joins at once";
    // The one signal carries the top of the subtree; the leaf below it is not announced by itself.
    EXPECT_EQ(added.at(0).at(0).value<Node*>(), branch.get());

    leaf->setPosition({2, 0, 0});
    // The same position again is no change and must not be announced.
    leaf->setPosition({2, 0, 0});
    EXPECT_EQ(moved.count(), 1);
    // New geometry is reported through nodeChanged, apart from moves.
    leaf->setGeometry(Geometry::box(1, 1, 1));
    EXPECT_EQ(changed.count(), 1);

    // Watches the node without holding it. After the removal branch no longer holds it, so the
    // local pointer is the last holder and its reset must destroy the node.
    const std::weak_ptr<Node> watched = leaf;
    leaf->removeFromParentNode();
    ASSERT_EQ(removing.count(), 1);
    EXPECT_EQ(removing.at(0).at(0).value<Node*>(), leaf.get());
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_TRUE(branch->childNodes().isEmpty());
    leaf.reset();
    EXPECT_TRUE(watched.expired()) << "a removed node ends with its last holder";
}

TEST(SceneNodes, ANodeMovedToAnotherParentLeavesTheFirst) {
    NodePtr a = Node::make();
    NodePtr b = Node::make();
    NodePtr moving = child(a, QStringLiteral("moving"));
    // addChildNode alone has to detach the node from its old parent; nothing here removes it from
    // a first.
    b->addChildNode(moving);
    EXPECT_TRUE(a->childNodes().isEmpty());
    EXPECT_EQ(moving->parent(), b.get());
}

TEST(SceneNodes, TheSceneGathersItsCameraLightsAndBounds) {
    Scene scene;
    EXPECT_EQ(scene.firstCameraNode(), nullptr);
    // Without geometry there is no box at all, rather than an empty one at the origin.
    EXPECT_FALSE(scene.boundingBox());

    NodePtr wall = Node::make();
    wall->setGeometry(Geometry::box(420, 280, 10));
    wall->setPosition({0, 140, -405});
    scene.rootNode()->addChildNode(wall);
    NodePtr floor = Node::make();
    floor->setGeometry(Geometry::plane(400, 400));
    floor->setEulerAngles({float(-M_PI / 2), 0, 0});
    floor->setPosition({0, 0, -200});
    scene.rootNode()->addChildNode(floor);
    const auto box = scene.boundingBox();
    ASSERT_TRUE(box);
    // The wall spans x from -210 to 210, y from 0 to 280 and z from -410 to -400. The floor,
    // turned flat, spans x from -200 to 200 and z from -400 to 0 at y = 0. The box around both
    // takes its far side from the wall and its near side from the floor.
    expectNear(box->first, {-210, 0, -410});
    expectNear(box->second, {210, 280, 0});

    for (float level : {0.1f, 0.15f}) {
        NodePtr ambient = Node::make();
        ambient->setLight(
            kit::scene::Light{kit::scene::Light::Type::Ambient, QColor::fromRgbF(level, level, level)});
        scene.rootNode()->addChildNode(ambient);
    }
    NodePtr omni = Node::make();
    omni->setLight(kit::scene::Light{kit::scene::Light::Type::Omni, Qt::white});
    scene.rootNode()->addChildNode(omni);
    // The ambient lights add up, 0.1 + 0.15; the white omni light must not count.
    EXPECT_NEAR(scene.ambientLight().redF(), 0.25, 0.01);

    // The camera is three levels below the root, so the search has to go through all descendants.
    NodePtr holder = child(wall, QStringLiteral("holder"));
    NodePtr camera = child(holder, QStringLiteral("camera"));
    camera->setCamera(kit::scene::Camera{});
    EXPECT_EQ(scene.firstCameraNode(), camera.get());
}

TEST(SceneNodes, ALookAtConstraintFollowsItsTargetWhileItLives) {
    NodePtr target = Node::make();
    target->setPosition({0, 140, -405});
    NodePtr camera = Node::make();
    EXPECT_FALSE(camera->lookAtPoint());
    camera->setLookAt(kit::scene::LookAtConstraint{target, {5, 0, 0}});
    // The constraint's offset is added to the target's position: 0 + 5 in x.
    expectNear(*camera->lookAtPoint(), {5, 140, -405});
    // The point is worked out anew on each call, so it follows the target without the constraint
    // being set again.
    target->setPosition({0, 0, 0});
    expectNear(*camera->lookAtPoint(), {5, 0, 0});
    // This was the last holder. The constraint must not keep the target alive, and the camera then
    // has no point to look at.
    target.reset();
    EXPECT_FALSE(camera->lookAtPoint());
}

#pragma once

#include "kit/scene/Material.h"

#include <QList>
#include <QVector3D>

namespace kit::scene {

// A shape centred on its node: a box (width along x, height along y, length along z) or a plane in
// the node's xy plane facing +z. A geometry without materials is drawn in the default material
// (white diffuse, black specular).
struct Geometry {
    enum class Kind { Box, Plane };

    Kind kind = Kind::Box;
    double width = 1;
    double height = 1;
    double length = 0;
    double chamferRadius = 0;
    QList<MaterialPtr> materials;

    static Geometry box(double width, double height, double length, double chamferRadius = 0) {
        return {Kind::Box, width, height, length, chamferRadius, {}};
    }
    static Geometry plane(double width, double height) { return {Kind::Plane, width, height, 0, 0, {}}; }

    MaterialPtr firstMaterial() const { return materials.isEmpty() ? nullptr : materials.first(); }
    // The size of the box that holds the shape.
    QVector3D extent() const { return QVector3D(float(width), float(height), float(length)); }
};

// A point of view. The field of view is vertical, in degrees; with automaticallyAdjustsZRange the
// renderer picks the near and far planes to hold the scene.
struct Camera {
    double fieldOfView = 60;
    double zNear = 1;
    double zFar = 100;
    bool automaticallyAdjustsZRange = false;
};

// Ambient light lights every surface evenly; an omni light shines from its node in every direction
// with no fall-off.
struct Light {
    enum class Type { Ambient, Omni };

    Type type = Type::Omni;
    QColor color = Qt::white;
};

} // namespace kit::scene

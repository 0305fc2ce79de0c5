#pragma once

#include "kit/scene/Node.h"

#include <QPointF>
#include <QSize>
#include <QVector3D>

namespace kit::scene {

// The user's control of a camera node that looks at a point through its look-at constraint: a drag
// orbits around that point, the wheel moves nearer or farther along the line of sight, a secondary
// drag pans (camera and point together). The camera never comes nearer to the point than the
// minimum distance, so the line of sight never degenerates. A camera without a look-at constraint
// is left alone.
class CameraControl {
public:
    // Degrees of turn per pixel dragged.
    static constexpr double kDegreesPerPixel = 0.4;
    // The share of the distance to the point that one wheel step (120 eighths of a degree) moves.
    static constexpr double kDollyPerStep = 0.1;
    // Orbiting stops this far short of straight above or below the point.
    static constexpr double kMaxElevationDegrees = 85;

    explicit CameraControl(double minimumDistance = 1)
        : minimumDistance_(minimumDistance) {}

    double minimumDistance() const { return minimumDistance_; }

    void orbit(Node& camera, const QPointF& dragged) const;
    // Positive steps move nearer.
    void dolly(Node& camera, double steps) const;
    // `viewport` is the size of the view in pixels, so that the scene follows the pointer.
    void pan(Node& camera, const QPointF& dragged, const QSize& viewport) const;
    // Moves the camera to `position` (in its parent's space), stopping on the way where it would
    // come nearer to the look-at point than the minimum distance.
    void moveTo(Node& camera, const QVector3D& position) const;

private:
    void placeInWorld(Node& camera, const QVector3D& world) const;

    double minimumDistance_;
};

} // namespace kit::scene

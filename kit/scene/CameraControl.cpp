/*
 * Works out new camera positions in world space from the camera's offset to its look-at point, and
 * writes them back through placeInWorld, which converts them to the parent's space. No state is
 * kept between calls: each one reads the node afresh, so drags may arrive in any order. Without a
 * look-at point, orbit, dolly and pan do nothing, while moveTo sets the position unchecked.
 */
#include "kit/scene/CameraControl.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace kit::scene {

void CameraControl::placeInWorld(Node& camera, const QVector3D& world) const {
    const QMatrix4x4 parentWorld = camera.parent() ? camera.parent()->worldTransform() : QMatrix4x4();
    camera.setPosition(parentWorld.inverted().map(world));
}

void CameraControl::orbit(Node& camera, const QPointF& dragged) const {
    const std::optional<QVector3D> centre = camera.lookAtPoint();
    if (!centre) return;
    const QVector3D offset = camera.worldPosition() - *centre;
    const double distance = offset.length();
    if (distance <= 0) return;
    double azimuth = std::atan2(offset.x(), offset.z());
    // Rounding can push the ratio slightly past 1, where asin gives NaN, hence the clamp.
    double elevation = std::asin(std::clamp(offset.y() / distance, -1.0, 1.0));
    azimuth -= qDegreesToRadians(dragged.x() * kDegreesPerPixel);
    const double limit = qDegreesToRadians(kMaxElevationDegrees);
    // Staying within 85 degrees keeps the line of sight from running parallel to the +y up
    // direction. A drag of 100 pixels turns by 40 degrees.
    elevation = std::clamp(elevation + qDegreesToRadians(dragged.y() * kDegreesPerPixel), -limit, limit);
    const QVector3D turned(float(distance * std::cos(elevation) * std::sin(azimuth)),
                           float(distance * std::sin(elevation)),
                           float(distance * std::cos(elevation) * std::cos(azimuth)));
    placeInWorld(camera, *centre + turned);
}

void CameraControl::dolly(Node& camera, double steps) const {
    const std::optional<QVector3D> centre = camera.lookAtPoint();
    if (!centre) return;
    const QVector3D position = camera.worldPosition();
    const double distance = (*centre - position).length();
    if (distance <= 0) return;
    // Steps compound: from distance 10, one step gives 9, two give 8.1, and minus one gives about
    // 11.1.
    const double wanted = std::max(minimumDistance_, distance * std::pow(1 - kDollyPerStep, steps));
    placeInWorld(camera, *centre + (position - *centre) * float(wanted / distance));
}

void CameraControl::pan(Node& camera, const QPointF& dragged, const QSize& viewport) const {
    const std::optional<QVector3D> centre = camera.lookAtPoint();
    if (!centre || viewport.height() <= 0) return;
    const QVector3D position = camera.worldPosition();
    const QVector3D forward = (*centre - position).normalized();
    QVector3D right = QVector3D::crossProduct(forward, QVector3D(0, 1, 0)).normalized();
    // Looking straight up or down makes the cross product zero, so x stands in.
    if (right.isNull()) right = QVector3D(1, 0, 0);
    const QVector3D up = QVector3D::crossProduct(right, forward);
    const double fieldOfView = camera.camera() ? camera.camera()->fieldOfView : 60;
    // The height visible at the point's distance, divided by the pixels: at distance 10, 60
    // degrees and 1000 pixels, about 0.0115 units each.
    const double unitsPerPixel =
        2 * (*centre - position).length() * std::tan(qDegreesToRadians(fieldOfView) / 2) / viewport.height();
    const QVector3D shift = (right * float(-dragged.x()) + up * float(dragged.y())) * float(unitsPerPixel);
    LookAtConstraint constraint = *camera.lookAt();
    constraint.targetOffset += shift;
    // Both setters announce a move; the second announcement finds camera and point shifted alike.
    placeInWorld(camera, position + shift);
    camera.setLookAt(constraint);
}

void CameraControl::moveTo(Node& camera, const QVector3D& position) const {
    const std::optional<QVector3D> centre = camera.lookAtPoint();
    const QMatrix4x4 parentWorld = camera.parent() ? camera.parent()->worldTransform() : QMatrix4x4();
    const QVector3D from = camera.worldPosition();
    const QVector3D to = parentWorld.map(position);
    if (!centre || (to - *centre).length() >= minimumDistance_) {
        camera.setPosition(position);
        return;
    }
    // The first point of the way from `from` to `to` at the minimum distance from the centre.
    const QVector3D way = to - from;
    const QVector3D rel = from - *centre;
    const double a = QVector3D::dotProduct(way, way);
    const double b = 2 * QVector3D::dotProduct(way, rel);
    const double c = QVector3D::dotProduct(rel, rel) - minimumDistance_ * minimumDistance_;
    const double discriminant = b * b - 4 * a * c;
    if (a <= 0 || c < 0 || discriminant < 0) return; // already too near: stay
    // The smaller root is where the way enters the sphere around the centre. From z = 10 to 0 with
    // minimum 1: a = 100, b = -200, c = 99, so t = 0.9 and the camera stops at z = 1.
    const double t = (-b - std::sqrt(discriminant)) / (2 * a);
    placeInWorld(camera, from + way * float(std::clamp(t, 0.0, 1.0)));
}

} // namespace kit::scene

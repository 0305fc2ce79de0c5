/*
 * Maps a floating-point value onto the whole-number positions 0 to steps_ of a QSlider and back.
 * value_ holds the exact number; the setters clamp it, then placeKnob rounds it to the nearest
 * position. placing_ marks such moves, so knobMoved takes up and announces only the others.
 */
#include "kit/ui/FloatSlider.h"

#include <algorithm>
#include <cmath>

namespace kit::ui {

FloatSlider::FloatSlider(QWidget* parent)
    : FloatSlider(Qt::Horizontal, parent) {}

FloatSlider::FloatSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
    setSteps(steps_);
    connect(this, &QSlider::valueChanged, this, &FloatSlider::knobMoved);
}

void FloatSlider::setFloatMinimum(double minimum) {
    if (!std::isfinite(minimum)) return;
    minimum_ = minimum;
    if (maximum_ < minimum_) maximum_ = minimum_;
    setFloatValue(value_);
}

void FloatSlider::setFloatMaximum(double maximum) {
    if (!std::isfinite(maximum)) return;
    maximum_ = maximum;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setFloatValue(value_);
}

void FloatSlider::setSteps(int steps) {
    steps_ = std::max(1, steps);
    // Shrinking the range can move the knob and emit valueChanged, which would overwrite value_
    // with a rounded step.
    placing_ = true;
    setRange(0, steps_);
    setPageStep(std::max(1, steps_ / 20));
    placing_ = false;
    placeKnob();
}

void FloatSlider::setFloatValue(double value) {
    if (!std::isfinite(value)) return;
    value_ = std::clamp(value, minimum_, maximum_);
    placeKnob();
}

void FloatSlider::placeKnob() {
    const double span = maximum_ - minimum_;
    const int position = span > 0 ? int(std::lround((value_ - minimum_) / span * steps_)) : 0;
    placing_ = true;
    setValue(position);
    placing_ = false;
}

void FloatSlider::knobMoved(int position) {
    if (placing_) return;
    // Position 250 of 1000 between 0 and 2 gives 0.5; the last position yields maximum_ itself,
    // without rounding error.
    value_ = position >= steps_ ? maximum_ : minimum_ + (maximum_ - minimum_) * position / steps_;
    emit floatValueMoved(value_);
}

} // namespace kit::ui

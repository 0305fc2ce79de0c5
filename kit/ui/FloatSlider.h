#pragma once

#include <QSlider>

namespace kit::ui {

// A slider whose value is a floating-point number between floatMinimum and floatMaximum. The value
// set by the program is kept exactly (held to the range), so a neutral value stays neutral; the
// knob moves in `steps` even steps between the ends. Moving the knob (mouse, wheel or keyboard)
// emits floatValueMoved with the new value, the slider's action; setting the value does not.
class FloatSlider : public QSlider {
    Q_OBJECT
    Q_PROPERTY(double floatMinimum READ floatMinimum WRITE setFloatMinimum)
    Q_PROPERTY(double floatMaximum READ floatMaximum WRITE setFloatMaximum)
    Q_PROPERTY(double floatValue READ floatValue WRITE setFloatValue)
    Q_PROPERTY(int steps READ steps WRITE setSteps)
public:
    explicit FloatSlider(QWidget* parent = nullptr);
    explicit FloatSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    double floatMinimum() const { return minimum_; }
    void setFloatMinimum(double minimum);
    double floatMaximum() const { return maximum_; }
    void setFloatMaximum(double maximum);
    int steps() const { return steps_; }
    void setSteps(int steps);

    double floatValue() const { return value_; }
    // A value that is not finite leaves the slider as it is.
    void setFloatValue(double value);

signals:
    void floatValueMoved(double value);

private:
    void placeKnob();
    void knobMoved(int position);

    double minimum_ = 0;
    double maximum_ = 1;
    double value_ = 0;
    int steps_ = 1000;
    bool placing_ = false;
};

} // namespace kit::ui

/*
 * Turns a bound value into a widget's enabled or hidden state. The two factories at the end build
 * the same StateBinding and differ in the State they pass. On each update the binding reduces
 * displayValue() to yes or no through holds() and applies that to the widget, and nothing here
 * writes back to the source.
 */
#include "kit/bind/Bind.h"
#include "kit/bind/EnabledState.h"
#include "kit/controllers/Markers.h"
#include "kit/data/Numbers.h"
#include "kit/data/Object.h"

namespace kit::bind {

namespace {

// True as a condition: a true Boolean, a non-zero number, an object, a non-empty text or list.
bool holds(const QVariant& value) {
    // Markers and null are settled before the type checks below, so those see real values.
    if (controllers::isMarker(value) || !value.isValid() || isNumber(value)) return isTrue(value);
    if (value.metaType() == QMetaType::fromType<data::Object*>())
        return value.value<data::Object*>() != nullptr;
    if (value.metaType() == QMetaType::fromType<data::ObjectList>())
        return !value.value<data::ObjectList>().isEmpty();
    // Text counts by its length and not its meaning, so "0" and "false" both hold.
    if (value.typeId() == QMetaType::QString) return !value.toString().isEmpty();
    // A valid value of another type, such as a date, holds just by being there.
    return true;
}

class StateBinding final : public Binding {
public:
    enum class State { Enabled, Hidden };

    StateBinding(QWidget* widget, QObject* source, const QString& keyPath, Options options, State state)
        : Binding(widget, source, keyPath, std::move(options))
        , state_(state) {
        refresh();
    }

protected:
    void updateControl() override {
        const bool on = holds(displayValue());
        if (state_ == State::Enabled)
            setEnabledFor(widget(), this, on);
        else
            widget()->setHidden(on);
    }

private:
    State state_;
};

} // namespace

Binding* enabled(QWidget* widget, QObject* source, const QString& keyPath, Options options) {
    return new StateBinding(widget, source, keyPath, std::move(options), StateBinding::State::Enabled);
}

Binding* hidden(QWidget* widget, QObject* source, const QString& keyPath, Options options) {
    return new StateBinding(widget, source, keyPath, std::move(options), StateBinding::State::Hidden);
}

} // namespace kit::bind

/*
 * Filters wheel and polish events on their way to combo and spin boxes that lie, at any depth,
 * inside a scroll area; all other events pass untouched. Without the keyboard focus, a control's
 * wheel event goes to the viewport of the nearest enclosing area instead.
 */
#include "kit/ui/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>

namespace kit::ui {

namespace {

bool isValueControl(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

QScrollArea* enclosingScrollArea(const QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

} // namespace

WheelGuard::WheelGuard(QObject* parent)
    : QObject(parent) {}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Wheel && type != QEvent::Polish) || !isValueControl(watched)) return false;
    auto* control = static_cast<QWidget*>(watched);
    QScrollArea* area = enclosingScrollArea(control);
    if (!area) return false;
    if (type == QEvent::Polish) {
        // The window system gives a wheel-focus control the focus before any filter sees the wheel.
        if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (control->hasFocus()) return false;
    // This event passes the filter again, but a plain viewport is no value control, so it goes
    // through. Returning true then keeps it from the control.
    QCoreApplication::sendEvent(area->viewport(), event);
    return true;
}

} // namespace kit::ui

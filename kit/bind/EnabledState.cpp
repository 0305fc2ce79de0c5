/*
 * Keeps a set of reasons for a widget, in a Disablers child that the widget owns, and enables the
 * widget only while that set is empty. Reasons are compared as pointers and never dereferenced.
 */
#include "kit/bind/EnabledState.h"

#include <QObject>
#include <QSet>
#include <QWidget>

namespace kit::bind {

namespace {

// The reasons that keep a widget disabled, kept by the widget itself.
class Disablers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QSet<const void*> reasons;
};

Disablers* disablersOf(QWidget* widget, bool make) {
    auto* found = widget->findChild<Disablers*>(QString(), Qt::FindDirectChildrenOnly);
    if (!found && make) found = new Disablers(widget);
    return found;
}

void apply(QWidget* widget, const Disablers& disablers) {
    widget->setEnabled(disablers.reasons.isEmpty());
}

} // namespace

void setEnabledFor(QWidget* widget, const void* reason, bool enabled) {
    if (!widget) return;
    Disablers* disablers = disablersOf(widget, true);
    if (enabled)
        disablers->reasons.remove(reason);
    else
        disablers->reasons.insert(reason);
    apply(widget, *disablers);
}

void forgetEnabledReason(QWidget* widget, const void* reason) {
    if (!widget) return;
    // Looks up without creating, and applies only when the reason was really held, so forgetting
    // an unknown reason leaves the widget's state alone.
    if (Disablers* disablers = disablersOf(widget, false); disablers && disablers->reasons.remove(reason))
        apply(widget, *disablers);
}

} // namespace kit::bind

#include "EnabledState.moc"

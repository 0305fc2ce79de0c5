#include "kit/controllers/Observation.h"

#include "kit/controllers/ArrayController.h"
#include "kit/data/Object.h"

#include <QSet>

namespace kit::controllers {

namespace {

using data::Object;
using data::ObjectList;

// The objects a step's value leads on to: a to-one destination or the members of a to-many one.
ObjectList objectsIn(const QVariant& value) {
    if (Object* object = data::objectFrom(value)) return {object};
    if (value.metaType() == QMetaType::fromType<ObjectList>()) return value.value<ObjectList>();
    return {};
}

// The objects a controller's first step leads to; none for keys of the controller itself.
ObjectList objectsOfController(const ArrayController& controller, const QString& key) {
    if (key == QLatin1String("selection") || key == QLatin1String("selectedObjects"))
        return controller.selectedObjects();
    if (key == QLatin1String("arrangedObjects")) return controller.arrangedObjects();
    if (key == QLatin1String("content")) return controller.content();
    return {};
}

// The key a controller signals for its first step: "selectedObjects" changes with "selection".
QString signalledKey(const QString& step) {
    return step == QLatin1String("selectedObjects") ? QStringLiteral("selection") : step;
}

// Calls visit(object, index) for every object whose key steps[index] is on the path, from
// `objects` at step `index` on. A collection operator ("@sum") applies the next step to the same
// objects; "@count" ends the path.
template <typename Visit>
void walk(const ObjectList& objects, const QStringList& steps, int index, Visit&& visit) {
    if (index >= steps.size() || objects.isEmpty()) return;
    const QString& key = steps[index];
    if (key.startsWith(QLatin1Char('@'))) {
        if (key != QLatin1String("@count")) walk(objects, steps, index + 1, visit);
        return;
    }
    ObjectList next;
    QSet<Object*> seen;
    for (Object* object : objects) {
        visit(object, index);
        if (index + 1 == steps.size()) continue;
        for (Object* reached : objectsIn(object->value(key))) {
            if (!seen.contains(reached)) {
                seen.insert(reached);
                next.append(reached);
            }
        }
    }
    walk(next, steps, index + 1, visit);
}

// Walks the whole path from the source.
template <typename Visit> void walkFromSource(QObject* source, const QStringList& steps, Visit&& visit) {
    if (auto* controller = qobject_cast<ArrayController*>(source))
        walk(objectsOfController(*controller, steps.first()), steps, 1, visit);
    else if (auto* object = qobject_cast<Object*>(source))
        walk(ObjectList{object}, steps, 0, visit);
}

} // namespace

Observation::Observation(QObject* source, const QString& keyPath, QObject* receiver,
                         std::function<void()> handler)
    : QObject(receiver)
    , source_(source)
    , keyPath_(keyPath)
    , steps_(keyPath.split(QLatin1Char('.')))
    , handler_(std::make_shared<std::function<void()>>(std::move(handler))) {
    wire();
}

Observation::~Observation() {
    unwire();
}

void Observation::wire() {
    if (!source_ || keyPath_.isEmpty()) return;
    const int last = int(steps_.size()) - 1;
    if (auto* controller = qobject_cast<ArrayController*>(source_.data())) {
        const QString key = signalledKey(steps_.first());
        const bool rewire = last > 0;
        connections_.append(connect(controller, &ArrayController::valueChanged, this,
                                    [this, key, rewire](const QString& changedKey) {
                                        if (changedKey == key) changed(rewire);
                                    }));
    }
    walkFromSource(source_.data(), steps_, [this, last](Object* object, int index) {
        const QString key = steps_[index];
        const bool rewire = index < last;
        connections_.append(
            connect(object, &Object::valueChanged, this, [this, key, rewire](const QString& changedKey) {
                if (changedKey == key) changed(rewire);
            }));
    });
}

void Observation::unwire() {
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
}

// The observed value together with the objects that hold it: a call that began from the same
// snapshot has already seen this state.
QVariant Observation::snapshot() const {
    QVariant value;
    if (auto* controller = qobject_cast<ArrayController*>(source_.data()))
        value = controller->valueForKeyPath(keyPath_);
    else if (auto* object = qobject_cast<Object*>(source_.data()))
        value = object->valueForKeyPath(keyPath_);
    ObjectList holders;
    const int last = int(steps_.size()) - 1;
    walkFromSource(source_.data(), steps_, [&holders, last](Object* object, int index) {
        if (index == last) holders.append(object);
    });
    return QVariantList{value, QVariant::fromValue(holders)};
}

void Observation::changed(bool rewire) {
    if (rewire) {
        unwire();
        wire();
    }
    const QVariant now = snapshot();
    if (!running_.isEmpty() && running_.last() == now) return;
    // The handler may delete this observation: keep the function alive and touch nothing after.
    const QPointer<Observation> self(this);
    const std::shared_ptr<std::function<void()>> handler = handler_;
    running_.append(now);
    (*handler)();
    if (self) running_.removeLast();
}

Observation* observe(QObject* source, const QString& keyPath, QObject* receiver,
                     std::function<void()> handler) {
    return new Observation(source, keyPath, receiver, std::move(handler));
}

} // namespace kit::controllers

#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace kit::controllers {

// Calls a handler whenever the value at a key path of an object or array controller may have
// changed: "nombre", "autor_rel.nombre", "selection.versionImagen", "arrangedObjects.importe",
// "canAdd". Each step through a to-one (or to-many) relationship, a controller's selection or its
// arranged objects is followed, and re-wired when the step's value changes. Derived keys are
// signalled by the objects themselves.
//
// Delivery is synchronous and may nest: a handler that changes what it observes is called again
// inside itself, unless the change left the observed value and the objects holding it as they were
// when that call began (so a handler that writes the value it found does not loop). The handler may
// delete the observation, its receiver or change the source while it runs.
//
// The observation belongs to the receiver and ends with it, with the source, or when deleted.
class Observation : public QObject {
    Q_OBJECT
public:
    Observation(QObject* source, const QString& keyPath, QObject* receiver, std::function<void()> handler);
    ~Observation() override;

    QString keyPath() const { return keyPath_; }
    QObject* source() const { return source_; }

private:
    void wire();
    void unwire();
    void changed(bool rewire);
    QVariant snapshot() const;

    QPointer<QObject> source_;
    QString keyPath_;
    QStringList steps_;
    std::shared_ptr<std::function<void()>> handler_;
    QList<QMetaObject::Connection> connections_;
    QList<QVariant> running_; // what each running call started from, innermost last
};

// Starts an observation of `keyPath` on `source` (a kit::data::Object or an ArrayController).
Observation* observe(QObject* source, const QString& keyPath, QObject* receiver,
                     std::function<void()> handler);

} // namespace kit::controllers

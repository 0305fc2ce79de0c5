#pragma once

#include <QString>
#include <QVariant>

namespace kit::data {

class Object;

// Anything whose values can be read by key path ("autor_rel.nombre", "descripcion.string").
class KeyValueCoding {
public:
    virtual ~KeyValueCoding() = default;
    virtual QVariant valueForKeyPath(const QString& keyPath) const = 0;
    // The record of the store this is, which readers of many records walk faster; null otherwise.
    virtual const Object* asRecord() const { return nullptr; }
};

} // namespace kit::data

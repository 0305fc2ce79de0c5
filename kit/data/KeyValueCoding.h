#pragma once

#include <QString>
#include <QVariant>

namespace kit::data {

// Anything whose values can be read by key path ("autor_rel.nombre", "descripcion.string").
class KeyValueCoding {
public:
    virtual ~KeyValueCoding() = default;
    virtual QVariant valueForKeyPath(const QString& keyPath) const = 0;
};

} // namespace kit::data

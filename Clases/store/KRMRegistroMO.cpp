/*
 * Answers "entidad" through the subclass's override, other keys from Object.
 */
#include "store/KRMRegistroMO.h"

QVariant KRMRegistroMO::value(const QString& key) const {
    if (key == u"entidad") return entidad();
    return Object::value(key);
}

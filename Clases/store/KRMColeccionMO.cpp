#include "store/KRMColeccionMO.h"

QString KRMColeccionMO::entidad() const {
    return QStringLiteral("Collection");
}

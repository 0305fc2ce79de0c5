/*
 * Supplies the display name of the tax line record kind.
 */
#include "store/KRMImpuestoMO.h"

QString KRMImpuestoMO::entidad() const {
    return QStringLiteral("Tax");
}

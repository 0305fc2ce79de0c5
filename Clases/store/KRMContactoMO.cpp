#include "store/KRMContactoMO.h"

QString KRMContactoMO::entidad() const {
    return QStringLiteral("Contact");
}

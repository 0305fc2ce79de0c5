#pragma once

#include "store/KRMRegistroMO.h"

// A tax line of a sale document.
class KRMImpuestoMO : public KRMRegistroMO {
public:
    QString entidad() const override;
};

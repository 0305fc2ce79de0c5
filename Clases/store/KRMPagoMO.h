#pragma once

#include "store/KRMRegistroMO.h"

// A payment of a sale document.
class KRMPagoMO : public KRMRegistroMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
};

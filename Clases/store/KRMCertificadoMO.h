#pragma once

#include "store/KRMRegistroMO.h"

// A certificate for an artwork and a contact.
class KRMCertificadoMO : public KRMRegistroMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
};

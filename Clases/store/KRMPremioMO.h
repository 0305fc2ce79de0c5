#pragma once

#include "store/KRMMO.h"

// A contest or prize of a contact, optionally for one artwork.
class KRMPremioMO : public KRMMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
};

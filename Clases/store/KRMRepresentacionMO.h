#pragma once

#include "store/KRMRegistroMO.h"

// A representation contract with a contact.
class KRMRepresentacionMO : public KRMRegistroMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
};

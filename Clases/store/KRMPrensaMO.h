#pragma once

#include "store/KRMMO.h"

// A press review of a contact.
class KRMPrensaMO : public KRMMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
};

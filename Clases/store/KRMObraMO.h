#pragma once

#include "store/KRMMO.h"

// An artwork of the catalogue.
class KRMObraMO : public KRMMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
};

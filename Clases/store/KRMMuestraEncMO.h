#pragma once

#include "store/KRMMO.h"

// An exhibition with its artworks and guests.
class KRMMuestraEncMO : public KRMMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
};

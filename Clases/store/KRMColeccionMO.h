#pragma once

#include "store/KRMMO.h"

// A collection of artworks; collections nest through a parent.
class KRMColeccionMO : public KRMMO {
public:
    QString entidad() const override;
};

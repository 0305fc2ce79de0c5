#pragma once

#include "store/KRMMO.h"

// An extra photo of a contact or an artwork.
class KRMFotoVariasMO : public KRMMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
};

#pragma once

#include "store/KRMMO.h"

// A person or a company: artist, gallery, collector, buyer, guest, or the user's own record.
class KRMContactoMO : public KRMMO {
public:
    QString entidad() const override;
};

#pragma once

#include "store/KRMMO.h"

// The one settings record of the store: units, record counters, the user's own contact, the automatic update
// switch.
class KRMConfiguracionMO : public KRMMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
};

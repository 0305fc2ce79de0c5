#pragma once

#include "kit/data/Object.h"

// A record that names its kind, for undo action names; the name is also its "entidad" key.
class KRMRegistroMO : public kit::data::Object {
public:
    virtual QString entidad() const = 0;
    QVariant value(const QString& key) const override;
};

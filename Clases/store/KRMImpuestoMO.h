#pragma once

#include "kit/data/Object.h"

// A tax line of a sale document.
class KRMImpuestoMO : public kit::data::Object {
public:
    QString entidad() const;
    QVariant value(const QString& key) const override;
};

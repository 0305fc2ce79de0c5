#pragma once

#include "kit/data/Object.h"

// The header of a sale document.
class KRMOperacionEncMO : public kit::data::Object {
public:
    QString entidad() const;
    QVariant value(const QString& key) const override;
    void awakeFromInsert() override;
};

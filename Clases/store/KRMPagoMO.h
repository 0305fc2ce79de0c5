#pragma once

#include "kit/data/Object.h"

// A payment of a sale document.
class KRMPagoMO : public kit::data::Object {
public:
    QString entidad() const;
    QVariant value(const QString& key) const override;
    void awakeFromInsert() override;
};

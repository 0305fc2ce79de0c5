#pragma once

#include "kit/data/Object.h"

// A representation contract with a contact.
class KRMRepresentacionMO : public kit::data::Object {
public:
    QString entidad() const;
    QVariant value(const QString& key) const override;
    void awakeFromInsert() override;
};

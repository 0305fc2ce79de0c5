#pragma once

#include "kit/data/Object.h"

// A certificate for an artwork and a contact.
class KRMCertificadoMO : public kit::data::Object {
public:
    QString entidad() const;
    QVariant value(const QString& key) const override;
    void awakeFromInsert() override;
};

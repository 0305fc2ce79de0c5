#pragma once

#include "kit/data/Decimal.h"
#include "store/KRMRegistroMO.h"

// The header of a sale document. Amounts are doubles: a single-precision value would lose cents
// above about 131,072.
class KRMOperacionEncMO : public KRMRegistroMO {
public:
    QString entidad() const override;
    QVariant value(const QString& key) const override;
    KeyDependencies keyDependencies() const override;
    void awakeFromInsert() override;

    // Net, plus freight and other charges, less the discount.
    double sub_total() const;
    // The sub-total plus the taxes.
    double total() const;
    // What remains to be paid.
    kit::data::Decimal saldo() const;
    // Whether the document has a buyer.
    bool verificada() const;
};

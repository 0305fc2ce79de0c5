#pragma once

#include "kit/data/Decimal.h"
#include "store/KRMRegistroMO.h"

// The header of a sale document. Its amounts are reckoned in exact decimals to the currency's minor
// unit and stored as doubles: a single-precision value would lose cents above about 131,072.
class KRMOperacionEncMO : public KRMRegistroMO {
public:
    QString entidad() const override;
    QVariant value(const QString& key) const override;
    KeyDependencies keyDependencies() const override;
    void awakeFromInsert() override;

    // Net, plus freight and other charges, less the discount.
    kit::data::Decimal subTotalExacto() const;
    double sub_total() const { return subTotalExacto().toDouble(); }
    // The sub-total plus the taxes.
    kit::data::Decimal totalExacto() const;
    double total() const { return totalExacto().toDouble(); }
    // What remains to be paid: zero once the payments reach the total to the minor unit.
    kit::data::Decimal saldo() const;
    // Whether the document has a buyer.
    bool verificada() const;
};

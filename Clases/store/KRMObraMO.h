#pragma once

#include "store/KRMMO.h"

// An artwork of the catalogue.
class KRMObraMO : public KRMMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    KeyDependencies keyDependencies() const override;

    // "KRM-" and the artwork number.
    QString codigoKRM() const;
    // The user's own code when it holds more than blanks and tabs, else the automatic one.
    QString codigoSetter() const;
    void setCodigoSetter(const QVariant& codigo);
    // The sizes given, as "50.00 cm x 70.00 cm"; empty when none is.
    QString medidas() const;
    double copiasVendidas() const;
    // 999999 when the copies for sale are not limited.
    qint64 copiasDisponibles() const;
    bool sobrevendida() const;

    static constexpr qint64 sinLimite = 999999;
};

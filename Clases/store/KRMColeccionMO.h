#pragma once

#include "store/KRMMO.h"

// A collection of artworks; collections nest through a parent.
class KRMColeccionMO : public KRMMO {
public:
    QString entidad() const override;
    QVariant value(const QString& key) const override;
    KeyDependencies keyDependencies() const override;

    // Over the document lines of the collection's own artworks (not those of its children): the
    // amounts and the copies, each line's value truncated to an integer.
    qint64 ventasImporte() const;
    qint64 obrasVendidas() const;
};

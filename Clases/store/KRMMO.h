#pragma once

#include "kit/data/Object.h"

// The base of every record that carries a photo: its record number, its three photo files in the
// data folder's "imagenes" folder, and the in-memory markers that tell observers a photo or a
// related record changed.
class KRMMO : public kit::data::Object {
public:
    // The display name of the record kind, used in undo action names.
    virtual QString entidad() const;

    QVariant value(const QString& key) const override;
    QStringList transientKeys() const override;
    void awakeFromInsert() override;

    // Raised by one after the record's photo files change.
    qint64 versionImagen() const;
    void setVersionImagen(qint64 version);
    // The decimal digits of registroId; "0" without one.
    QString imagenUID() const;
};

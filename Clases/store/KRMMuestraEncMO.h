#pragma once

#include "store/KRMMO.h"

// An exhibition with its artworks and guests.
class KRMMuestraEncMO : public KRMMO {
public:
    QString entidad() const override;
    void awakeFromInsert() override;
    QVariant value(const QString& key) const override;
    KeyDependencies keyDependencies() const override;

    // The distinct authors of the artworks shown (not the declared artists).
    kit::data::ObjectList artistas() const;
    // Their common names joined by " - "; "No artist" when there is none.
    QString listadoDeArtistas() const;
};

#pragma once

#include "store/KRMMO.h"

#include <memory>

// A person or a company: artist, gallery, collector, buyer, guest, or the user's own record.
class KRMContactoMO : public KRMMO {
public:
    QString entidad() const override;
    QVariant value(const QString& key) const override;
    KeyDependencies keyDependencies() const override;

    // "Paz, Ana", "Acme", "Acme(Paz, Ana)" or "Paz, Ana(Acme)"; absent without a name, or with a
    // person and a company when it is not known which the contact is.
    QVariant nombreCompleto() const;
    // "Ana Paz" or "Acme"; absent in the same cases.
    QVariant nombreComun() const;
    // The balance of the documents that name the contact as buyer.
    QVariant saldo() const;
    // The exhibitions and prizes of the contact's artworks; the ordered forms go by date, oldest
    // first, with undated records last.
    kit::data::ObjectList muestras() const;
    kit::data::ObjectList muestrasOrdenadas() const;
    kit::data::ObjectList premios() const;
    kit::data::ObjectList premiosOrdenados() const;
    // Over the document lines of the contact's artworks: the amounts and the copies, each line's
    // value truncated to an integer.
    qint64 ventasImporte() const;
    qint64 obrasVendidas() const;

    // Records with a "fecha" ordered by it, oldest first; undated records go last and records of
    // equal date keep their order.
    static kit::data::ObjectList ordenadosPorFecha(kit::data::ObjectList registros);

private:
    struct NombreHecho;
    // A search asks for the full name once for every artwork of an artist: it is kept with the
    // values it was made from and made again when one of them differs.
    mutable std::shared_ptr<const NombreHecho> nombreCompleto_;
};

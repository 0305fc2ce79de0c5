#pragma once

#include "reports/QOREditorialCtr.h"

#include <QPointer>

class KRMContactoMO;
class KRMContrladorMatrizConFotos;

// The card of one contact: its name, the roles it plays and a table of its address, numbers and
// notes beside its photo. It prints the first selected contact of its controller.
class KRMEditorialContacto : public QOREditorialCtr {
public:
    explicit KRMEditorialContacto(KRMContrladorMatrizConFotos* matrizContactos);

    void componer() override;

    // The contact's mid-size photo as stored, or the no-photo placeholder at 72 x 72.
    kit::text::Image imagenContacto(const KRMContactoMO* contacto) const;

    const QPointer<KRMContrladorMatrizConFotos> matrizContactos;
};

#pragma once

#include "reports/KRMEditorialListaPrecios.h"
#include "reports/QOREditorialCtr.h"

#include <QPointer>

class KRMContrladorMatrizConFotos;
class KRMMO;
namespace kit::controllers {
class ArrayController;
}

// The report of one exhibition: its name, artists, kind, photo, place, curator and opening date,
// then a row per artwork shown, as the price list prints it.
class KRMEditorialMuestra : public QOREditorialCtr {
public:
    KRMEditorialMuestra(KRMContrladorMatrizConFotos* matrizMuestrasEnc,
                        kit::controllers::ArrayController* matrizDetObras);

    void componer() override;

    // The record's photo with its adjustments, or the placeholder at 250 x 250.
    kit::text::Image imagenFiltrada(const KRMMO* registro) const;

    const QPointer<KRMContrladorMatrizConFotos> matrizMuestrasEnc;
    const QPointer<kit::controllers::ArrayController> matrizDetObras;

private:
    // Lends its artwork rows; it lists nothing of its own.
    const KRMEditorialListaPrecios filas_;
};

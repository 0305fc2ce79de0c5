#pragma once

#include "reports/QOREditorialCtr.h"

#include <QDateTime>
#include <QPointer>

namespace kit::controllers {
class ArrayController;
}

// The sales list, on landscape pages: a title with the date range, the printing date, and a table
// of the documents the sales controller arranges (from the last arranged to the first) with a
// totals row.
class KRMEditorialListadoVentas : public QOREditorialCtr {
public:
    // `fechaDesde` and `fechaHasta` are printed in the title only: they are the range whose
    // documents the controller arranges.
    KRMEditorialListadoVentas(kit::controllers::ArrayController* matrizOperacionEnc,
                              const QDateTime& fechaDesde, const QDateTime& fechaHasta);

    std::unique_ptr<kit::text::PrintOperation> operacionImpresion(QOREditorialVista* vista) override;
    kit::text::PrintInfo infoImpresion() const override;
    void componer() override;

    const QPointer<kit::controllers::ArrayController> matrizOperacionEnc;
    const QDateTime fechaDesde;
    const QDateTime fechaHasta;
};

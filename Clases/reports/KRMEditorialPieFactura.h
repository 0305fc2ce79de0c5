#pragma once

#include "reports/QOREditorialPie.h"

#include <QPointer>

class KRMEditorialFactura;
namespace kit::controllers {
class ArrayController;
}

// The invoice's footer: a thin rule at the top of the footer area of every page and, on the last
// page only, the table of the document's totals (subtotal, taxes, total, payments, balance).
class KRMEditorialPieFactura : public QOREditorialPie {
public:
    // `editorialFactura` owns this footer; the footer uses its fonts, colours and cell builder.
    KRMEditorialPieFactura(kit::controllers::ArrayController* matrizOperacionEnc,
                           const KRMEditorialFactura* editorialFactura);

    kit::text::AttributedString armarTextoPie() override;
    std::optional<kit::text::Image> armarImagenPie() override;
    void dibujarPie(QPainter& painter, const QSizeF& borde) override;

    const QPointer<kit::controllers::ArrayController> matrizOperacionEnc;
    const KRMEditorialFactura* const editorialFactura;
};

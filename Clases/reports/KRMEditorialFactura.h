#pragma once

#include "reports/QOREditorialCtr.h"

#include <QPointer>

class KRMOperacionDetMO;
namespace kit::controllers {
class ArrayController;
}

// The invoice of the first selected document of the sales controller: one six-column table with
// the studio's heading, the buyer, the lines with their thumbnails, shipping, other charges,
// discount, taxes, the invoice total and the payments. The summary of totals is drawn by the
// invoice footer on the last page.
class KRMEditorialFactura : public QOREditorialCtr {
public:
    explicit KRMEditorialFactura(kit::controllers::ArrayController* matrizOperacionEnc);

    void componer() override;
    // The picture of a line's thumbnail: its artwork's photo, else a placeholder at 48 x 48.
    kit::text::Image miniaturaItem(const KRMOperacionDetMO* linea) const;

    const QPointer<kit::controllers::ArrayController> matrizOperacionEnc;
};

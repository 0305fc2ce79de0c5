#pragma once

#include "reports/QOREditorialCtr.h"

#include <QPointer>

class KRMContrladorMatrizConFotos;

// One press review: its name, medium and date, the clipping's photo (or the placeholder) centred
// at most 250 points on its longer side, and the review's text. It prints the first selected
// review of its controller, or nothing.
class KRMEditorialPrensa : public QOREditorialCtr {
public:
    explicit KRMEditorialPrensa(KRMContrladorMatrizConFotos* matrizPrensa);

    void componer() override;

    const QPointer<KRMContrladorMatrizConFotos> matrizPrensa;
};

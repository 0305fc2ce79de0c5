#pragma once

#include "reports/QOREditorialCtr.h"

#include <QPointer>

class KRMContrladorMatrizConFotos;
class KRMObraMO;

// The card of one artwork: its photo over the page and, in a band near the bottom, the author and
// title at the left and the details at the right of a thin rule. It composes no text and draws
// the first selected artwork straight onto its one page.
class KRMEditorialTarjeta : public QOREditorialCtr {
public:
    explicit KRMEditorialTarjeta(KRMContrladorMatrizConFotos* matrizObras);

    void componer() override;
    void dibujarPagina(QPainter& painter, const QRectF& rect) override;

    // The artwork's photo with its adjustments, or the placeholder filling the box.
    kit::text::Image imagenObra(const QRectF& caja, const KRMObraMO* obra) const;

    const QPointer<KRMContrladorMatrizConFotos> matrizObras;

    // The two text blocks of the card, as they are drawn.
    kit::text::AttributedString bloqueTitulo(const KRMObraMO* obra) const;
    kit::text::AttributedString bloqueDetalles(const KRMObraMO* obra) const;
};

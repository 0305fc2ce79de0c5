/*
 * Supplies the invoice footer: a thin rule and a table with five totals of the first selected
 * document. armarTextoPie() builds the table with the fonts, colours and formats of the invoice
 * report, so the footer matches the body above it. dibujarPie() places the footer within the page
 * margins, draws the rule on each page it is called for and holds the totals back until the last.
 */
#include "reports/KRMEditorialPieFactura.h"

#include "reports/KRMEditorialFactura.h"
#include "store/KRMOperacionEncMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/core/Diagnostic.h"
#include "kit/text/Document.h"
#include "kit/text/PrintOperation.h"

#include <QPainter>

using namespace kit::text;

KRMEditorialPieFactura::KRMEditorialPieFactura(kit::controllers::ArrayController* matrizOperacionEnc,
                                               const KRMEditorialFactura* editorialFactura)
    : matrizOperacionEnc(matrizOperacionEnc)
    , editorialFactura(editorialFactura) {}

AttributedString KRMEditorialPieFactura::armarTextoPie() {
    const kit::data::ObjectList elegidos =
        matrizOperacionEnc ? matrizOperacionEnc->selectedObjects() : kit::data::ObjectList();
    auto* documento = elegidos.isEmpty() ? nullptr : dynamic_cast<KRMOperacionEncMO*>(elegidos.first());
    // Both the document and the invoice report are needed; without either, a diagnostic is written
    // and a single blank stands in for the table.
    if (!documento || !editorialFactura) {
        kit::writeDiagnostic(QStringLiteral("Sin texto pie. No deberia ocurrir"));
        return AttributedString(QStringLiteral(" "));
    }
    const KRMEditorialFactura& e = *editorialFactura;
    AttributedString texto(QString(), e.atributosTexto(Alignment::Natural, e.fuenteNormal, e.colorNormal));
    auto tabla = std::make_shared<TextTable>(5);
    tabla->layoutAlgorithm = TextTable::Layout::Fixed;
    tabla->collapsesBorders = true;
    const auto nada = std::nullopt;
    // These headings and `valores` below are matched by position, so they must keep the same order
    // and the same count as the table's columns.
    const char* titulos[] = {"Subtotal", "Taxes", "Total Invoice", "Payments", "Balance"};
    for (int columna = 0; columna < 5; ++columna)
        texto.append(e.celdaTexto(QString::fromLatin1(titulos[columna]), tabla, e.fuenteSubtitulo, nada,
                                  e.colorSuave, nada, 0, 1, columna, 1, Alignment::Right, nada, 0));
    const QVariant valores[] = {documento->sub_total(), documento->value("total_impuestos"),
                                documento->total(), documento->value("total_pagos"),
                                QVariant::fromValue(documento->saldo())};
    for (int columna = 0; columna < 5; ++columna)
        texto.append(e.celdaTexto(e.formateoMoneda.stringForObjectValue(valores[columna]), tabla,
                                  e.fuenteDestacado, nada, nada, nada, 1, 1, columna, 1, Alignment::Right,
                                  VerticalAlignment::Baseline, 0));
    return texto;
}

// The empty optional means that this footer has no picture.
std::optional<Image> KRMEditorialPieFactura::armarImagenPie() {
    return std::nullopt;
}

void KRMEditorialPieFactura::dibujarPie(QPainter& painter, const QSizeF& borde) {
    const double izquierdo = margenIzquierdoImpresion();
    const double derecho = margenDerechoImpresion();
    // The box is measured from the page's bottom edge. On a page of 600 x 800 with side margins of
    // 40, a bottom margin of 30 and a footer height of 60, it starts at (40, 710) and measures 520
    // x 60.
    const double alto = altoPie();
    const QRectF caja(izquierdo, borde.height() - margenInferiorPie() - alto,
                      borde.width() - izquierdo - derecho, alto);
    // Drawn before the page check below, so the rule also appears on pages without totals.
    painter.fillRect(QRectF(caja.x(), caja.y(), caja.width(), 0.25), colorDestacado);

    // The totals only on the last page; outside a print job there is only one.
    if (const PrintOperation* operacion = PrintOperation::current();
        operacion && operacion->currentPage() != operacion->pageCount())
        return;
    // In a job of three pages, pages 1 and 2 have returned above and page 3 gets here.
    drawText(painter, textoPie(), caja);
}

/*
 * Chooses the sales report from the tab's name, builds it and prints it through the catalogue's
 * imprimir.
 */
#include "reports/KRMImpresionVentas.h"

#include "reports/KRMEditorialFactura.h"
#include "reports/KRMEditorialListadoVentas.h"
#include "reports/KRMEditorialPieFactura.h"
#include "reports/KRMImpresionCatalogo.h"

namespace KRMImpresionVentas {

void imprimir(const QString& pestana, kit::controllers::ArrayController* matrizOpEnc,
              const QDateTime& desdeAplicado, const QDateTime& hastaAplicado, QWidget* ventana) {
    if (pestana == QLatin1String("Listado")) {
        KRMImpresionCatalogo::imprimir(
            std::make_shared<KRMEditorialListadoVentas>(matrizOpEnc, desdeAplicado, hastaAplicado), ventana);
        return;
    }
    auto factura = std::make_shared<KRMEditorialFactura>(matrizOpEnc);
    // Replaces the base's footer before printing starts, since margenInferior depends on it. The
    // invoice owns the footer, so the footer points back with a raw pointer; a shared one would
    // form a cycle.
    factura->setPieDePagina(std::make_unique<KRMEditorialPieFactura>(matrizOpEnc, factura.get()));
    KRMImpresionCatalogo::imprimir(factura, ventana);
}

} // namespace KRMImpresionVentas

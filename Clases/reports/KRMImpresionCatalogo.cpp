/*
 * Builds a report on the controllers it is given and passes it to imprimir, which wraps it in a
 * view and prints it. imprimir takes the base class, so other sections' reports can use it too.
 */
#include "reports/KRMImpresionCatalogo.h"

#include "reports/KRMEditorialListaPrecios.h"
#include "reports/KRMEditorialTarjeta.h"
#include "reports/QOREditorialVista.h"

namespace KRMImpresionCatalogo {

void imprimir(const std::shared_ptr<QOREditorialCtr>& editorial, QWidget* ventana) {
    QOREditorialVista vista(editorial);
    vista.imprimir(ventana);
}

void imprimirListaPrecios(KRMContrladorMatrizConFotos* matrizColecciones,
                          KRMContrladorMatrizConFotos* matrizArtistas,
                          KRMContrladorMatrizConFotos* matrizObras, bool soloDisponibles, QWidget* ventana) {
    // Without an artworks controller no print starts; the other two go to the report unchecked.
    if (!matrizObras) return;
    imprimir(std::make_shared<KRMEditorialListaPrecios>(matrizColecciones, matrizArtistas, matrizObras,
                                                        soloDisponibles),
             ventana);
}

void imprimirTarjeta(KRMContrladorMatrizConFotos* matrizObras, QWidget* ventana) {
    if (!matrizObras) return;
    imprimir(std::make_shared<KRMEditorialTarjeta>(matrizObras), ventana);
}

} // namespace KRMImpresionCatalogo

#include "reports/KRMImpresionCatalogo.h"

#include "reports/KRMEditorialListaPrecios.h"
#include "reports/KRMEditorialTarjeta.h"
#include "reports/QOREditorialVista.h"
#include "shell/KRMDelegado.h"

#include "kit/data/Context.h"

namespace KRMImpresionCatalogo {

void imprimir(const std::shared_ptr<QOREditorialCtr>& editorial, QWidget* ventana) {
    // What is still being typed belongs in the report; a refused entry (its field says why) stops
    // the print rather than print what was there before.
    if (KRMDelegado* delegado = KRMDelegado::delegado())
        if (kit::data::Context* contexto = delegado->managedObjectContext();
            contexto && !contexto->commitEditing())
            return;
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

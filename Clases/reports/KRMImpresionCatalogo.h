#pragma once

#include <memory>

class KRMContrladorMatrizConFotos;
class QOREditorialCtr;
class QWidget;

// The print actions of the catalogue's sections: each makes its report on the section's
// controllers and runs the print sequence (print view, componer, print operation, print panel).
// The outcome is not reported: a cancelled panel prints nothing.
namespace KRMImpresionCatalogo {

// The price list of the artworks `matrizObras` shows, headed by the first selected artist of
// `matrizArtistas`, else the first selected collection of `matrizColecciones`, else "Artworks";
// only the artworks with a copy left to sell when `soloDisponibles`.
void imprimirListaPrecios(KRMContrladorMatrizConFotos* matrizColecciones,
                          KRMContrladorMatrizConFotos* matrizArtistas,
                          KRMContrladorMatrizConFotos* matrizObras, bool soloDisponibles, QWidget* ventana);
// The card of the first selected artwork of `matrizObras`.
void imprimirTarjeta(KRMContrladorMatrizConFotos* matrizObras, QWidget* ventana);
// The print sequence of any report, once what is being typed is committed.
void imprimir(const std::shared_ptr<QOREditorialCtr>& editorial, QWidget* ventana);

} // namespace KRMImpresionCatalogo

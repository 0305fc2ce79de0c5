/*
 * Registration comes before cargarNibPrincipal, so whatever loading the main window file creates
 * finds images, record classes, transformers and the delegate already in place.
 */
#include "KRMArranque.h"

#include "format/TransformadoresDeValor.h"
#include "shell/KRMBundle.h"
#include "shell/KRMDelegado.h"
#include "store/ClasesDeRegistro.h"

#include "kit/ui/Application.h"

void prepararPrograma(kit::ui::Application& aplicacion, KRMDelegado& delegado) {
    KRMBundle::cargarImagenes();
    registrarClasesDeRegistro();
    registrarTransformadoresDeValor();
    aplicacion.setDelegate(&delegado);
    KRMEntorno::setActual(&delegado);
    delegado.cargarNibPrincipal();
}

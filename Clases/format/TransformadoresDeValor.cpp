/*
 * Creates one instance of each transformer listed below and hands it to the kit's registry under a
 * text name.
 */
#include "format/TransformadoresDeValor.h"

#include "format/KRMColorLabelAlertaEsNilTrf.h"
#include "format/KRMColorLabelAlertaEsTrueTrf.h"
#include "format/KRMColorLabelAlertaNoEsMayorACeroTrf.h"
#include "format/KRMColorLabelAlertaNoEsMayorAMenosUnoTrf.h"
#include "format/KRMEsMayorACeroTrf.h"
#include "format/KRMTransformadorMiniatura.h"
#include "format/KRMTransformadorMoneda.h"

#include <memory>

namespace {

// The registry receives the instance as a shared pointer, and the name is given apart from the
// type: renaming a class leaves its string untouched, so the two have to be kept in step by hand.
template <class Transformador> void registrar(const char* nombre) {
    kit::ValueTransformer::setValueTransformer(std::make_shared<Transformador>(),
                                               QString::fromLatin1(nombre));
}

} // namespace

void registrarTransformadoresDeValor() {
    registrar<KRMColorLabelAlertaEsTrueTrf>("KRMColorLabelAlertaEsTrueTrf");
    registrar<KRMColorLabelAlertaEsNilTrf>("KRMColorLabelAlertaEsNilTrf");
    registrar<KRMColorLabelAlertaNoEsMayorACeroTrf>("KRMColorLabelAlertaNoEsMayorACeroTrf");
    registrar<KRMColorLabelAlertaNoEsMayorAMenosUnoTrf>("KRMColorLabelAlertaNoEsMayorAMenosUnoTrf");
    // This one yields a boolean rather than a colour, from the same test that the
    // KRMColorLabelAlertaNoEsMayorACeroTrf colour uses.
    registrar<KRMEsMayorACeroTrf>("KRMEsMayorACeroTrf");
    registrar<KRMTransformadorMoneda>("KRMTransformadorMoneda");
    registrar<KRMTransformadorMiniatura>("KRMTransformadorMiniatura");
}

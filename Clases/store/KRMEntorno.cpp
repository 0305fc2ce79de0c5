/*
 * Holds the one environment the records consult in a plain pointer that owns nothing and is
 * cleared when that object is destroyed.
 */
#include "store/KRMEntorno.h"

namespace {

KRMEntorno* entornoActual = nullptr;

} // namespace

KRMEntorno::~KRMEntorno() {
    if (entornoActual == this) entornoActual = nullptr;
}

KRMEntorno* KRMEntorno::actual() {
    return entornoActual;
}

void KRMEntorno::setActual(KRMEntorno* entorno) {
    entornoActual = entorno;
}

QString KRMEntorno::carpetaResguardos() {
    return applicationSupportFolder() + QStringLiteral("/resguardos");
}

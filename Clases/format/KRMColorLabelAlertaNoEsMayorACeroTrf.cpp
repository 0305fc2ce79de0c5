/*
 * Picks a label colour with the shared test of KRMEsMayorACeroTrf, so both agree at the threshold;
 * a missing value gives the alert colour.
 */
#include "format/KRMColorLabelAlertaNoEsMayorACeroTrf.h"
#include "format/KRMColoresLabel.h"
#include "format/KRMEsMayorACeroTrf.h"

QVariant KRMColorLabelAlertaNoEsMayorACeroTrf::transformedValue(const QVariant& value) const {
    return KRMEsMayorACeroTrf::esMayorACero(value) ? KRMColoresLabel::secundario()
                                                   : KRMColoresLabel::alerta();
}

/*
 * Picks the alert colour for any nonzero number, negative ones included; a missing or non-numeric
 * value gets the secondary colour.
 */
#include "format/KRMColorLabelAlertaEsTrueTrf.h"
#include "format/KRMColoresLabel.h"

#include "kit/data/Numbers.h"

QVariant KRMColorLabelAlertaEsTrueTrf::transformedValue(const QVariant& value) const {
    const bool alerta = kit::isNumber(value) && kit::doubleValue(value) != 0.0;
    return alerta ? KRMColoresLabel::alerta() : KRMColoresLabel::secundario();
}

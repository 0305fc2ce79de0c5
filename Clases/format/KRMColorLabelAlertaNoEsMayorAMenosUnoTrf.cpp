#include "format/KRMColorLabelAlertaNoEsMayorAMenosUnoTrf.h"
#include "format/KRMColoresLabel.h"

#include "kit/data/Numbers.h"

#include <cmath>

QVariant KRMColorLabelAlertaNoEsMayorAMenosUnoTrf::transformedValue(const QVariant& value) const {
    // The whole part, dropping the fraction toward zero: -0.5 counts as 0.
    const bool positivo = kit::isNumber(value) && std::trunc(kit::doubleValue(value)) >= 0.0;
    return positivo ? KRMColoresLabel::secundario() : KRMColoresLabel::alerta();
}

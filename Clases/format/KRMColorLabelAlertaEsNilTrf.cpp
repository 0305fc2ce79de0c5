/*
 * Picks a label colour from the validity of the QVariant alone, so zero or an empty string still
 * counts as present.
 */
#include "format/KRMColorLabelAlertaEsNilTrf.h"
#include "format/KRMColoresLabel.h"

QVariant KRMColorLabelAlertaEsNilTrf::transformedValue(const QVariant& value) const {
    return value.isValid() ? KRMColoresLabel::secundario() : KRMColoresLabel::alerta();
}

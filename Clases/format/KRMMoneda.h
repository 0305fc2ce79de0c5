#pragma once

#include "kit/data/Decimal.h"

#include <QVariant>

// Money as the sale documents reckon it: exact decimals rounded to the minor unit of the user's
// currency (the cent; none for the yen), so that equal amounts compare equal.
class KRMMoneda {
public:
    // The digits after the point of the default locale's currency, as amounts are shown.
    static int decimales();
    // To the minor unit, halves away from zero.
    static kit::data::Decimal redondear(const kit::data::Decimal& importe);
    // The exact decimal of a stored number: a decimal as it is, a double by its shortest round-trip
    // text (0.175 stays 0.175); what is absent, not a number or not finite counts 0.
    static kit::data::Decimal decimal(const QVariant& valor);
};

#include "format/KRMMoneda.h"

#include "kit/data/Numbers.h"
#include "kit/format/NumberFormatter.h"

#include <QLocale>

using kit::data::Decimal;

int KRMMoneda::decimales() {
    // Asked at every amount a document derives: kept while the default locale stays the same.
    static QLocale visto = QLocale::c();
    static int digitos = -1;
    const QLocale actual;
    if (digitos < 0 || !(actual == visto)) {
        kit::NumberFormatter moneda;
        moneda.setNumberStyle(kit::NumberFormatter::Style::Currency);
        digitos = moneda.maximumFractionDigits();
        visto = actual;
    }
    return digitos;
}

Decimal KRMMoneda::redondear(const Decimal& importe) {
    return importe.rounded(decimales());
}

Decimal KRMMoneda::decimal(const QVariant& valor) {
    if (kit::isDecimal(valor)) return valor.value<Decimal>();
    if (!kit::isNumber(valor)) return {};
    return Decimal::fromDouble(kit::doubleValue(valor));
}

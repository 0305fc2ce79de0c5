#pragma once

#include "RecordsApp.h"

#include "kit/data/Decimal.h"
#include "kit/data/Object.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <ostream>

namespace records_tests {

// The record layer over a store of its own, with helpers to make the records a test needs.
class Registros : public testing::Test {
protected:
    kit::data::Object* nuevo(const char* entidad);
    kit::data::Object* obra(kit::data::Object* autor = nullptr, kit::data::Object* coleccion = nullptr);
    // A document line of `obra` with price, quantity and discount (absent when not given).
    kit::data::Object* linea(kit::data::Object* obra, std::optional<double> precio,
                             std::optional<double> cantidad, std::optional<double> descuento = std::nullopt);

    testing_support::RecordsApp app;
};

// The keys an object announces, for checking what observers are told.
struct Anuncios {
    explicit Anuncios(kit::data::Object* registro);
    int veces(const char* key) const { return int(keys.count(QString::fromLatin1(key))); }
    void olvidar() { keys.clear(); }
    QStringList keys;
};

} // namespace records_tests

namespace kit::data {
// Failures show a decimal's digits.
inline void PrintTo(const Decimal& decimal, std::ostream* os) {
    *os << decimal.toString().toStdString();
}
} // namespace kit::data

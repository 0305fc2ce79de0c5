#pragma once

#include "reports/QOREditorialCtr.h"

#include <QPointer>

namespace kit::controllers {
class ArrayController;
}

// One representation contract: its title, the dates it is valid between and its body in the plain
// body font. It prints the first selected contract of its controller, or nothing.
class KRMEditorialContrato : public QOREditorialCtr {
public:
    explicit KRMEditorialContrato(kit::controllers::ArrayController* matrizContratos);

    void componer() override;

    const QPointer<kit::controllers::ArrayController> matrizContratos;
};

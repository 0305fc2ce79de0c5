#pragma once

#include "kit/controllers/ArrayController.h"

#include <QDateTime>

#include <utility>

// The sales documents. The one filter the section sets is the list's date range, "fecha>=%@ and
// fecha<=%@": this arranges by it reading each date once, the same result as the predicate at a
// fraction of its cost over the documents of many years.
class MatrizDeVentas final : public kit::controllers::ArrayController {
    Q_OBJECT
public:
    using ArrayController::ArrayController;

    void filtrarPorFechas(const QDateTime& desde, const QDateTime& hasta);
    kit::data::ObjectList arrangeObjects(const kit::data::ObjectList& objetos) const override;
    // The range the documents are arranged by; none while the filter is off.
    std::pair<QDateTime, QDateTime> rangoAplicado() const;

private:
    std::pair<QDateTime, QDateTime> rango_;
};

#pragma once

#include "kit/text/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QSizeF>

#include <optional>
#include <utility>

class QPainter;

// The footer of every page: the studio's own contact as a name line and an address and contact
// block, with the settings record's photo as a small logo at its left. Its text and logo are read
// from the records once, the first time they are needed, and kept for the print.
class QOREditorialPie {
public:
    QOREditorialPie();
    virtual ~QOREditorialPie();

    // From the paper's bottom edge to the footer's bottom: at least margenMinPiePagina.
    virtual double margenInferiorPie() const;
    virtual double altoPie();
    virtual const std::optional<kit::text::Image>& imagenPie();
    virtual void setImagenPie(const std::optional<kit::text::Image>& imagen);
    virtual const kit::text::AttributedString& textoPie();
    virtual void setTextoPie(const kit::text::AttributedString& texto);
    virtual kit::text::AttributedString armarTextoPie();
    virtual std::optional<kit::text::Image> armarImagenPie();
    // Draws the footer on a page of size `borde`, origin at the paper's top-left corner.
    virtual void dibujarPie(QPainter& painter, const QSizeF& borde);

    const QFont fuenteYo;
    const QFont fuenteDetalle;
    const QColor colorNormal;
    const QColor colorDestacado;
    const double margenMinPiePagina = 18;

protected:
    // The current print job's left and right margins, as the report reads them; 0 without a job.
    static double margenIzquierdoImpresion();
    static double margenDerechoImpresion();

private:
    std::optional<std::optional<kit::text::Image>> imagenPie_;
    std::optional<kit::text::AttributedString> textoPie_;
    // The text's height for the width it was last laid out at: every page asks for it.
    std::optional<std::pair<double, double>> altoTextoPie_;
};

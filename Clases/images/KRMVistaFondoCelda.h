#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// The background of a grid cell: a rounded rectangle filled and stroked in the colours its cell
// gives it; an absent colour paints nothing.
class KRMVistaFondoCelda {
public:
    std::optional<QColor> colorFondo() const { return colorFondo_; }
    void setColorFondo(std::optional<QColor> color) { colorFondo_ = color; }
    std::optional<QColor> colorBorde() const { return colorBorde_; }
    void setColorBorde(std::optional<QColor> color) { colorBorde_ = color; }
    double anchoBorde() const { return anchoBorde_; }
    void setAnchoBorde(double ancho) { anchoBorde_ = ancho; }
    double radioEsquina() const { return radioEsquina_; }
    void setRadioEsquina(double radio) { radioEsquina_ = radio; }

    void dibujar(QPainter* pintor, const QRectF& marco) const;

private:
    std::optional<QColor> colorFondo_;
    std::optional<QColor> colorBorde_;
    double anchoBorde_ = 1.0;
    double radioEsquina_ = 4.0;
};

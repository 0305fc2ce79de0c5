#pragma once

#include "kit/data/KeyValueCoding.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>

// The program's theme: palette, type scale, rounded border images and the placeholders shown where
// a record has no photo. Every value is fixed when the theme is made, so code that cannot reach the
// application delegate's theme makes its own and gets the same values.
class KRMTema : public kit::data::KeyValueCoding {
public:
    // A colour kept as the hue, saturation and brightness it was made with; QColor would round them
    // to 16 bits, so a QColor is made only when one is needed.
    struct Color {
        double hue = 0.0;
        double saturation = 0.0;
        double brightness = 0.0;
        double alpha = 1.0;

        // Red, green and blue, each from 0 to 1.
        std::array<double, 3> rgb() const;
        QColor toQColor() const;
        bool operator==(const Color&) const = default;
    };

    // An image that stretches only inside its cap insets, so its rounded corners keep their size.
    struct ImagenBorde {
        QImage imagen;
        QMargins capInsets;
    };

    KRMTema();

    const Color& colorPrimario0() const { return colorPrimario0_; }
    const Color& colorPrimario1() const { return colorPrimario1_; }
    const Color& colorPrimario2() const { return colorPrimario2_; }
    const Color& colorPrimario3() const { return colorPrimario3_; }
    const Color& colorPrimario4() const { return colorPrimario4_; }
    const Color& colorPrimario5() const { return colorPrimario5_; }
    const Color& colorPrimario6() const { return colorPrimario6_; }
    const Color& colorSecundario0() const { return colorSecundario0_; }
    const Color& colorSecundario1() const { return colorSecundario1_; }
    const Color& colorSecundario2() const { return colorSecundario2_; }
    const Color& colorSecundario3() const { return colorSecundario3_; }
    const Color& colorSecundario4() const { return colorSecundario4_; }
    const Color& colorSecundario5() const { return colorSecundario5_; }
    const Color& colorSecundario6() const { return colorSecundario6_; }
    const Color& colorEspecial0() const { return colorEspecial0_; }
    const Color& colorEspecial1() const { return colorEspecial1_; }

    const QFont& fuenteTitulo1() const { return fuenteTitulo1_; }
    const QFont& fuenteTitulo2() const { return fuenteTitulo2_; }
    const QFont& fuenteSubtitulo1() const { return fuenteSubtitulo1_; }
    const QFont& fuenteSubtitulo2() const { return fuenteSubtitulo2_; }
    const QFont& fuenteCuerpo1() const { return fuenteCuerpo1_; }
    const QFont& fuenteCuerpo2() const { return fuenteCuerpo2_; }
    const QFont& fuenteEpigrafe1() const { return fuenteEpigrafe1_; }
    const QFont& fuenteEpigrafe2() const { return fuenteEpigrafe2_; }

    // A new copy of the bundle image of the same name on every read.
    QImage noFoto() const;
    // The same as noFoto, for code that has no theme at hand.
    static QImage imagenNoFoto();
    QImage noFotoDrag() const;
    QImage noItem() const;

    // Made on first read and kept; a set image replaces the kept one.
    ImagenBorde bordePrimario0() const;
    ImagenBorde bordePrimario1() const;
    ImagenBorde bordePrimario2() const;
    ImagenBorde bordeSecundario0() const;
    ImagenBorde bordeSecundario1() const;
    ImagenBorde bordeSecundario2() const;
    void setBordePrimario0(const ImagenBorde& borde);
    void setBordePrimario1(const ImagenBorde& borde);
    void setBordePrimario2(const ImagenBorde& borde);
    void setBordeSecundario0(const ImagenBorde& borde);
    void setBordeSecundario1(const ImagenBorde& borde);
    void setBordeSecundario2(const ImagenBorde& borde);

    // A new border image stroked in the colour; not kept.
    ImagenBorde bordeParaColor(const Color& color) const;

    // Fits a size into a target without enlarging it, centred, keeping its proportions.
    static QRectF centrarSize(const QSizeF& size, const QSizeF& enSize);
    static QRectF centrarSize(const QSizeF& size, const QRectF& enRect);
    // Fits a size into a target, enlarging it when needed, centred, keeping its proportions.
    static QRectF escalarSize(const QSizeF& size, const QRectF& enRect);

    // Six lower-case hexadecimal digits, red, green and blue; "000000" for an invalid colour.
    static QString valorHexadecimalDeUnNSColor(const Color& color);
    static QString valorHexadecimalDeUnNSColor(const QColor& color);

    // The colours (as QColor), fonts, border images and placeholders by their names.
    QVariant valueForKeyPath(const QString& keyPath) const override;

private:
    enum Borde { Primario0, Primario1, Primario2, Secundario0, Secundario1, Secundario2, NumeroBordes };
    ImagenBorde bordeGuardado(Borde cual) const;

    const Color colorPrimario0_;
    const Color colorPrimario1_;
    const Color colorPrimario2_;
    const Color colorPrimario3_;
    const Color colorPrimario4_;
    const Color colorPrimario5_;
    const Color colorPrimario6_;
    const Color colorSecundario0_;
    const Color colorSecundario1_;
    const Color colorSecundario2_;
    const Color colorSecundario3_;
    const Color colorSecundario4_;
    const Color colorSecundario5_;
    const Color colorSecundario6_;
    const Color colorEspecial0_;
    const Color colorEspecial1_;

    const QFont fuenteTitulo1_;
    const QFont fuenteTitulo2_;
    const QFont fuenteSubtitulo1_;
    const QFont fuenteSubtitulo2_;
    const QFont fuenteCuerpo1_;
    const QFont fuenteCuerpo2_;
    const QFont fuenteEpigrafe1_;
    const QFont fuenteEpigrafe2_;

    // Border images, made when first read.
    mutable std::array<std::optional<ImagenBorde>, NumeroBordes> bordes_;
};

/*
 * Holds the look of the program: a palette defined in hue, saturation and brightness, bold fonts
 * in the system family, stretchable borders and placeholder images. Colours and fonts are computed
 * once in the constructor, while a border is drawn from its colour at the first request and then
 * kept, unless a setter has put another in its place. The centring and scaling functions fit a
 * size into a rectangle without distorting it. valueForKeyPath offers the same values by name,
 * through tables of getters.
 */
#include "KRMTema.h"

#include "KRMBundle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The border measures tie together: a margin of 4 on each side leaves a box of 17, whose corners
// of radius 8 leave 1 point of straight line in the middle of each side.
constexpr QSizeF kTamanoBorde(25.0, 25.0);
constexpr qreal kMargenBorde = 4.0;
constexpr qreal kRadioBorde = 8.0;
constexpr qreal kAnchoTrazoBorde = 2.0;
// Margin plus radius, 4 + 8, so a cap holds a whole corner. Two caps take 24 of the 25 points and
// leave 1 to stretch; change it together with the other measures or the corners will be stretched
// too.
constexpr int kCapInsetBorde = 12;
// Drawn at twice its size so that it stays sharp on high-density screens.
constexpr qreal kEscalaBorde = 2.0;

KRMTema::Color hsb(double hue, double saturation, double brightness) {
    return {hue, saturation, brightness, 1.0};
}

// The system's font is the desktop's, which Qt gives as the application font. A desktop may name a
// family that is not installed (the offscreen platform names "Sans Serif"), and QFont would then
// quietly take another one: such a name gives way to the sans family that fontconfig resolves.
QString familiaDelSistema() {
    const QString familia = QGuiApplication::font().family();
    if (QFontDatabase::hasFamily(familia)) return familia;
    QFont sans(QStringLiteral("Sans Serif"));
    sans.setStyleHint(QFont::SansSerif);
    // QFont would give back the name that was asked for; QFontInfo gives the family actually
    // matched.
    return QFontInfo(sans).family();
}

// Asks Qt for the application font, so a KRMTema can be built only once the QGuiApplication
// exists.
QFont fuenteNegrita(qreal puntos) {
    QFont fuente(familiaDelSistema());
    fuente.setPointSizeF(puntos);
    fuente.setWeight(QFont::Bold);
    return fuente;
}

KRMTema::ImagenBorde dibujarBorde(const QColor& trazo) {
    // 25 points at scale 2 make an image of 50 by 50 pixels. With the device pixel ratio set
    // before the painter starts, the drawing below can go on counting in points.
    QImage imagen((kTamanoBorde * kEscalaBorde).toSize(), QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(kEscalaBorde);
    imagen.fill(Qt::transparent);

    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.save();
    const QRectF caja = QRectF(QPointF(0, 0), kTamanoBorde)
                            .adjusted(kMargenBorde, kMargenBorde, -kMargenBorde, -kMargenBorde);
    QPainterPath camino;
    camino.addRoundedRect(caja, kRadioBorde, kRadioBorde);
    QPen pluma(trazo, kAnchoTrazoBorde);
    pluma.setJoinStyle(Qt::RoundJoin);
    // Clipped to its own path, only the inner half of the line shows.
    pintor.setClipPath(camino);
    pintor.setPen(pluma);
    pintor.setBrush(Qt::NoBrush);
    pintor.drawPath(camino);
    pintor.restore();
    // Painting ends before the image is copied into the result: QImage makes a deep copy while a
    // painter is still active on it.
    pintor.end();

    return {imagen, QMargins(kCapInsetBorde, kCapInsetBorde, kCapInsetBorde, kCapInsetBorde)};
}

// Grows the rectangle outwards to whole coordinates: a span from 0.5 to 9.5 becomes 0 to 10. A
// result can therefore be slightly larger than the exact fit.
QRectF integral(const QRectF& rect) {
    return QRectF(rect.toAlignedRect());
}

// A size without area has no proportions to keep: it fits as an empty rectangle at the centre.
bool sinArea(const QSizeF& size) {
    // Written as a negation so that a NaN side, which fails every comparison, also counts as
    // having no area.
    return !(size.width() > 0.0 && size.height() > 0.0);
}

QRectF vacioCentrado(const QRectF& destino) {
    return integral(QRectF(destino.center(), QSizeF(0.0, 0.0)));
}

QString hexadecimal(double rojo, double verde, double azul) {
    QString texto;
    for (const double componente : {rojo, verde, azul}) {
        const auto valor = static_cast<unsigned long>(std::clamp(componente, 0.0, 1.0) * 255.99999);
        texto += QStringLiteral("%1").arg(valor, 2, 16, QLatin1Char('0'));
    }
    return texto;
}

} // namespace

// Splits the hue circle into six sectors and blends between neighbouring corners. For hue 0.937,
// saturation 1 and brightness 0.9 the sector is 5.622: whole part 5, fraction 0.622, p = 0 and q =
// 0.9 × 0.378 = 0.3402, so the default case returns (0.9, 0, 0.3402), or "e60057" in hexadecimal.
std::array<double, 3> KRMTema::Color::rgb() const {
    // Without saturation the hue has no say: the result is a grey of that brightness.
    if (saturation <= 0.0) return {brightness, brightness, brightness};
    // Hue 1 is the same red as hue 0. Left alone it would reach sector 6 and come out of the
    // default case as magenta.
    const double sector = (hue >= 1.0 ? 0.0 : hue) * 6.0;
    const int entero = static_cast<int>(std::floor(sector));
    const double fraccion = sector - entero;
    const double p = brightness * (1.0 - saturation);
    const double q = brightness * (1.0 - saturation * fraccion);
    const double t = brightness * (1.0 - saturation * (1.0 - fraccion));
    switch (entero) {
    case 0:
        return {brightness, t, p};
    case 1:
        return {q, brightness, p};
    case 2:
        return {p, brightness, t};
    case 3:
        return {p, q, brightness};
    case 4:
        return {t, p, brightness};
    default:
        return {brightness, p, q};
    }
}

QColor KRMTema::Color::toQColor() const {
    const auto [rojo, verde, azul] = rgb();
    return QColor::fromRgbF(rojo, verde, azul, alpha);
}

// The primary colours from 1 to 6 share one hue at full saturation and only get darker. The
// secondary ones keep that hue at saturation 0, which makes them greys, and the special ones are
// reds.
KRMTema::KRMTema()
    : colorPrimario0_(hsb(1.0, 0.0, 1.0))
    , colorPrimario1_(hsb(0.937, 1.0, 0.9))
    , colorPrimario2_(hsb(0.937, 1.0, 0.75))
    , colorPrimario3_(hsb(0.937, 1.0, 0.5))
    , colorPrimario4_(hsb(0.937, 1.0, 0.4))
    , colorPrimario5_(hsb(0.937, 1.0, 0.3))
    , colorPrimario6_(hsb(0.937, 1.0, 0.1))
    , colorSecundario0_(hsb(0.937, 0.0, 1.0))
    , colorSecundario1_(hsb(0.937, 0.0, 0.9))
    , colorSecundario2_(hsb(0.937, 0.0, 0.75))
    , colorSecundario3_(hsb(0.937, 0.0, 0.5))
    , colorSecundario4_(hsb(0.937, 0.0, 0.4))
    , colorSecundario5_(hsb(0.937, 0.0, 0.3))
    , colorSecundario6_(hsb(0.937, 0.0, 0.2))
    , colorEspecial0_(hsb(0.0, 1.0, 1.0))
    , colorEspecial1_(hsb(0.0, 0.75, 0.75))
    , fuenteTitulo1_(fuenteNegrita(36))
    , fuenteTitulo2_(fuenteNegrita(20))
    , fuenteSubtitulo1_(fuenteNegrita(14))
    , fuenteSubtitulo2_(fuenteNegrita(14))
    , fuenteCuerpo1_(fuenteNegrita(11))
    , fuenteCuerpo2_(fuenteNegrita(11))
    , fuenteEpigrafe1_(fuenteNegrita(9))
    , fuenteEpigrafe2_(fuenteNegrita(9)) {}

// Member form of imagenNoFoto, needed because the placeholder table in valueForKeyPath holds
// pointers to member functions; the static form serves callers without a theme.
QImage KRMTema::noFoto() const {
    return imagenNoFoto();
}

QImage KRMTema::imagenNoFoto() {
    return KRMBundle::imagenNombrada(QStringLiteral("NoFoto"));
}

QImage KRMTema::noFotoDrag() const {
    return KRMBundle::imagenNombrada(QStringLiteral("NoFotoDrag"));
}

QImage KRMTema::noItem() const {
    return KRMBundle::imagenNombrada(QStringLiteral("NoItem"));
}

// Draws a border only if its slot is still empty, so one stored by a setter beforehand is returned
// as it is and never drawn over.
KRMTema::ImagenBorde KRMTema::bordeGuardado(Borde cual) const {
    std::optional<ImagenBorde>& guardado = bordes_[cual];
    if (!guardado) {
        // Indexed by `cual`, so the order has to follow the values of Borde. The numbers do not
        // match those of the colours: the first entry takes colorPrimario3.
        const Color* const trazos[NumeroBordes] = {&colorPrimario3_,   &colorPrimario4_,
                                                   &colorPrimario5_,   &colorSecundario1_,
                                                   &colorSecundario3_, &colorSecundario5_};
        guardado = bordeParaColor(*trazos[cual]);
    }
    return *guardado;
}

KRMTema::ImagenBorde KRMTema::bordePrimario0() const {
    return bordeGuardado(Primario0);
}

KRMTema::ImagenBorde KRMTema::bordePrimario1() const {
    return bordeGuardado(Primario1);
}

KRMTema::ImagenBorde KRMTema::bordePrimario2() const {
    return bordeGuardado(Primario2);
}

KRMTema::ImagenBorde KRMTema::bordeSecundario0() const {
    return bordeGuardado(Secundario0);
}

KRMTema::ImagenBorde KRMTema::bordeSecundario1() const {
    return bordeGuardado(Secundario1);
}

KRMTema::ImagenBorde KRMTema::bordeSecundario2() const {
    return bordeGuardado(Secundario2);
}

// This and the setters below replace the kept border whole, image and margins together; the
// theme's colour plays no part from then on.
void KRMTema::setBordePrimario0(const ImagenBorde& borde) {
    bordes_[Primario0] = borde;
}

void KRMTema::setBordePrimario1(const ImagenBorde& borde) {
    bordes_[Primario1] = borde;
}

void KRMTema::setBordePrimario2(const ImagenBorde& borde) {
    bordes_[Primario2] = borde;
}

void KRMTema::setBordeSecundario0(const ImagenBorde& borde) {
    bordes_[Secundario0] = borde;
}

void KRMTema::setBordeSecundario1(const ImagenBorde& borde) {
    bordes_[Secundario1] = borde;
}

void KRMTema::setBordeSecundario2(const ImagenBorde& borde) {
    bordes_[Secundario2] = borde;
}

// Draws afresh at each call and keeps nothing, unlike the named borders.
KRMTema::ImagenBorde KRMTema::bordeParaColor(const Color& color) const {
    return dibujarBorde(color.toQColor());
}

QRectF KRMTema::centrarSize(const QSizeF& size, const QSizeF& enSize) {
    return centrarSize(size, QRectF(QPointF(0.0, 0.0), enSize));
}

// Shrinks to fit but never enlarges. In a rectangle of 100 by 100 at the origin, 400 by 200
// becomes 100 by 50 at (0, 25), while 40 by 20 keeps its size and lands at (30, 40).
QRectF KRMTema::centrarSize(const QSizeF& size, const QRectF& enRect) {
    if (sinArea(size)) return vacioCentrado(enRect);
    const double w = size.width(), h = size.height(), W = enRect.width(), H = enRect.height();
    double ancho = 0.0, alto = 0.0;
    // When the rectangle is taller in proportion than the size, width is the limit and height
    // follows from it; otherwise the other way round.
    if (H / W > h / w) {
        ancho = std::min(W, w);
        alto = ancho * h / w;
    } else {
        alto = std::min(H, h);
        ancho = alto * w / h;
    }
    const QPointF origen(enRect.x() + (W - ancho) * 0.5, enRect.y() + (H - alto) * 0.5);
    return integral(QRectF(origen, QSizeF(ancho, alto)));
}

// Fills the rectangle in one direction even if that means enlarging: 40 by 20 in 100 by 100
// becomes 100 by 50 at (0, 25), where centrarSize would leave it small.
QRectF KRMTema::escalarSize(const QSizeF& size, const QRectF& enRect) {
    if (sinArea(size)) return vacioCentrado(enRect);
    const double w = size.width(), h = size.height(), W = enRect.width(), H = enRect.height();
    double ancho = 0.0, alto = 0.0;
    if (H / W > h / w) {
        ancho = W;
        alto = W * h / w;
    } else {
        alto = H;
        ancho = H * w / h;
    }
    const QPointF origen(enRect.x() + (W - ancho) * 0.5, enRect.y() + (H - alto) * 0.5);
    return integral(QRectF(origen, QSizeF(ancho, alto)));
}

// Alpha is left out: a translucent colour gives the same text as an opaque one.
QString KRMTema::valorHexadecimalDeUnNSColor(const Color& color) {
    const auto [rojo, verde, azul] = color.rgb();
    return hexadecimal(rojo, verde, azul);
}

QString KRMTema::valorHexadecimalDeUnNSColor(const QColor& color) {
    // An invalid colour is written as black rather than as an empty text.
    if (!color.isValid()) return QStringLiteral("000000");
    const QColor rgb = color.toRgb();
    return hexadecimal(rgb.redF(), rgb.greenF(), rgb.blueF());
}

// The whole path is looked up as a single name, with no splitting at dots. The tables are built at
// the first call and hold getters, not values, so a border replaced later is still found. A new
// getter has to be entered here before it can be reached by name.
QVariant KRMTema::valueForKeyPath(const QString& keyPath) const {
    static const QHash<QString, const Color& (KRMTema::*)() const> colores = {
        {"colorPrimario0", &KRMTema::colorPrimario0},     {"colorPrimario1", &KRMTema::colorPrimario1},
        {"colorPrimario2", &KRMTema::colorPrimario2},     {"colorPrimario3", &KRMTema::colorPrimario3},
        {"colorPrimario4", &KRMTema::colorPrimario4},     {"colorPrimario5", &KRMTema::colorPrimario5},
        {"colorPrimario6", &KRMTema::colorPrimario6},     {"colorSecundario0", &KRMTema::colorSecundario0},
        {"colorSecundario1", &KRMTema::colorSecundario1}, {"colorSecundario2", &KRMTema::colorSecundario2},
        {"colorSecundario3", &KRMTema::colorSecundario3}, {"colorSecundario4", &KRMTema::colorSecundario4},
        {"colorSecundario5", &KRMTema::colorSecundario5}, {"colorSecundario6", &KRMTema::colorSecundario6},
        {"colorEspecial0", &KRMTema::colorEspecial0},     {"colorEspecial1", &KRMTema::colorEspecial1},
    };
    static const QHash<QString, const QFont& (KRMTema::*)() const> fuentes = {
        {"fuenteTitulo1", &KRMTema::fuenteTitulo1},       {"fuenteTitulo2", &KRMTema::fuenteTitulo2},
        {"fuenteSubtitulo1", &KRMTema::fuenteSubtitulo1}, {"fuenteSubtitulo2", &KRMTema::fuenteSubtitulo2},
        {"fuenteCuerpo1", &KRMTema::fuenteCuerpo1},       {"fuenteCuerpo2", &KRMTema::fuenteCuerpo2},
        {"fuenteEpigrafe1", &KRMTema::fuenteEpigrafe1},   {"fuenteEpigrafe2", &KRMTema::fuenteEpigrafe2},
    };
    static const QHash<QString, ImagenBorde (KRMTema::*)() const> bordes = {
        {"bordePrimario0", &KRMTema::bordePrimario0},     {"bordePrimario1", &KRMTema::bordePrimario1},
        {"bordePrimario2", &KRMTema::bordePrimario2},     {"bordeSecundario0", &KRMTema::bordeSecundario0},
        {"bordeSecundario1", &KRMTema::bordeSecundario1}, {"bordeSecundario2", &KRMTema::bordeSecundario2},
    };
    static const QHash<QString, QImage (KRMTema::*)() const> placeholders = {
        {"noFoto", &KRMTema::noFoto}, {"noFotoDrag", &KRMTema::noFotoDrag}, {"noItem", &KRMTema::noItem}};

    // value() gives a null member pointer for a name the table lacks, so the search falls through
    // to the next one; a name in none of them ends as an invalid QVariant.
    if (const auto color = colores.value(keyPath)) return (this->*color)().toQColor();
    if (const auto fuente = fuentes.value(keyPath)) return (this->*fuente)();
    // Only the image goes out this way; whoever needs the stretch margins has to call the border's
    // getter.
    if (const auto imagenBorde = bordes.value(keyPath)) return (this->*imagenBorde)().imagen;
    if (const auto placeholder = placeholders.value(keyPath)) return (this->*placeholder)();
    return {};
}

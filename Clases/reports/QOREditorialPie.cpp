/*
 * Builds, measures and draws the footer of a printed page. dibujarPie takes the margins from the
 * current print operation, asks altoPie for the height and places logo and text in a box that ends
 * at the bottom margin. Text and logo come from the first selected settings record on first use
 * and are then kept, so a later change to the record does not show in the same object. The text's
 * height is kept as well, together with the width it was measured at.
 */
#include "reports/QOREditorialPie.h"

#include "reports/QOREditorialCtr.h"
#include "shell/KRMDelegado.h"
#include "store/KRMConfiguracionMO.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/core/Diagnostic.h"
#include "kit/text/Document.h"
#include "kit/text/PrintOperation.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

const kit::text::PrintInfo* infoActual() {
    kit::text::PrintOperation* operacion = kit::text::PrintOperation::current();
    return operacion ? &operacion->printInfo() : nullptr;
}

// Null when any step is missing: the delegate, its settings controller, a selection, or a first
// object of the expected class.
KRMConfiguracionMO* registroConfiguracion() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado || !delegado->matrizConfiguracion()) return nullptr;
    const kit::data::ObjectList elegidos = delegado->matrizConfiguracion()->selectedObjects();
    return elegidos.isEmpty() ? nullptr : dynamic_cast<KRMConfiguracionMO*>(elegidos.first());
}

// The text of a field that has a value, even an empty one.
std::optional<QString> campo(const kit::data::Object* registro, const char* clave) {
    const QVariant valor = registro->value(QString::fromLatin1(clave));
    if (!valor.isValid() || valor.isNull()) return std::nullopt;
    return valor.toString();
}

// The fields that have a value, joined by " - "; the postal code between parentheses.
QString unidos(const kit::data::Object* registro, std::initializer_list<const char*> claves) {
    QString linea;
    // A separate flag, because a field can be present but empty: calle "" and ciudad "Lima" give "
    // - Lima", which a test for an empty line would join without the dash.
    bool escrito = false;
    for (const char* clave : claves) {
        const std::optional<QString> valor = campo(registro, clave);
        if (!valor) continue;
        if (escrito) linea += QStringLiteral(" - ");
        linea += qstrcmp(clave, "postal") == 0 ? u'(' + *valor + u')' : *valor;
        escrito = true;
    }
    return linea;
}

} // namespace

// fuenteDetalle copies fuenteYo, so fuenteYo must stay declared before it in the class.
QOREditorialPie::QOREditorialPie()
    : fuenteYo(QOREditorialCtr::fuenteHelvetica(8, 7,
                                                kit::text::FontTrait::Bold | kit::text::FontTrait::Condensed))
    , fuenteDetalle(fuenteYo)
    , colorNormal(Qt::black)
    , colorDestacado(Qt::gray) {}

QOREditorialPie::~QOREditorialPie() = default;

double QOREditorialPie::margenIzquierdoImpresion() {
    const kit::text::PrintInfo* info = infoActual();
    if (!info) return 0;
    // The wider of the chosen margin and the strip the printer cannot reach: a margin of 18 with
    // an imageable x of 24 gives 24.
    return std::max(info->leftMargin(), info->imageablePageBounds().x());
}

double QOREditorialPie::margenDerechoImpresion() {
    const kit::text::PrintInfo* info = infoActual();
    if (!info) return 0;
    // The imageable right edge is measured from the left of the paper: 612 - 594 leaves a strip of
    // 18, so a right margin of 36 wins.
    return std::max(info->rightMargin(), info->paperSize().width() - info->imageablePageBounds().right());
}

double QOREditorialPie::margenInferiorPie() const {
    const kit::text::PrintInfo* info = infoActual();
    if (!info) return margenMinPiePagina;
    return std::max(margenMinPiePagina, info->imageablePageBounds().y());
}

// The taller of text and logo. Without a print operation there is no paper width to wrap the text
// at, so the logo's height alone is returned.
double QOREditorialPie::altoPie() {
    const std::optional<kit::text::Image>& logo = imagenPie();
    const double altoLogo = logo ? logo->size().height() : 0;
    const kit::text::PrintInfo* info = infoActual();
    if (!info) return altoLogo;
    double ancho = info->paperSize().width() - margenIzquierdoImpresion() - margenDerechoImpresion();
    // The gap of 8 must match the one in dibujarPie, or the text is measured at another width than
    // it is drawn at. Paper 612, margins of 36 and a logo 48 wide leave 612 - 72 - 56 = 484.
    if (logo) ancho -= 8 + logo->size().width();
    ancho = std::max(1.0, ancho);
    if (!altoTextoPie_ || altoTextoPie_->first != ancho)
        altoTextoPie_ = std::pair(ancho, kit::text::boundingSize(textoPie(), ancho).height());
    return std::max(altoTextoPie_->second, altoLogo);
}

const std::optional<kit::text::Image>& QOREditorialPie::imagenPie() {
    // The outer optional tells whether the logo was looked for, the inner one whether there is
    // one, so a missing logo is not searched for again.
    if (!imagenPie_) imagenPie_ = armarImagenPie();
    return *imagenPie_;
}

// An empty image counts as "no logo" and stops imagenPie from loading one from the record.
void QOREditorialPie::setImagenPie(const std::optional<kit::text::Image>& imagen) {
    imagenPie_ = imagen;
}

const kit::text::AttributedString& QOREditorialPie::textoPie() {
    if (!textoPie_) textoPie_ = armarTextoPie();
    return *textoPie_;
}

void QOREditorialPie::setTextoPie(const kit::text::AttributedString& texto) {
    textoPie_ = texto;
    // The kept height is matched by width alone, so without this the new text would get the old
    // text's height.
    altoTextoPie_.reset();
}

kit::text::AttributedString QOREditorialPie::armarTextoPie() {
    KRMConfiguracionMO* configuracion = registroConfiguracion();
    auto* yo = configuracion ? dynamic_cast<KRMContactoMO*>(configuracion->toOne("soy_yo_rel")) : nullptr;
    if (!yo) {
        kit::writeDiagnostic(QStringLiteral("Sin texto pie. No deberia ocurrir"));
        // textoPie keeps this single space like any other text, so later pages do not repeat the
        // search or the message.
        return kit::text::AttributedString(QStringLiteral(" "));
    }
    const QString cr(kit::text::AttributedString::kCarriageReturn);
    const QString nombre = yo->nombreComun().toString() + cr;

    const QString direccion = unidos(yo, {"calle", "ciudad", "estado", "postal", "pais", "telefono"});
    const QString contacto = unidos(yo, {"email", "webpage"});

    kit::text::Attributes destacado{fuenteYo, colorDestacado, {}, {}};
    kit::text::Attributes detalle{fuenteDetalle, colorNormal, {}, {}};
    kit::text::AttributedString texto(nombre, destacado);
    texto.append(direccion, detalle);
    texto.append(cr, detalle);
    texto.append(contacto, detalle);
    return texto;
}

std::optional<kit::text::Image> QOREditorialPie::armarImagenPie() {
    KRMConfiguracionMO* configuracion = registroConfiguracion();
    if (!configuracion) return std::nullopt;
    return QOREditorialCtr::ajustarImagen(kit::text::Image::fromFile(configuracion->fotoNormalRuta()),
                                          QSizeF(48, 32));
}

void QOREditorialPie::dibujarPie(QPainter& painter, const QSizeF& borde) {
    const double izquierdo = margenIzquierdoImpresion();
    const double derecho = margenDerechoImpresion();
    const double inferior = margenInferiorPie();
    const double alto = altoPie();
    // y grows downward: on a page 792 high, with a bottom margin of 18 and a footer of 40, the box
    // starts at 734.
    const QRectF caja(izquierdo, borde.height() - inferior - alto, borde.width() - izquierdo - derecho, alto);
    double desplazamiento = 0;
    if (const std::optional<kit::text::Image>& logo = imagenPie()) {
        const QSizeF tamano = logo->size();
        // Centres the logo in the box: 32 high in a footer of 40 starts 4 below its top.
        logo->draw(painter, QRectF(QPointF(izquierdo, caja.y() + (alto - tamano.height()) / 2), tamano));
        desplazamiento = tamano.width() + 8;
    }
    kit::text::drawText(painter, textoPie(),
                        QRectF(izquierdo + desplazamiento, caja.y(), caja.width() - desplazamiento, alto));
}

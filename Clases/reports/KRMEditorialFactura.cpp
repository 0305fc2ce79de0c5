/*
 * Lays out one invoice as a single table of six columns and installs it as the storage to print.
 * componer appends cells to a local string from top to bottom, while fila holds the row being
 * written; each block leaves it at the first free row for the next. In every row the column spans
 * add up to six, counting the logo that reaches down from the row above. The helpers before it
 * read fields without failing on a null record and join address parts, and miniaturaItem supplies
 * the picture of each line. Amounts come ready from the records and are only formatted here.
 */
#include "reports/KRMEditorialFactura.h"

#include "reports/Editoriales.h"
#include "shell/KRMDelegado.h"
#include "shell/KRMTema.h"
#include "store/KRMConfiguracionMO.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMObraMO.h"
#include "store/KRMOperacionDetMO.h"
#include "store/KRMOperacionEncMO.h"

#include "kit/controllers/ArrayController.h"

using namespace kit::text;
using editoriales::presente;

namespace {

const QString kCR(AttributedString::kCarriageReturn);

// The text of a field, empty when it has no value.
QString texto(const kit::data::Object* registro, const char* clave) {
    if (!registro) return {};
    const QVariant valor = registro->value(QString::fromLatin1(clave));
    return presente(valor) ? valor.toString() : QString();
}

// False for a null record as well as for a missing value, so callers can pass the result of a
// relationship or a cast directly.
bool tiene(const kit::data::Object* registro, const char* clave) {
    return registro && presente(registro->value(QString::fromLatin1(clave)));
}

// The name of the record at a to-one relationship, or `porDefecto` when there is none or it has no name.
QString nombreDe(const kit::data::Object* registro, const char* relacion, const QString& porDefecto) {
    // A null record, an empty relationship and a destination without a name all end in the same
    // fallback, because tiene accepts null.
    const kit::data::Object* destino = registro ? registro->toOne(QString::fromLatin1(relacion)) : nullptr;
    return tiene(destino, "nombre") ? texto(destino, "nombre") : porDefecto;
}

// Follows the selected configuration to its contact through soy_yo_rel. Any gap on the way (no
// delegate, no controller, nothing selected, another type, no contact) gives null, and the invoice
// then starts at the buyer without a heading.
KRMContactoMO* contactoPropio() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado || !delegado->matrizConfiguracion()) return nullptr;
    const kit::data::ObjectList elegidos = delegado->matrizConfiguracion()->selectedObjects();
    auto* configuracion = elegidos.isEmpty() ? nullptr : dynamic_cast<KRMConfiguracionMO*>(elegidos.first());
    return configuracion ? dynamic_cast<KRMContactoMO*>(configuracion->toOne("soy_yo_rel")) : nullptr;
}

// s holds the separator that the next part must print before itself, so an absent part leaves no
// stray separator. With street "A 1", city "B", no state and postal code "100" the result is "A
// 1", a carriage return, then "B - (100)".
QString direccionVendedor(const KRMContactoMO* c) {
    QString t, s;
    if (tiene(c, "calle")) {
        t += texto(c, "calle");
        s = kCR;
    }
    if (tiene(c, "ciudad")) {
        t += s + texto(c, "ciudad");
        s = QStringLiteral(" - ");
    }
    if (tiene(c, "estado")) {
        t += s + texto(c, "estado");
        s = QStringLiteral(" - ");
    }
    if (tiene(c, "postal")) t += s + u'(' + texto(c, "postal") + u')';
    // These always open their own line, also when nothing precedes them.
    for (const char* clave : {"pais", "telefono", "email", "webpage"})
        if (tiene(c, clave)) t += kCR + texto(c, clave);
    return t;
}

// Uses the same pending separator as direccionVendedor, but puts the postal code before the state,
// on one line below the city. City "B", postal code "100" and state "C" give "B", a carriage
// return, then "100 C".
QString direccionComprador(const kit::data::Object* c) {
    QString t, s;
    if (!c) return t;
    if (tiene(c, "calle")) {
        t += texto(c, "calle");
        s = kCR;
    }
    if (tiene(c, "ciudad")) {
        t += s + texto(c, "ciudad");
        s = kCR;
    }
    if (tiene(c, "postal")) {
        t += s + texto(c, "postal");
        s = QStringLiteral(" ");
    }
    if (tiene(c, "estado")) {
        t += s + texto(c, "estado");
        s = kCR;
    }
    // A postal code without a state leaves a blank pending; this turns it into a line break so
    // that the country opens its own line. When nothing has been written, s stays empty and the
    // country starts the text.
    if (!s.isEmpty()) s = kCR;
    if (tiene(c, "pais")) {
        t += s + texto(c, "pais");
        s = kCR;
    }
    if (tiene(c, "telefono")) t += s + texto(c, "telefono");
    return t;
}

// Prefers the delegate's theme and creates one in the caller's pointer only when there is none.
// The result may belong to `propio`, so it must not be used after that pointer is gone.
KRMTema* temaActual(std::unique_ptr<KRMTema>& propio) {
    if (KRMDelegado* delegado = KRMDelegado::delegado(); delegado && delegado->tema())
        return delegado->tema();
    if (!propio) propio = std::make_unique<KRMTema>();
    return propio.get();
}

} // namespace

KRMEditorialFactura::KRMEditorialFactura(kit::controllers::ArrayController* matrizOperacionEnc)
    : matrizOperacionEnc(matrizOperacionEnc) {}

void KRMEditorialFactura::componer() {
    auto almacen = std::make_unique<TextStorage>();
    const kit::data::ObjectList elegidos =
        matrizOperacionEnc ? matrizOperacionEnc->selectedObjects() : kit::data::ObjectList();
    auto* documento = elegidos.isEmpty() ? nullptr : dynamic_cast<KRMOperacionEncMO*>(elegidos.first());
    // Without a document, an empty storage is installed so the previous invoice does not remain,
    // and the title is not touched.
    if (!documento) {
        almacen->setLayoutManager(std::make_unique<LayoutManager>());
        setTextStorage(std::move(almacen));
        return;
    }

    const QVariant numero = documento->value("numero_comprobante");
    setTituloDocumento(presente(numero) ? QStringLiteral("Invoice %1").arg(numero.toLongLong())
                                        : QStringLiteral("Invoice"));

    AttributedString tabla(QString(), atributosTexto(Alignment::Natural, fuenteNormal, colorNormal));
    // Each cell is given this same table, and its place comes from the row and column numbers
    // passed with it. A wrong row number therefore puts a cell in another row, even if it is
    // appended in the right order.
    auto t = std::make_shared<TextTable>(6);
    t->layoutAlgorithm = TextTable::Layout::Fixed;
    t->collapsesBorders = true;
    const auto nada = std::nullopt;
    const auto base = VerticalAlignment::Baseline;

    // The cells of the tables below: a text cell, a heading cell and a spacer row.
    auto celda = [&](const QString& contenido, const QFont& fuente, int fila, int columna, int span,
                     std::optional<Alignment> alineacion = Alignment::Natural,
                     std::optional<VerticalAlignment> vertical = std::nullopt, double ancho = 0) {
        tabla.append(celdaTexto(contenido, t, fuente, nada, nada, nada, fila, 1, columna, span, alineacion,
                                vertical, ancho));
    };
    auto encabezado = [&](const QString& contenido, int fila, int columna, int span,
                          Alignment alineacion = Alignment::Natural, double ancho = 0) {
        tabla.append(celdaTexto(contenido, t, fuenteSubtitulo, nada, colorSuave, nada, fila, 1, columna, span,
                                alineacion, nada, ancho));
    };
    auto separador = [&](int fila) {
        tabla.append(celdaTexto(QString(), t, fuenteNormal, nada, nada, nada, fila, 1, 0, 6, nada, nada, 0));
    };
    auto moneda = [&](const QVariant& valor) { return formateoMoneda.stringForObjectValue(valor); };

    // The studio's heading.
    int fila = 0;
    if (KRMContactoMO* yo = contactoPropio()) {
        // The static cast relies on contactoPropio: it returned a contact only after casting this
        // same first selected object to KRMConfiguracionMO. If that function looks for the
        // configuration elsewhere, this line must change with it.
        auto* configuracion = static_cast<KRMConfiguracionMO*>(
            KRMDelegado::delegado()->matrizConfiguracion()->selectedObjects().first());
        const QString logo = configuracion->fotoNormalRuta();
        // The logo takes column 0 of rows 0 and 1, so the other cells of both rows start at column
        // 1. An empty path is passed as no file at all instead of a URL to an empty path.
        tabla.append(celdaImagenArchivo(logo.isEmpty() ? std::optional<QUrl>() : QUrl::fromLocalFile(logo), t,
                                        nada, nada, 0, 2, 0, 1, Alignment::Left, nada, 48, 48));
        celda(presente(yo->nombreComun()) ? yo->nombreComun().toString() : QString(), fuenteTitulo, 0, 1, 2);
        celda(QStringLiteral("INVOICE: ") +
                  formateoEntero.stringForObjectValue(documento->value("numero_comprobante")),
              fuenteSubtitulo, 0, 3, 3, Alignment::Right, nada, 144);
        celda(direccionVendedor(yo), fuenteNormal, 1, 1, 2, Alignment::Natural, base);
        celda(formateoFecha.stringForObjectValue(documento->value("fecha")), fuenteNormal, 1, 3, 3,
              Alignment::Right, base, 144);
        separador(2);
        // Rows 0 to 2 are used by the heading. Without a studio contact fila stays 0 and the
        // buyer's block opens the table.
        fila = 3;
    }

    // The buyer.
    const kit::data::Object* comprador = documento->toOne("destino_rel");
    encabezado(QStringLiteral("BILL TO"), fila, 0, 3);
    encabezado(QStringLiteral("SHIP TO"), fila, 3, 3);
    // Only the name needs a KRMContactoMO; the address is read from whatever record destino_rel
    // gives. A null or nameless buyer prints as "A buyer", with an empty address when the record
    // is null.
    const auto* contacto = dynamic_cast<const KRMContactoMO*>(comprador);
    const QVariant nombreComprador = contacto ? contacto->nombreComun() : QVariant();
    celda(presente(nombreComprador) ? nombreComprador.toString() : QStringLiteral("A buyer"), fuenteDestacado,
          fila + 1, 0, 3, Alignment::Natural, base);
    celda(QStringLiteral(" "), fuenteNormal, fila + 1, 3, 3, Alignment::Natural, base);
    celda(direccionComprador(comprador), fuenteNormal, fila + 2, 0, 3, Alignment::Natural, base);
    celda(direccionComprador(comprador), fuenteNormal, fila + 2, 3, 3, Alignment::Natural, base);
    separador(fila + 3);
    // The buyer's block numbers its rows relative to fila and takes four of them: after a studio
    // heading these are rows 3 to 6, and the line headings go in row 7.
    fila += 4;

    // The lines.
    encabezado(QStringLiteral("Item"), fila, 0, 2);
    encabezado(QStringLiteral("Qt"), fila, 2, 1, Alignment::Right, 24);
    encabezado(QStringLiteral("Price"), fila, 3, 1, Alignment::Right, 72);
    encabezado(QStringLiteral("Discount"), fila, 4, 1, Alignment::Right, 72);
    encabezado(QStringLiteral("Ammount"), fila, 5, 1, Alignment::Right, 72);
    ++fila;
    for (kit::data::Object* registro : documento->toMany("operacion_det_rel")) {
        auto* linea = dynamic_cast<KRMOperacionDetMO*>(registro);
        // Skipped before fila advances, so a record of another type leaves no gap in the rows.
        if (!linea) continue;
        tabla.append(celdaImagen(miniaturaItem(linea), t, nada, nada, fila, 1, 0, 1, Alignment::Center,
                                 VerticalAlignment::Middle, 48, 48));
        QString descripcion;
        if (const auto* obra = dynamic_cast<const KRMObraMO*>(linea->toOne("obra_rel"))) {
            QString s;
            // Writes the separator left by the previous part, then stores the one to use if
            // another part follows. Name "N", measures "a" and "b", year 2010 and code "7" give
            // the lines "N", "a - b", "2010" and "# 7".
            const auto agregar = [&](const QString& parte, const QString& siguiente) {
                descripcion += s + parte;
                s = siguiente;
            };
            if (tiene(obra, "nombre")) agregar(texto(obra, "nombre"), kCR);
            if (const auto* autor = dynamic_cast<const KRMContactoMO*>(obra->toOne("autor_rel"));
                autor && presente(autor->nombreComun()))
                agregar(autor->nombreComun().toString(), kCR);
            if (const kit::data::Object* disciplina = obra->toOne("disciplina_rel");
                tiene(disciplina, "nombre"))
                agregar(texto(disciplina, "nombre"), kCR);
            if (tiene(obra, "tecnica")) agregar(texto(obra, "tecnica"), kCR);
            for (const QString& medida : editoriales::medidas(obra, formateoDecimales))
                agregar(medida, QStringLiteral(" - "));
            // The last measure leaves " - " pending; replacing it starts the year or the code on a
            // new line. If no part has been written, s stays empty and the code opens the
            // description.
            if (!s.isEmpty()) s = kCR;
            if (tiene(obra, "fecha_realizacion"))
                agregar(formateoAño.stringForObjectValue(obra->value("fecha_realizacion")), kCR);
            agregar(QStringLiteral("# ") + obra->codigoSetter(), s);
        }
        celda(descripcion, fuenteTablaNormal, fila, 1, 1, Alignment::Natural, base);
        celda(formateoEntero.stringForObjectValue(linea->value("cantidad")), fuenteTablaNormal, fila, 2, 1,
              Alignment::Right, base, 24);
        celda(moneda(linea->value("precio")), fuenteTablaNormal, fila, 3, 1, Alignment::Right, base, 72);
        celda(moneda(linea->value("descuento")), fuenteTablaDestacada, fila, 4, 1, Alignment::Right, base,
              72);
        celda(moneda(linea->importe()), fuenteTablaDestacada, fila, 5, 1, Alignment::Right, base, 72);
        ++fila;
    }
    // The spacer takes the current row and fila then moves past it; the later calls with fila++
    // work the same way.
    separador(fila++);

    // Shipping. Its carrier, like every label below, takes one row, level with its amount: a label
    // spanning two rows would reach into the next row, the spacer or past the table's end.
    encabezado(QStringLiteral("Shipping"), fila, 0, 2);
    encabezado(QStringLiteral("Tracking"), fila, 2, 2);
    encabezado(QStringLiteral("Cost"), fila, 4, 2, Alignment::Right, 72);
    ++fila;
    celda(nombreDe(documento, "fletes_rel", QStringLiteral("Courrier")), fuenteTablaNormal, fila, 0, 2);
    celda(texto(documento, "flete_guia"), fuenteTablaNormal, fila, 2, 2, Alignment::Natural, base);
    celda(moneda(documento->value("flete_costo")), fuenteTablaDestacada, fila, 4, 2, Alignment::Right, base,
          72);
    ++fila;
    separador(fila++);

    // Other charges, discount and taxes: a header, the value rows, a spacer.
    auto seccion = [&](const QString& titulo, const QString& tituloImporte,
                       const QList<std::pair<QString, QVariant>>& valores) {
        // fila is captured by reference, so a section starts where the previous one ended and uses
        // its number of values plus two rows. With fila at 20 and one value, the header is row 20,
        // the value row 21, the spacer row 22, and the next block starts at 23.
        encabezado(titulo, fila, 0, 4);
        encabezado(tituloImporte, fila, 4, 2, Alignment::Right, 72);
        ++fila;
        for (const auto& [etiqueta, importe] : valores) {
            celda(etiqueta, fuenteTablaNormal, fila, 0, 4);
            celda(moneda(importe), fuenteTablaDestacada, fila, 4, 2, Alignment::Right, base, 72);
            ++fila;
        }
        separador(fila++);
    };
    // Charges and discount pass exactly one value, so their row is printed even when the amount is
    // missing.
    seccion(QStringLiteral("Other Charges"), QStringLiteral("Charge"),
            {{tiene(documento, "otros_cargos_texto") ? texto(documento, "otros_cargos_texto")
                                                     : QStringLiteral("Other Charges"),
              documento->value("otros_cargos")}});
    seccion(QStringLiteral("Discounts"), QStringLiteral("Discount"),
            {{QStringLiteral("Discount"), documento->value("descuento")}});
    // Gathered first because seccion takes a finished list. An invoice without taxes still prints
    // the header and its spacer, with no rows between them.
    QList<std::pair<QString, QVariant>> impuestos;
    for (const kit::data::Object* impuesto : documento->toMany("impuestos_rel"))
        impuestos.append(
            {nombreDe(impuesto, "tipo_impuesto_rel", QStringLiteral("Tax")), impuesto->value("importe")});
    seccion(QStringLiteral("Taxes"), QStringLiteral("Taxes"), impuestos);

    // The total, then the payments.
    encabezado(QStringLiteral("Total Invoice"), fila, 0, 4);
    encabezado(moneda(documento->total()), fila, 4, 2, Alignment::Right, 72);
    ++fila;
    separador(fila++);
    encabezado(QStringLiteral("Payments"), fila, 0, 4);
    encabezado(QStringLiteral("Payment"), fila, 4, 2, Alignment::Right, 72);
    ++fila;
    for (const kit::data::Object* pago : documento->toMany("pagos_rel")) {
        celda(formateoFecha.stringForObjectValue(pago->value("fecha")), fuenteTablaNormal, fila, 0, 1,
              Alignment::Natural, nada, 50);
        // The fallback is empty here, unlike the carrier and the taxes: a payment without a named
        // type shows only its date and amount.
        celda(nombreDe(pago, "tipo_pago_rel", QString()), fuenteTablaNormal, fila, 1, 3);
        celda(moneda(pago->value("importe")), fuenteTablaDestacada, fila, 4, 2, Alignment::Right, base, 72);
        ++fila;
    }

    // The table reaches the storage in one piece, after the last cell has been written.
    almacen->text().append(tabla);
    almacen->setLayoutManager(std::make_unique<LayoutManager>());
    setTextStorage(std::move(almacen));
}

// Tells two missing cases apart: a line without an artwork gets the noItem picture, while an
// artwork whose photo is absent or cannot be read gets noFoto. `propio` is declared here so that a
// theme made by temaActual lives until the returned image has been built.
Image KRMEditorialFactura::miniaturaItem(const KRMOperacionDetMO* linea) const {
    std::unique_ptr<KRMTema> propio;
    const auto* obra = dynamic_cast<const KRMObraMO*>(linea->toOne("obra_rel"));
    if (!obra) return Image(temaActual(propio)->noItem(), QSizeF(48, 48));
    // Decoded no larger than the thumbnail prints: two hundred lines stay light.
    const QString ruta = obra->fotoNormalRuta();
    if (!ruta.isEmpty()) {
        const Image foto = Image::fromFile(ruta, QSizeF(48, 48));
        if (!foto.isNull()) return foto;
    }
    return Image(temaActual(propio)->noFoto(), QSizeF(48, 48));
}

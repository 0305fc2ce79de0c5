/*
 * Builds the sales list as one fixed table and prints it in landscape. componer writes the title
 * and the printing date, then lets a static column table drive the heading row and the document
 * rows, and closes with an empty row and the totals. The finished text replaces the base class's
 * storage, from which the inherited page drawing works. componer also sets the document title, so
 * it has to run before operacionImpresion for the job to carry the right name.
 */
#include "reports/KRMEditorialListadoVentas.h"

#include "reports/Editoriales.h"
#include "reports/QOREditorialVista.h"
#include "store/KRMContactoMO.h"
#include "store/KRMOperacionEncMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/core/Clock.h"
#include "kit/data/Decimal.h"
#include "kit/text/LongJob.h"
#include "kit/text/PrintOperation.h"

using namespace kit::text;

namespace {

const QString kLF(AttributedString::kLineFeed);

// One column of the list. An `ancho` of 0 sets no width at all, because celdaTexto gives a cell a
// width only above 0. `destacada` picks the bold font in document rows; headings and totals are
// bold throughout.
struct Columna {
    const char* titulo;
    double ancho;
    Alignment alineacion;
    // Looked up for the amounts only. componer fetches columns 0 to 2 in branches of their own, so
    // the buyer can leave this null, and changing the key of column 0 or 1 does not change what is
    // printed.
    const char* clave;
    bool destacada;
};

// Column 0 is the date, 1 the number, 2 the buyer; the amounts follow.
const Columna kColumnas[] = {
    {"Date", 50, Alignment::Natural, "fecha", false},
    {"Invoice", 30, Alignment::Right, "numero_comprobante", false},
    {"Buyer", 150, Alignment::Natural, nullptr, true},
    {"Sub-total", 0, Alignment::Right, "sub_total", false},
    {"Shipping", 0, Alignment::Right, "flete_costo", false},
    {"Other", 0, Alignment::Right, "otros_cargos", false},
    {"Discounts", 0, Alignment::Right, "descuento", false},
    {"Taxes", 0, Alignment::Right, "total_impuestos", false},
    {"Total", 0, Alignment::Right, "total", true},
    {"Payments", 0, Alignment::Right, "total_pagos", false},
    {"Inv. Balance", 0, Alignment::Right, "saldo", true},
};
// Also the table's column count and the span of the empty row, so a new amount needs just an entry
// above. An entry placed before index 3 would shift the columns that componer picks by index.
constexpr int kNumeroColumnas = int(std::size(kColumnas));

// The sum of the values at `clave`: exact when every value is a decimal (the balance), else a double.
QVariant suma(const kit::data::ObjectList& registros, const QString& clave) {
    const QMetaType decimal = QMetaType::fromType<kit::data::Decimal>();
    // Both sums run side by side because a value that is not a decimal may come last, when only
    // the double still covers everything before it. Decimals 0.10 and 0.20 give exactly 0.30; a
    // double 0.5 among them makes the result a double of about 0.8.
    double total = 0;
    kit::data::Decimal exacta;
    bool todasDecimales = true, alguna = false;
    for (const kit::data::Object* registro : registros) {
        const QVariant valor = registro->value(clave);
        // Absent values leave todasDecimales alone, so one document without a balance does not
        // cost the others their exact sum.
        if (!editoriales::presente(valor)) continue;
        alguna = true;
        if (valor.metaType() == decimal) {
            exacta = exacta + valor.value<kit::data::Decimal>();
            total += valor.value<kit::data::Decimal>().toDouble();
        } else {
            todasDecimales = false;
            total += valor.toDouble();
        }
    }
    // With no value present the result is the double 0, so an empty list still prints amounts in
    // its totals row.
    if (alguna && todasDecimales) return QVariant::fromValue(exacta);
    return total;
}

} // namespace

// The controller is not owned: it is held in a QPointer, which reads null once the controller is
// destroyed, and componer takes that as an empty list.
KRMEditorialListadoVentas::KRMEditorialListadoVentas(kit::controllers::ArrayController* matrizOperacionEnc,
                                                     const QDateTime& fechaDesde, const QDateTime& fechaHasta)
    : matrizOperacionEnc(matrizOperacionEnc)
    , fechaDesde(fechaDesde)
    , fechaHasta(fechaHasta) {}

// Starts from the base settings, so a change to margins or pagination there reaches this report
// too.
PrintInfo KRMEditorialListadoVentas::infoImpresion() const {
    PrintInfo info = QOREditorialCtr::infoImpresion();
    info.setOrientation(QPageLayout::Landscape);
    return info;
}

// Replaces the base method without calling it: an option added there has to be repeated here.
std::unique_ptr<PrintOperation> KRMEditorialListadoVentas::operacionImpresion(QOREditorialVista* vista) {
    auto operacion = std::make_unique<PrintOperation>(vista, infoImpresion());
    operacion->setJobTitle(tituloDocumento());
    operacion->panelOptions().showsPaperSize = true;
    // The platform's dialogs offer the orientation anyway: the pages are set landscape again after them.
    operacion->setKeepsOrientation(true);
    return operacion;
}

void KRMEditorialListadoVentas::componer() {
    auto almacen = std::make_unique<TextStorage>();
    AttributedString& contenido = almacen->text();
    const QString titulo = QStringLiteral("Sales from: ") + formateoFecha.stringForObjectValue(fechaDesde) +
                           QStringLiteral(" to ") + formateoFecha.stringForObjectValue(fechaHasta);
    setTituloDocumento(titulo);
    contenido.append(titulo, atributosTexto(Alignment::Natural, fuenteTitulo, colorDestacado));
    contenido.append(kLF + QStringLiteral("Printed : ") +
                         formateoFecha.stringForObjectValue(kit::Clock::now()),
                     atributosTexto(Alignment::Natural, fuenteEpigrafe, colorDestacado));

    // The caption above has no line feed of its own. The first one here ends it and the second
    // leaves a blank line, so the first heading cell starts a new paragraph.
    AttributedString tabla(kLF + kLF, atributosTexto(Alignment::Natural, fuenteNormal, colorNormal));
    auto t = std::make_shared<TextTable>(kNumeroColumnas);
    t->layoutAlgorithm = TextTable::Layout::Fixed;
    t->collapsesBorders = true;
    // The amounts share what the fixed columns leave; when a figure needs more, the buyer's column,
    // wider than most names, gives it.
    t->declaredWidthsYield = true;
    const auto nada = std::nullopt;
    // Apart from the empty row, the cells of the table all pass through here, each one row and one
    // column in size, and are appended in reading order.
    auto celda = [&](const QString& texto, const std::optional<QFont>& fuente, int fila, int columna,
                     Alignment alineacion, double ancho) {
        tabla.append(celdaTexto(texto, t, fuente, nada, nada, nada, fila, 1, columna, 1, alineacion,
                                VerticalAlignment::Baseline, ancho));
    };

    for (int c = 0; c < kNumeroColumnas; ++c)
        celda(QString::fromLatin1(kColumnas[c].titulo), fuenteTablaDestacada, 0, c, kColumnas[c].alineacion,
              kColumnas[c].ancho);

    const kit::data::ObjectList arreglados =
        matrizOperacionEnc ? matrizOperacionEnc->arrangedObjects() : kit::data::ObjectList();
    QList<const KRMOperacionEncMO*> documentos;
    for (const kit::data::Object* registro : arreglados) {
        const auto* documento = dynamic_cast<const KRMOperacionEncMO*>(registro);
        // A single record of another class leaves the list without document rows.
        if (!documento) {
            documentos.clear();
            break;
        }
        documentos.prepend(documento);
    }
    // Row 0 holds the headings. Three documents take rows 1 to 3, the empty row is 4 and the
    // totals land on 5; LongJob counts from 0, hence the minus one below.
    int fila = 1;
    for (const KRMOperacionEncMO* documento : documentos) {
        if (!LongJob::step(fila - 1, documentos.size())) break;
        for (int c = 0; c < kNumeroColumnas; ++c) {
            const Columna& columna = kColumnas[c];
            QString texto;
            if (c == 0) {
                texto = formateoFecha.stringForObjectValue(documento->value("fecha"));
            } else if (c == 1) {
                texto = formateoEntero.stringForObjectValue(documento->value("numero_comprobante"));
            } else if (c == 2) {
                // No buyer, or a buyer without a name, gives an empty text, but the cell is still
                // added so that the row keeps its eleven columns.
                const auto* comprador = dynamic_cast<const KRMContactoMO*>(documento->toOne("destino_rel"));
                const QVariant nombre = comprador ? comprador->nombreComun() : QVariant();
                texto = editoriales::presente(nombre) ? nombre.toString() : QString();
            } else {
                texto =
                    formateoMoneda.stringForObjectValue(documento->value(QString::fromLatin1(columna.clave)));
            }
            celda(texto, columna.destacada ? std::optional<QFont>(fuenteTablaDestacada) : std::nullopt, fila,
                  c, columna.alineacion, columna.ancho);
        }
        ++fila;
    }

    tabla.append(celdaTexto(QString(), t, nada, nada, nada, nada, fila, 1, 0, kNumeroColumnas,
                            Alignment::Natural, VerticalAlignment::Baseline, 0));
    ++fila;
    celda(QStringLiteral("Total"), fuenteTablaDestacada, fila, 0, Alignment::Natural, 30);
    celda(QString(), fuenteTablaDestacada, fila, 1, Alignment::Natural, 50);
    celda(QString(), fuenteTablaDestacada, fila, 2, Alignment::Natural, 150);
    // The sums use the stored values rather than the formatted texts, so rounding in the printed
    // rows does not build up here.
    for (int c = 3; c < kNumeroColumnas; ++c)
        celda(formateoMoneda.stringForObjectValue(suma(arreglados, QString::fromLatin1(kColumnas[c].clave))),
              fuenteTablaDestacada, fila, c, Alignment::Right, 0);

    contenido.append(tabla);
    almacen->setLayoutManager(std::make_unique<LayoutManager>());
    setTextStorage(std::move(almacen));
}

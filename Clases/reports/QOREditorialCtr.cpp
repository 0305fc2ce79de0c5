/*
 * Provides what the reports share: fonts, colours and formatters, page geometry, print settings,
 * and builders for styled text, table cells and pictures. A report overrides componer to fill a
 * text storage, and dibujarPagina then draws that storage's containers as pages stacked one below
 * the other. The geometry is read from the print operation that is current at the moment of the
 * call, so it is zero outside printing and must not be kept from one job to the next.
 */
#include "reports/QOREditorialCtr.h"

#include "reports/QOREditorialPie.h"
#include "reports/QOREditorialVista.h"

#include "kit/text/PrintOperation.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace kit::text;

namespace {

// Null when no operation is current, which the geometry methods below answer with 0 or an empty
// rectangle. The pointer reaches into the operation, so it is fetched anew in each method and not
// stored.
const PrintInfo* infoActual() {
    PrintOperation* operacion = PrintOperation::current();
    return operacion ? &operacion->printInfo() : nullptr;
}

kit::NumberFormatter formateador(kit::NumberFormatter::Style estilo) {
    kit::NumberFormatter formato;
    formato.setNumberStyle(estilo);
    return formato;
}

QFont helvetica(double tamano, double sistema, FontTraits rasgos = {}) {
    return QOREditorialCtr::fuenteHelvetica(tamano, sistema, rasgos);
}

} // namespace

// A report starts with a plain footer and an empty text with its layout manager, so both exist
// before componer runs and remain if it composes nothing.
QOREditorialCtr::QOREditorialCtr()
    : fuenteTitulo(helvetica(13, 13, FontTrait::Bold | FontTrait::Condensed))
    , fuenteSubtitulo(helvetica(11, 11, FontTrait::Bold | FontTrait::Condensed))
    , fuenteDestacado(helvetica(9, 10, FontTrait::Bold))
    , fuenteNormal(helvetica(9, 10))
    , fuenteEpigrafe(helvetica(7, 8, FontTrait::Italic))
    , fuentePie(helvetica(7, 8))
    , fuenteTablaNormal(helvetica(8, 8))
    , fuenteTablaDestacada(helvetica(8, 8, FontTrait::Bold))
    , fuenteTablaCondensadaDestacada(helvetica(8, 8, FontTrait::Bold | FontTrait::Condensed))
    , fuenteTablaItalica(helvetica(8, 8, FontTrait::Italic))
    , fuenteTablaItalicaMini(helvetica(6, 6, FontTrait::Italic))
    , colorNormal(Qt::black)
    , colorDestacado(QColor::fromRgbF(0.5, 0.5, 0.5))
    , colorSuave(QColor::fromRgbF(0.925, 0.925, 0.925))
    , colorBordeCeldaDefault(Qt::transparent)
    , colorFondoCeldaDefault(Qt::transparent)
    , colorTextCeldaDefault(Qt::black)
    , formateoEntero(6, u' ')
    , formateoDecimales(formateador(kit::NumberFormatter::Style::Decimal))
    , formateoFecha(DateFormatter::Style::Medium)
    , formateoAño(DateFormatter::withFormat(QStringLiteral("yyyy")))
    , formateoMoneda(formateador(kit::NumberFormatter::Style::Currency))
    , pieDePagina_(std::make_unique<QOREditorialPie>()) {
    prepararTexto();
}

// Defined in this file because unique_ptr can destroy the footer only where QOREditorialPie is a
// complete type, which the include above provides.
QOREditorialCtr::~QOREditorialCtr() = default;

// The storage takes ownership of its layout manager. Without one, dibujarPagina draws nothing,
// which is why reports that replace the storage attach their own first.
void QOREditorialCtr::prepararTexto() {
    textStorage_ = std::make_unique<TextStorage>();
    textStorage_->setLayoutManager(std::make_unique<LayoutManager>());
}

// The report keeps ownership; the pointer dies when setPieDePagina puts another footer in place.
QOREditorialPie* QOREditorialCtr::pieDePagina() const {
    return pieDePagina_.get();
}

// The previous footer is destroyed here. A null footer is accepted by margenInferior, which then
// counts no height for it.
void QOREditorialCtr::setPieDePagina(std::unique_ptr<QOREditorialPie> pie) {
    pieDePagina_ = std::move(pie);
}

QFont QOREditorialCtr::fuenteHelvetica(double tamano, double tamanoSistema, FontTraits rasgos) {
    const QString helvetica = QStringLiteral("Helvetica Neue");
    // Nimbus Sans has Helvetica's metrics, so the sizes meant for Helvetica fit the same columns;
    // its condensed cut is a family of its own.
    const QString nimbus = QStringLiteral("Nimbus Sans");
    const QString nimbusEstrecha = QStringLiteral("Nimbus Sans Narrow");
    // The condensed trait is removed because the narrow family already is condensed. A title font,
    // bold and condensed, thus becomes bold Nimbus Sans Narrow if Helvetica Neue is not installed;
    // if the narrow family is missing too, the trait stays and the usual pair of names is tried.
    if ((rasgos & FontTrait::Condensed) && !hasFontFamily(helvetica) && hasFontFamily(nimbusEstrecha))
        return fontNamed({nimbusEstrecha}, tamano, tamanoSistema, rasgos & ~FontTraits(FontTrait::Condensed));
    return fontNamed({helvetica, nimbus}, tamano, tamanoSistema, rasgos);
}

double QOREditorialCtr::margenIzquierdo() const {
    const PrintInfo* info = infoActual();
    if (!info) return 0;
    // The chosen margin gives way where the printer cannot reach: with 36 set and a printable area
    // starting at 40, the result is 40.
    return std::max(info->leftMargin(), info->imageablePageBounds().x());
}

double QOREditorialCtr::margenSuperior() const {
    const PrintInfo* info = infoActual();
    if (!info) return 0;
    // The printable area is measured from the lower edge of the paper, so its far end, y plus
    // height, lies at the top. On paper 792 high with an area from 18 to 774, the unprintable
    // strip is 18 and a top margin of 36 prevails.
    return std::max(info->topMargin(), info->paperSize().height() - info->imageablePageBounds().bottom());
}

double QOREditorialCtr::margenDerecho() const {
    const PrintInfo* info = infoActual();
    if (!info) return 0;
    return std::max(info->rightMargin(), info->paperSize().width() - info->imageablePageBounds().right());
}

double QOREditorialCtr::margenInferior() const {
    const PrintInfo* info = infoActual();
    if (!info) return 0;
    QOREditorialPie* pie = pieDePagina();
    // The footer can push the text up but never down: with a bottom margin of 90, a footer 80 high
    // standing 30 above the edge gives 110, while a smaller one leaves 90.
    const double pieEntero = pie ? pie->margenInferiorPie() + pie->altoPie() : 0;
    return std::max(info->bottomMargin(), pieEntero);
}

double QOREditorialCtr::anchoUtil() const {
    const PrintInfo* info = infoActual();
    if (!info) return 0;
    // Rounded down so that the text never gets more than the margins leave: on paper 595.28 wide
    // with margins of 36, 523.28 becomes 523.
    return std::floor(info->paperSize().width() - margenIzquierdo() - margenDerecho());
}

double QOREditorialCtr::altoUtil() const {
    const PrintInfo* info = infoActual();
    if (!info) return 0;
    return std::floor(info->paperSize().height() - margenSuperior() - margenInferior());
}

// Size of one page of text, placed at the margins. dibujarPagina steps through the pages by this
// height, so it has to match the height for which the text was laid out.
QRectF QOREditorialCtr::campoPagina() const {
    if (!infoActual()) return {};
    return QRectF(margenIzquierdo(), margenSuperior(), std::floor(anchoUtil()), std::floor(altoUtil()));
}

TextStorage* QOREditorialCtr::textStorage() const {
    return textStorage_.get();
}

// Destroys the previous storage and its layout manager, so pointers obtained from textStorage()
// before this call are no longer valid.
void QOREditorialCtr::setTextStorage(std::unique_ptr<TextStorage> storage) {
    textStorage_ = std::move(storage);
}

PrintInfo QOREditorialCtr::infoImpresion() const {
    PrintInfo info = PrintInfo::shared();
    info.setVerticalPagination(PrintInfo::Pagination::Automatic);
    info.setHorizontalPagination(PrintInfo::Pagination::Clip);
    // QMarginsF takes left, top, right, bottom: the 90 is at the bottom, where the footer goes.
    info.setMargins(QMarginsF(36, 36, 36, 90));
    info.setHorizontallyCentered(false);
    info.setVerticallyCentered(false);
    return info;
}

// infoImpresion is virtual, so a report that overrides only the settings still gets them here. The
// title is the one componer has set by now.
std::unique_ptr<PrintOperation> QOREditorialCtr::operacionImpresion(QOREditorialVista* vista) {
    auto operacion = std::make_unique<PrintOperation>(vista, infoImpresion());
    operacion->setJobTitle(tituloDocumento());
    operacion->panelOptions().showsPaperSize = true;
    operacion->panelOptions().showsOrientation = true;
    return operacion;
}

// Does nothing by default, which leaves the empty text from the constructor.
void QOREditorialCtr::componer() {}

Attributes QOREditorialCtr::atributosTexto(Alignment alineacion, const QFont& fuente, const QColor& color,
                                           const std::optional<QList<TabStop>>& tabuladores,
                                           std::optional<LineBreakMode> corte) const {
    auto estilo = std::make_shared<ParagraphStyle>();
    estilo->alignment = alineacion;
    // Without `tabuladores` the style keeps its own default stops. An empty list is a different
    // request: it removes them, as the cell builders do.
    if (tabuladores) estilo->tabStops = tabuladores;
    estilo->lineBreakMode = corte.value_or(LineBreakMode::WordWrapping);
    return Attributes{fuente, color, estilo, {}};
}

std::shared_ptr<TableBlock>
QOREditorialCtr::bloqueCelda(const std::shared_ptr<TextTable>& tabla, const std::optional<QColor>& colorFondo,
                             const std::optional<QColor>& colorBorde, int fila, int filaSpan, int columna,
                             int columnaSpan, std::optional<VerticalAlignment> alineacionVertical) const {
    // Each call makes a new block, and the shared table pointer is what ties the cells together:
    // cells of one table have to be given the same `tabla`.
    auto bloque = std::make_shared<TableBlock>(tabla, fila, filaSpan, columna, columnaSpan);
    bloque->backgroundColor = colorFondo.value_or(colorFondoCeldaDefault);
    bloque->borderColor = colorBorde.value_or(colorBordeCeldaDefault);
    bloque->border.setAll(0);
    bloque->margin.setAll(0);
    // Two points between cells, but none at the outer edges, so the first and last columns line up
    // with the text around the table. In a table of eleven columns the last is column 10.
    bloque->padding.setAll(2);
    // Only the starting column counts: a cell spanning into the last column keeps its right padding.
    if (columna == 0) bloque->padding.left = 0;
    if (tabla && columna == tabla->numberOfColumns - 1) bloque->padding.right = 0;
    bloque->verticalAlignment = alineacionVertical.value_or(VerticalAlignment::Middle);
    return bloque;
}

AttributedString
QOREditorialCtr::celdaTexto(const std::optional<QString>& texto, const std::shared_ptr<TextTable>& tabla,
                            const std::optional<QFont>& fuente, const std::optional<QColor>& colorTexto,
                            const std::optional<QColor>& colorFondo, const std::optional<QColor>& colorBorde,
                            int fila, int filaSpan, int columna, int columnaSpan,
                            std::optional<Alignment> alineacion,
                            std::optional<VerticalAlignment> alineacionVertical, double ancho) const {
    auto bloque =
        bloqueCelda(tabla, colorFondo, colorBorde, fila, filaSpan, columna, columnaSpan, alineacionVertical);
    // A width of 0 or less is left unset, and the column gets its width from the table layout.
    if (ancho > 0) bloque->width = TextBlock::Dimension{ancho, TextBlock::Unit::Absolute};
    auto estilo = std::make_shared<ParagraphStyle>();
    estilo->alignment = alineacion.value_or(Alignment::Natural);
    estilo->tabStops = QList<TabStop>();
    estilo->lineBreakMode = LineBreakMode::WordWrapping;
    estilo->textBlocks = {bloque};
    // The line feed ends the cell's paragraph; without it the next cell's text would run on in the
    // same one. Only a missing text becomes a space: an empty string stays empty.
    return AttributedString(
        texto.value_or(QStringLiteral(" ")) + AttributedString::kLineFeed,
        Attributes{
            fuente.value_or(fuenteTablaNormal), colorTexto.value_or(colorTextCeldaDefault), estilo, {}});
}

// Changes the size at which the picture is drawn, on a copy, and keeps its proportions: 400 x 200
// in a 250 x 250 box becomes 250 x 125. An empty result tells the caller that nothing could be
// fitted.
std::optional<Image> QOREditorialCtr::ajustarImagen(const std::optional<Image>& imagen, const QSizeF& caja) {
    // A picture without area would give sizes that are not numbers: it is no picture.
    if (!imagen || !imagen->hasArea()) return std::nullopt;
    const QRectF ajuste = fittedRect(imagen->size(), caja);
    if (ajuste.isEmpty()) return std::nullopt;
    Image ajustada = *imagen;
    ajustada.setSize(ajuste.size());
    return ajustada;
}

AttributedString QOREditorialCtr::celdaImagenArchivo(
    const std::optional<QUrl>& url, const std::shared_ptr<TextTable>& tabla,
    const std::optional<QColor>& colorFondo, const std::optional<QColor>& colorBorde, int fila, int filaSpan,
    int columna, int columnaSpan, std::optional<Alignment> alineacion,
    std::optional<VerticalAlignment> alineacionVertical, double anchoCaja, double altoCaja) const {
    std::optional<Image> imagen;
    // Only local files are read. Any other address, or a file that gives no usable picture, goes
    // on as no image, and celdaImagen still makes the cell.
    if (url && url->isLocalFile())
        imagen = ajustarImagen(Image::fromFile(url->toLocalFile()), QSizeF(48, 32));
    return celdaImagen(imagen, tabla, colorFondo, colorBorde, fila, filaSpan, columna, columnaSpan,
                       alineacion, alineacionVertical, anchoCaja, altoCaja);
}

AttributedString QOREditorialCtr::celdaImagen(
    const std::optional<Image>& imagen, const std::shared_ptr<TextTable>& tabla,
    const std::optional<QColor>& colorFondo, const std::optional<QColor>& colorBorde, int fila, int filaSpan,
    int columna, int columnaSpan, std::optional<Alignment> alineacion,
    std::optional<VerticalAlignment> alineacionVertical, double anchoCaja, double altoCaja) const {
    // A blank picture stands in for a missing one, so the row keeps its cell. If the box itself
    // gives no usable size, value_or keeps the picture at its own size.
    const Image copia = imagen && imagen->hasArea() ? *imagen : Image::blank(QSizeF(10, 10));
    const Image ajustada = ajustarImagen(copia, QSizeF(anchoCaja, altoCaja)).value_or(copia);

    auto estilo = std::make_shared<ParagraphStyle>();
    estilo->alignment = alineacion.value_or(Alignment::Natural);
    estilo->lineBreakMode = LineBreakMode::CharWrapping;
    estilo->tabStops = QList<TabStop>();
    auto bloque =
        bloqueCelda(tabla, colorFondo, colorBorde, fila, filaSpan, columna, columnaSpan, alineacionVertical);
    if (anchoCaja > 0) bloque->width = TextBlock::Dimension{anchoCaja, TextBlock::Unit::Absolute};
    if (altoCaja > 0) bloque->height = TextBlock::Dimension{altoCaja, TextBlock::Unit::Absolute};
    estilo->textBlocks = {bloque};

    AttributedString celda = AttributedString::withAttachment(ajustada);
    celda.append(QString(AttributedString::kLineFeed));
    // Applied after the line feed is added, so that attachment and line feed carry the same cell
    // block and form one paragraph. Font and colour are left unset.
    celda.addAttributes(Attributes{{}, {}, estilo, {}});
    return celda;
}

// Unlike celdaImagen, it adds neither paragraph style nor line feed: the caller places the picture
// in a paragraph of its own.
AttributedString QOREditorialCtr::adjuntoImagen(const std::optional<Image>& imagen, double anchoCaja,
                                                double altoCaja) const {
    const Image copia = imagen && imagen->hasArea() ? *imagen : Image::blank(QSizeF(10, 10));
    return AttributedString::withAttachment(
        ajustarImagen(copia, QSizeF(anchoCaja, altoCaja)).value_or(copia));
}

void QOREditorialCtr::dibujarPagina(QPainter& painter, const QRectF& rect) {
    LayoutManager* distribucion = textStorage() ? textStorage()->layoutManager() : nullptr;
    if (!distribucion) return;
    const QRectF campo = campoPagina();
    const double w = campo.width(), h = campo.height();
    for (int i = 0; i < distribucion->containerCount(); ++i) {
        // Container i covers the strip from i * h to (i + 1) * h. With h = 666, a rectangle from
        // 666 to 1332 draws container 1 only, as touching edges do not intersect. Outside printing
        // the strips are empty and nothing is drawn.
        if (!QRectF(0, i * h, w, h).intersects(rect)) continue;
        // Saved and restored for each container, so that the offsets do not add up from one page
        // to the next.
        painter.save();
        painter.translate(0, i * h);
        distribucion->drawContainer(painter, i);
        painter.restore();
    }
}

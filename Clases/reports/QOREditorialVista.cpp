/*
 * Lays a report's composed text out as a stack of equal pages and prints them. imprimir has the
 * report compose its text, asks it for a print operation on this view and runs that; the page
 * overrides answer for the page count, the rectangles and the drawing. They share frame_, which
 * paginar computes from the page's content rectangle. pageCount and drawRect call paginar
 * themselves, while rectForPage relies on a layout made before it.
 */
#include "reports/QOREditorialVista.h"

#include "reports/QOREditorialCtr.h"
#include "reports/QOREditorialPie.h"

#include "kit/text/LongJob.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>
#include <limits>

// The largest double as height marks a frame that was never laid out; pageCount reads it as no
// pages.
QOREditorialVista::QOREditorialVista(std::shared_ptr<QOREditorialCtr> editorialCtr)
    : editorialCtr_(std::move(editorialCtr))
    , frame_(0, 0, std::numeric_limits<double>::max(), std::numeric_limits<double>::max()) {}

QOREditorialVista::QOREditorialVista()
    : QOREditorialVista(std::make_shared<QOREditorialCtr>()) {}

QOREditorialVista::~QOREditorialVista() = default;

void QOREditorialVista::setEditorialCtr(std::shared_ptr<QOREditorialCtr> editorialCtr) {
    editorialCtr_ = std::move(editorialCtr);
}

void QOREditorialVista::paginar() {
    if (!editorialCtr_ || !editorialCtr_->textStorage()) return;
    const QRectF campo = editorialCtr_->campoPagina();
    // A null rectangle equals the initial campoAnterior_, so without page geometry nothing is laid
    // out.
    if (campo == campoAnterior_) return;
    campoAnterior_ = campo;

    kit::text::TextStorage* texto = editorialCtr_->textStorage();
    texto->removeLayoutManager();
    auto distribucion = std::make_unique<kit::text::LayoutManager>();
    // Paper whose pages leave no room for text gets no page at all: printing it is refused.
    const bool cabe = distribucion->layOut(texto->text(), campo.size(), kFranjaLibre);
    // Cancelled while laid out: no pages now, and the next call lays the pages out again.
    if (distribucion->wasCancelled()) campoAnterior_ = QRectF();
    const int paginas = cabe ? distribucion->containerCount() : 0;
    texto->setLayoutManager(std::move(distribucion));
    // Three pages of 700 points give a frame 2100 high; no pages give height 0, which pageCount
    // turns into 0.
    frame_ = QRectF(0, 0, campo.width(), campo.height() * paginas);
}

int QOREditorialVista::pageCount() {
    paginar();
    const double alto = editorialCtr_ ? editorialCtr_->altoUtil() : 0;
    // Also keeps a zero height out of the division below.
    if (!(alto > 0) || frame_.height() >= std::numeric_limits<double>::max()) return 0;
    return int(std::ceil(frame_.height() / alto));
}

QRectF QOREditorialVista::rectForPage(int page) {
    const QRectF campo = editorialCtr_ ? editorialCtr_->campoPagina() : QRectF();
    // Pages count from 1: with 700-point pages, page 2 starts at y = 700. A page past the frame's
    // end gives an empty rectangle.
    return frame_.intersected(QRectF(0, (page - 1) * campo.height(), campo.width(), campo.height()));
}

void QOREditorialVista::drawRect(QPainter& painter, const QRectF& rect) {
    paginar();
    if (editorialCtr_) editorialCtr_->dibujarPagina(painter, rect);
}

void QOREditorialVista::drawPageBorder(QPainter& painter, const QSizeF& borderSize) {
    if (editorialCtr_ && editorialCtr_->pieDePagina())
        editorialCtr_->pieDePagina()->dibujarPie(painter, borderSize);
}

void QOREditorialVista::imprimir(QWidget* ventana) {
    if (!editorialCtr_) return;
    {
        // Composing a long report shows its progress and serves the window; Cancel prints nothing.
        kit::text::LongJob trabajo(QCoreApplication::translate("QOREditorialVista", "Preparing the report…"),
                                   ventana);
        editorialCtr_->componer();
        if (trabajo.wasCancelled()) return;
    }
    // The progress job ended with the block above, so it does not overlap the print operation.
    std::unique_ptr<kit::text::PrintOperation> operacion = editorialCtr_->operacionImpresion(this);
    operacion->runOperation(ventana);
}

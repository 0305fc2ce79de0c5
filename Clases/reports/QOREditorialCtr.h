#pragma once

#include "kit/format/NumberFormatter.h"
#include "kit/text/AttributedString.h"
#include "kit/text/Fonts.h"
#include "kit/text/Formatters.h"
#include "kit/text/LayoutManager.h"
#include "kit/text/PrintInfo.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QUrl>

#include <memory>
#include <optional>

class QOREditorialPie;
class QOREditorialVista;
class QPainter;

namespace kit::text {
class PrintOperation;
}

// The base of every report: the fonts, colours and formatters reports share, the builders of
// text runs, table cells and pictures, the page geometry of the print job that is running, the
// report's print info and print operation, and the drawing of one page of its text. A report
// composes its text in componer; the print view lays it out in pages and prints it.
class QOREditorialCtr {
public:
    QOREditorialCtr();
    virtual ~QOREditorialCtr();
    QOREditorialCtr(const QOREditorialCtr&) = delete;
    QOREditorialCtr& operator=(const QOREditorialCtr&) = delete;

    virtual QOREditorialPie* pieDePagina() const;
    virtual void setPieDePagina(std::unique_ptr<QOREditorialPie> pie);

    // The geometry of the current print job's page, in points; 0 without a current job.
    virtual double margenIzquierdo() const;
    virtual double margenSuperior() const;
    virtual double margenDerecho() const;
    virtual double margenInferior() const;
    virtual double anchoUtil() const;
    virtual double altoUtil() const;
    virtual QRectF campoPagina() const;

    virtual kit::text::TextStorage* textStorage() const;
    virtual void setTextStorage(std::unique_ptr<kit::text::TextStorage> storage);

    virtual std::unique_ptr<kit::text::PrintOperation> operacionImpresion(QOREditorialVista* vista);
    virtual kit::text::PrintInfo infoImpresion() const;
    // Builds the report's text; the base report has none.
    virtual void componer();

    virtual kit::text::AttributedString
    celdaTexto(const std::optional<QString>& texto, const std::shared_ptr<kit::text::TextTable>& tabla,
               const std::optional<QFont>& fuente, const std::optional<QColor>& colorTexto,
               const std::optional<QColor>& colorFondo, const std::optional<QColor>& colorBorde, int fila,
               int filaSpan, int columna, int columnaSpan, std::optional<kit::text::Alignment> alineacion,
               std::optional<kit::text::VerticalAlignment> alineacionVertical, double ancho) const;
    virtual kit::text::AttributedString
    celdaImagenArchivo(const std::optional<QUrl>& url, const std::shared_ptr<kit::text::TextTable>& tabla,
                       const std::optional<QColor>& colorFondo, const std::optional<QColor>& colorBorde,
                       int fila, int filaSpan, int columna, int columnaSpan,
                       std::optional<kit::text::Alignment> alineacion,
                       std::optional<kit::text::VerticalAlignment> alineacionVertical, double anchoCaja,
                       double altoCaja) const;
    virtual kit::text::AttributedString
    celdaImagen(const std::optional<kit::text::Image>& imagen,
                const std::shared_ptr<kit::text::TextTable>& tabla, const std::optional<QColor>& colorFondo,
                const std::optional<QColor>& colorBorde, int fila, int filaSpan, int columna, int columnaSpan,
                std::optional<kit::text::Alignment> alineacion,
                std::optional<kit::text::VerticalAlignment> alineacionVertical, double anchoCaja,
                double altoCaja) const;
    // Draws the part of the report's text that falls in `rect` of the print view.
    virtual void dibujarPagina(QPainter& painter, const QRectF& rect);

    // What the report is, for the print job's name and the file the print dialog proposes: the
    // record or list it prints, as componer found it; empty before.
    const QString& tituloDocumento() const { return tituloDocumento_; }

    // The attributes of a run of report text.
    kit::text::Attributes
    atributosTexto(kit::text::Alignment alineacion, const QFont& fuente, const QColor& color,
                   const std::optional<QList<kit::text::TabStop>>& tabuladores = std::nullopt,
                   std::optional<kit::text::LineBreakMode> corte = std::nullopt) const;
    // The picture fitted into the box as one attachment character, for body text.
    kit::text::AttributedString adjuntoImagen(const std::optional<kit::text::Image>& imagen, double anchoCaja,
                                              double altoCaja) const;

    // The picture resized to fit the box (never enlarged); without area it is no picture.
    static std::optional<kit::text::Image> ajustarImagen(const std::optional<kit::text::Image>& imagen,
                                                         const QSizeF& caja);
    // "Helvetica Neue" at `tamano`, else "Nimbus Sans" (its narrow cut when condensed) at `tamano`,
    // else the system font at `tamanoSistema`; with the traits.
    static QFont fuenteHelvetica(double tamano, double tamanoSistema, kit::text::FontTraits rasgos = {});

    const QFont fuenteTitulo;
    const QFont fuenteSubtitulo;
    const QFont fuenteDestacado;
    const QFont fuenteNormal;
    const QFont fuenteEpigrafe;
    const QFont fuentePie;
    const QFont fuenteTablaNormal;
    const QFont fuenteTablaDestacada;
    const QFont fuenteTablaCondensadaDestacada;
    const QFont fuenteTablaItalica;
    const QFont fuenteTablaItalicaMini;
    const QColor colorNormal;
    const QColor colorDestacado;
    const QColor colorSuave;
    const QColor colorBordeCeldaDefault;
    const QColor colorFondoCeldaDefault;
    const QColor colorTextCeldaDefault;
    const kit::text::PaddedIntegerFormatter formateoEntero;
    const kit::NumberFormatter formateoDecimales;
    const kit::text::DateFormatter formateoFecha;
    const kit::text::DateFormatter formateoAño;
    const kit::NumberFormatter formateoMoneda;

protected:
    // Puts an empty text storage, with its layout, in place of the one there.
    void prepararTexto();
    void setTituloDocumento(const QString& titulo) { tituloDocumento_ = titulo; }

private:
    // The text-table block of a cell with the report's defaults.
    std::shared_ptr<kit::text::TableBlock>
    bloqueCelda(const std::shared_ptr<kit::text::TextTable>& tabla, const std::optional<QColor>& colorFondo,
                const std::optional<QColor>& colorBorde, int fila, int filaSpan, int columna, int columnaSpan,
                std::optional<kit::text::VerticalAlignment> alineacionVertical) const;

    std::unique_ptr<QOREditorialPie> pieDePagina_;
    std::unique_ptr<kit::text::TextStorage> textStorage_;
    QString tituloDocumento_;
};

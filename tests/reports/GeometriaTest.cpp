/*
 * Checks the measures the reports are built on: page margins and printable field, padding and
 * content of table cells, and fonts. The geometry methods answer from the print operation that a
 * CurrentScope has put in force, and answer zero without one, so the first test opens such a scope
 * and the second leaves it out. The cell tests print nothing: they build cells with the editorial
 * and read the attributes back from the resulting string. Lengths are in points, with A4 taken as
 * 595 x 842.
 */
#include "Informes.h"

#include "reports/QOREditorialCtr.h"
#include "reports/QOREditorialPie.h"

#include "kit/text/Document.h"
#include "kit/text/PrintOperation.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextDocument>

namespace reports_tests {

namespace {

using kit::text::PrintInfo;
using kit::text::PrintOperation;

// A footer of a given height, as a long address block would make it.
class PieDeAlto : public QOREditorialPie {
public:
    explicit PieDeAlto(double alto)
        : alto_(alto) {}
    // Overrides the height the footer would report, so a case can set it directly; the editorial's
    // bottom margin has to make room for this value.
    double altoPie() override { return alto_; }

private:
    double alto_;
};

// One case: the first two fields are the input, the others the expected answers. The insets follow
// the order of QMarginsF: left, top, right, bottom.
struct Geometria {
    QMarginsF bordesImprimibles;
    double altoPie;
    double izquierdo, superior, derecho, inferior, ancho, alto, inferiorPie;
};

// Left, top and right margins are the larger of 36 and the printer's inset. The footer's lower
// margin is the larger of 18 and the bottom inset, and the bottom margin is the larger of 90 and
// footer height plus that lower margin. Second row: 80 + 18 = 98 exceeds 90, leaving 842 - 36 - 98
// = 708. Third row: 30 + 25 = 55 stays under 90, and the width is 595 - 40 - 45 = 510.
const Geometria kGeometrias[] = {
    {{18, 18, 18, 18}, 30, 36, 36, 36, 90, 523, 716, 18},
    {{18, 18, 18, 18}, 80, 36, 36, 36, 98, 523, 708, 18},
    {{40, 50, 45, 25}, 30, 40, 50, 45, 90, 510, 702, 25},
    {{0, 0, 0, 10}, 30, 36, 36, 36, 90, 523, 716, 18},
};

TEST_F(Informes, LaGeometriaSaleDeLaImpresionEnCurso) {
    for (const Geometria& g : kGeometrias) {
        SCOPED_TRACE(g.altoPie);
        QOREditorialCtr editorial;
        editorial.setPieDePagina(std::make_unique<PieDeAlto>(g.altoPie));
        PrintInfo info = editorial.infoImpresion();
        // The paper is pinned to A4 because the expected widths and heights hold for that size
        // alone.
        info.setPaper(QPageSize(QPageSize::A4));
        info.setImageableInsets(g.bordesImprimibles);
        PrintOperation operacion(nullptr, info);
        // The geometry calls must follow this line, as they read the operation in force. Declared
        // after the operation, the scope is also destroyed before it.
        PrintOperation::CurrentScope actual(&operacion);
        EXPECT_EQ(editorial.margenIzquierdo(), g.izquierdo);
        EXPECT_EQ(editorial.margenSuperior(), g.superior);
        EXPECT_EQ(editorial.margenDerecho(), g.derecho);
        EXPECT_EQ(editorial.margenInferior(), g.inferior);
        EXPECT_EQ(editorial.anchoUtil(), g.ancho);
        EXPECT_EQ(editorial.altoUtil(), g.alto);
        EXPECT_EQ(editorial.campoPagina(), QRectF(g.izquierdo, g.superior, g.ancho, g.alto));
        EXPECT_EQ(editorial.pieDePagina()->margenInferiorPie(), g.inferiorPie);
    }
}

TEST_F(Informes, SinImpresionEnCursoLaGeometriaEsCero) {
    QOREditorialCtr editorial;
    EXPECT_EQ(editorial.margenIzquierdo(), 0);
    EXPECT_EQ(editorial.margenInferior(), 0);
    EXPECT_EQ(editorial.altoUtil(), 0);
    // QRectF::isNull looks at width and height, not at the position.
    EXPECT_TRUE(editorial.campoPagina().isNull());
    EXPECT_EQ(editorial.pieDePagina()->margenInferiorPie(), 18);
    // The print info carries the report's margins over the user's paper.
    const PrintInfo info = editorial.infoImpresion();
    EXPECT_EQ(QMarginsF(info.leftMargin(), info.topMargin(), info.rightMargin(), info.bottomMargin()),
              QMarginsF(36, 36, 36, 90));
    EXPECT_FALSE(info.isHorizontallyCentered());
    EXPECT_EQ(info.paper().id(), QPageSize::A4);
}

// A cell's place in its table (first column, columns spanned, columns in all) and the side padding
// it must get.
struct Relleno {
    int columna, span, columnas;
    double izquierdo, derecho;
};

// Left padding is 0 in column 0 and 2 elsewhere; right padding is 0 when the cell starts in the
// last column and 2 elsewhere. The span does not count: a cell at column 1 spanning 3 of 4 reaches
// the right edge but starts before column 3, so it keeps its 2 points.
const Relleno kRellenos[] = {
    {0, 1, 1, 0, 0},                  // the only column: no padding at either side
    {0, 1, 4, 0, 2}, {1, 3, 4, 2, 2}, // spans into the last column from further left: keeps its right padding
    {3, 1, 4, 2, 0}, {2, 1, 4, 2, 2},
};

TEST_F(Informes, LasCeldasRellenanSegunSuColumna) {
    QOREditorialCtr editorial;
    for (const Relleno& r : kRellenos) {
        SCOPED_TRACE(r.columna);
        auto tabla = std::make_shared<kit::text::TextTable>(r.columnas);
        // Text and picture cells are built for the same place, since both kinds must follow the
        // same padding rule.
        for (const kit::text::AttributedString& celda :
             {editorial.celdaTexto(std::nullopt, tabla, std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, 0, 1, r.columna, r.span, std::nullopt, std::nullopt, 0),
              editorial.celdaImagen(std::nullopt, tabla, std::nullopt, std::nullopt, 0, 1, r.columna, r.span,
                                    std::nullopt, std::nullopt, 72, 72)}) {
            const kit::text::TableBlock* bloque = celda.attributesAt(0).paragraphStyle->tableBlock();
            // Stops the test before the checks below read through a null block.
            ASSERT_TRUE(bloque);
            EXPECT_EQ(bloque->padding.left, r.izquierdo);
            EXPECT_EQ(bloque->padding.right, r.derecho);
            EXPECT_EQ(bloque->padding.top, 2);
            EXPECT_EQ(bloque->padding.bottom, 2);
            EXPECT_EQ(bloque->verticalAlignment, kit::text::VerticalAlignment::Middle);
            EXPECT_EQ(bloque->backgroundColor.alpha(), 0);
        }
    }
}

TEST_F(Informes, LasCeldasLlevanSuTextoSuAnchoYSuImagen) {
    QOREditorialCtr editorial;
    auto tabla = std::make_shared<kit::text::TextTable>(2);
    const auto vacia = editorial.celdaTexto(std::nullopt, tabla, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, 0, 1, 0, 1, std::nullopt, std::nullopt, 0);
    // A cell without text still holds a space and the line end that closes its paragraph, so there
    // is a character at index 0 to carry the font and the table block. A width of 0 leaves the
    // block's width unset.
    EXPECT_EQ(vacia.string(), " \n");
    EXPECT_EQ(vacia.attributesAt(0).font, editorial.fuenteTablaNormal);
    EXPECT_FALSE(vacia.attributesAt(0).paragraphStyle->tableBlock()->width);
    const auto ancha =
        editorial.celdaTexto(QStringLiteral("x"), tabla, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, 0, 1, 1, 1, kit::text::Alignment::Right, std::nullopt, 120);
    EXPECT_EQ(ancha.attributesAt(0).paragraphStyle->tableBlock()->width->value, 120);
    EXPECT_EQ(ancha.attributesAt(0).paragraphStyle->alignment, kit::text::Alignment::Right);

    // The picture's own size and the size it must take in a 72 x 72 box. The first is scaled by
    // the smaller ratio, 72 / 400 = 0.18, giving 72 x 36.
    struct Imagen {
        QSizeF tamano;
        QSizeF celda;
    };
    // No picture, or one without area, is the blank 10 x 10 picture; the caller's stays as it was.
    for (const Imagen& c : {Imagen{{400, 200}, {72, 36}}, Imagen{{0, 200}, {10, 10}}, Imagen{{}, {10, 10}}}) {
        std::optional<kit::text::Image> imagen;
        // Separates the two empty sizes: 0 x 200 has a height and still makes a picture, while a
        // default QSizeF is -1 x -1 and leaves the optional empty.
        if (!c.tamano.isEmpty() || c.tamano.height() > 0)
            imagen = kit::text::Image(QImage(4, 2, QImage::Format_RGB32), c.tamano);
        const auto celda = editorial.celdaImagen(imagen, tabla, std::nullopt, std::nullopt, 0, 1, 0, 1,
                                                 std::nullopt, std::nullopt, 72, 72);
        // U+FFFC is the character that stands for the attachment; the line end after it carries
        // the paragraph style read below at index 1.
        ASSERT_EQ(celda.string(), QString(QChar(0xFFFC)) + "\n");
        EXPECT_EQ(celda.attributesAt(0).attachment->size(), c.celda);
        EXPECT_FALSE(celda.attributesAt(0).font);
        const kit::text::TableBlock* bloque = celda.attributesAt(1).paragraphStyle->tableBlock();
        // The block keeps the full box height even when the picture in it is only 10 points high.
        EXPECT_EQ(bloque->height->value, 72);
        if (imagen) {
            EXPECT_EQ(imagen->size(), c.tamano);
        }
    }
    EXPECT_EQ(editorial.adjuntoImagen(std::nullopt, 72, 72).string(), QString(QChar(0xFFFC)));
    const auto archivo =
        editorial.celdaImagenArchivo(QUrl::fromLocalFile("/no/such/file.jpg"), tabla, std::nullopt,
                                     std::nullopt, 0, 1, 0, 1, std::nullopt, std::nullopt, 72, 72);
    // A file that cannot be read gives the same blank picture as no picture at all.
    EXPECT_EQ(archivo.attributesAt(0).attachment->size(), QSizeF(10, 10));
}

// The tests' fonts have no Helvetica Neue: the reports take Nimbus Sans, with Helvetica's widths, at
// Helvetica's sizes, and its narrow cut where the face is condensed.
TEST_F(Informes, LasFuentesSonNimbusSansSinHelveticaNeue) {
    // The substitution shows only where Helvetica Neue is not installed, so the test stops if it
    // is.
    ASSERT_FALSE(QFontDatabase::hasFamily("Helvetica Neue"));
    QOREditorialCtr editorial;
    struct Fuente {
        QFont fuente;
        double puntos;
        bool negrita, italica;
        const char* familia;
    };
    const Fuente fuentes[] = {
        {editorial.fuenteTitulo, 13, true, false, "Nimbus Sans Narrow"},
        {editorial.fuenteSubtitulo, 11, true, false, "Nimbus Sans Narrow"},
        {editorial.fuenteDestacado, 9, true, false, "Nimbus Sans"},
        {editorial.fuenteNormal, 9, false, false, "Nimbus Sans"},
        {editorial.fuenteEpigrafe, 7, false, true, "Nimbus Sans"},
        {editorial.fuenteTablaNormal, 8, false, false, "Nimbus Sans"},
        {editorial.fuenteTablaCondensadaDestacada, 8, true, false, "Nimbus Sans Narrow"},
        {editorial.fuenteTablaItalicaMini, 6, false, true, "Nimbus Sans"},
    };
    for (const Fuente& f : fuentes) {
        SCOPED_TRACE(f.puntos);
        // The exact comparison is needed beside the next one: "Nimbus Sans Narrow" also starts
        // with "Nimbus Sans", so the prefix alone would accept the narrow cut for a normal face.
        EXPECT_EQ(f.fuente.family(), f.familia);
        EXPECT_TRUE(QFontInfo(f.fuente).family().startsWith(f.familia)); // the face the system gives
        EXPECT_EQ(f.fuente.pointSizeF(), f.puntos);
        EXPECT_EQ(f.fuente.bold(), f.negrita);
        EXPECT_EQ(f.fuente.italic(), f.italica);
    }
    // A figure in Helvetica's widths fits the price column's 48 points within its padding, where
    // DejaVu Sans takes 50.
    kit::text::Attributes cifra;
    cifra.font = editorial.fuenteTablaDestacada;
    // The 1000-point layout width keeps the figure on one line, so idealWidth is its natural
    // width. The limit of 42 is below the 44 left by 2 points of padding on both sides of 48.
    EXPECT_LT(kit::text::makeDocument(kit::text::AttributedString("$12,139.50", cifra), 1000)->idealWidth(),
              42);
}

} // namespace

} // namespace reports_tests

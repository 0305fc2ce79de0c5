/*
 * Tests the list of sales, first composed in memory and then printed to a PDF whose words, pages
 * and pixels are read back. The sales in it come from the fixture's venta(), whose fixed charges
 * keep the totals easy to work out by hand. The report takes its records from an array controller
 * and lists them in reverse, so the tests arrange the highest number first and expect the lowest
 * in the top row. Below the heading come the sales, one spacer row and the totals.
 */
#include "PdfText.h"
#include "Ventas.h"

#include "Answers.h"

#include "reports/KRMEditorialListadoVentas.h"
#include "reports/KRMImpresionVentas.h"
#include "reports/QOREditorialVista.h"

#include "kit/text/PrintInfo.h"
#include "kit/text/PrintOperation.h"

#include <QRegularExpression>

namespace reports_tests {

namespace {

using testing_support::Answers;

const QDateTime kDesde(QDate(2026, 1, 1), QTime(0, 0));
const QDateTime kHasta(QDate(2026, 3, 31), QTime(0, 0));

class Listado : public Ventas {
protected:
    // Document `numero` of `dia` of March 2026, with these amounts and a buyer when one is named.
    kit::data::Object* venta(int numero, int dia, double neto, double impuestos, double pagos,
                             const char* nombre = "Marie") {
        // Shipping, other charges and discount are the same in each document, so the sub-total is
        // the net amount plus 10 + 2.5 - 5 = 7.5. A net of 1000 with taxes of 210 and payments of
        // 1222.5 gives a sub-total of 1007.50, a total of 1217.50 and a balance of -5.00.
        kit::data::Object* doc = documento(numero);
        doc->setValue("fecha", QDateTime(QDate(2026, 3, dia), QTime(11, 0)));
        doc->setValue("neto", neto);
        doc->setValue("flete_costo", 10.0);
        doc->setValue("otros_cargos", 2.5);
        doc->setValue("descuento", 5.0);
        doc->setValue("total_impuestos", impuestos);
        doc->setValue("total_pagos", pagos);
        if (nombre) doc->setToOne("destino_rel", comprador(nombre, "Curie"));
        return doc;
    }

    // Composes a new report on each call and returns its cells by value, so they outlive the local
    // report. The plain text, which also holds the title lines above the table, is handed out only
    // when asked for.
    QList<CeldaCompleta> componer(const kit::data::ObjectList& docs, QString* texto = nullptr) {
        KRMEditorialListadoVentas listado(documentos(docs), kDesde, kHasta);
        listado.componer();
        if (texto) *texto = listado.textStorage()->text().string();
        return celdasCompletas(listado.textStorage()->text());
    }

    // The texts of row `fila`, column by column.
    static QStringList fila(const QList<CeldaCompleta>& celdas, int fila) {
        // A row gives as many texts as it has cells, so the spacer, one cell across all eleven
        // columns, gives a list of one.
        QStringList textos;
        for (const CeldaCompleta& celda : celdas)
            if (celda.fila == fila) textos << celda.texto;
        return textos;
    }
};

const QStringList kEncabezados = {"Date",      "Invoice", "Buyer", "Sub-total", "Shipping",    "Other",
                                  "Discounts", "Taxes",   "Total", "Payments",  "Inv. Balance"};

TEST_F(Listado, SinDocumentosQuedanTituloEncabezadoSeparadorYTotales) {
    QString texto;
    const QList<CeldaCompleta> celdas = componer({}, &texto);
    EXPECT_TRUE(texto.startsWith("Sales from: Jan 1, 2026 to Mar 31, 2026\nPrinted : Mar 14, 2026\n\n"));
    EXPECT_EQ(fila(celdas, 0), kEncabezados);
    ASSERT_EQ(fila(celdas, 1).size(), 1);
    EXPECT_EQ(celdas[11].columnaSpan, 11);
    EXPECT_EQ(fila(celdas, 2), QStringList({"Total", "", "", "$0.00", "$0.00", "$0.00", "$0.00", "$0.00",
                                            "$0.00", "$0.00", "$0.00"}));
}

TEST_F(Listado, LasFilasVanDelUltimoArregladoAlPrimeroYLosTotalesLosSuman) {
    // The controller holds 3, 2, 1 and the rows read 1, 2, 3, followed by the spacer in row 4 and
    // the totals in row 5.
    kit::data::Object* a = venta(3, 3, 100, 21, 50);
    kit::data::Object* b = venta(2, 2, 200, 0, 0, nullptr);
    kit::data::Object* c = venta(1, 1, 1000, 210, 1222.5);
    const QList<CeldaCompleta> celdas = componer({a, b, c});
    // The number is padded with spaces to six characters. Payments above the total make the
    // balance negative: 1217.50 - 1222.50 = -5.00.
    EXPECT_EQ(fila(celdas, 1),
              QStringList({"Mar 1, 2026", "     1", "Marie Curie", "$1,007.50", "$10.00", "$2.50", "$5.00",
                           "$210.00", "$1,217.50", "$1,222.50", "-$5.00"}));
    EXPECT_EQ(fila(celdas, 2), QStringList({"Mar 2, 2026", "     2", "", "$207.50", "$10.00", "$2.50",
                                            "$5.00", "$0.00", "$207.50", "$0.00", "$207.50"}));
    EXPECT_EQ(fila(celdas, 3)[1], "     3");
    EXPECT_EQ(fila(celdas, 5), QStringList({"Total", "", "", "$1,322.50", "$30.00", "$7.50", "$15.00",
                                            "$231.00", "$1,553.50", "$1,272.50", "$281.00"}));

    KRMEditorialListadoVentas listado(nullptr, kDesde, kHasta);
    const QList<double> anchos = {50, 30, 150};
    for (const CeldaCompleta& celda : celdas) {
        SCOPED_TRACE(testing::Message() << celda.fila << "," << celda.columna);
        const bool totales = celda.fila == 5, encabezado = celda.fila == 0;
        const bool destacada =
            totales || encabezado || celda.columna == 2 || celda.columna == 8 || celda.columna == 10;
        if (celda.fila == 4) continue; // the spacer
        EXPECT_EQ(celda.fuente, destacada ? listado.fuenteTablaDestacada : listado.fuenteTablaNormal);
        // The invoice number and the columns after the buyer align right, in the heading too. Date
        // and buyer keep the natural alignment, and so does the second cell of the totals row,
        // which is empty.
        EXPECT_EQ(celda.alineacion, (celda.columna == 1 && !totales) || celda.columna > 2
                                        ? kit::text::Alignment::Right
                                        : kit::text::Alignment::Natural);
        if (celda.columna < 3) {
            // The totals row declares 30 and 50 where the others declare 50 and 30.
            const double ancho =
                totales && celda.columna < 2 ? anchos[1 - celda.columna] : anchos[celda.columna];
            EXPECT_EQ(celda.ancho, ancho);
        } else {
            EXPECT_FALSE(celda.ancho);
        }
    }
}

TEST_F(Listado, ObjetosQueNoSonDocumentosNoDanFilas) {
    // One record of another kind empties the whole table: the valid sale next to the artwork gets
    // no row either, and the totals come right after the spacer.
    const QList<CeldaCompleta> celdas = componer({venta(1, 1, 10, 0, 0), obra("Dawn")});
    EXPECT_EQ(fila(celdas, 0), kEncabezados);
    EXPECT_EQ(fila(celdas, 1).size(), 1); // the spacer
    EXPECT_EQ(fila(celdas, 2).first(), "Total");
}

TEST_F(Listado, SeImprimeApaisadoYSoloOfreceElPapel) {
    auto listado = std::make_shared<KRMEditorialListadoVentas>(documentos({}), kDesde, kHasta);
    EXPECT_EQ(listado->infoImpresion().orientation(), QPageLayout::Landscape);
    QOREditorialVista vista(listado);
    const auto operacion = listado->operacionImpresion(&vista);
    EXPECT_EQ(operacion->printInfo().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(operacion->panelOptions().showsPaperSize);
    EXPECT_FALSE(operacion->panelOptions().showsOrientation);
    EXPECT_TRUE(operacion->keepsOrientation());
    EXPECT_EQ(operacion->printInfo().bottomMargin(), 90);
}

TEST_F(Listado, LaListaImpresaEsApaisadaConSusFilasYTotales) {
    estudio();
    kit::data::ObjectList docs;
    for (int i = 6; i >= 1; --i) // arranged highest number first, as the section does
        docs << venta(i, i, 100.0 * i, i % 2 ? 21.0 : 0.0, 50.0 * (i % 3), i == 4 ? nullptr : "Marie");
    const QString ruta = pdf("listado");
    {
        Answers respuestas;
        respuestas.printTo(ruta);
        KRMImpresionVentas::imprimir(QStringLiteral("Listado"), documentos(docs), kDesde, kHasta, nullptr);
    }
    ASSERT_EQ(pdf_text::pageCount(ruta), 1);
    EXPECT_NEAR(pdf_text::pageSize(ruta).width(), 842, 1);
    EXPECT_NEAR(pdf_text::pageSize(ruta).height(), 595, 1);
    const QStringList paginas = pdf_text::pages(ruta);
    compararConPatron(paginas, "listado_ventas");
    EXPECT_TRUE(paginas[0].contains("Estudio Paz")); // the studio's footer
    // The balance column ends at the right margin of the landscape page.
    int saldos = 0;
    // Counts the words that start with $ and end within 60 points of the right margin, x = 806.
    // Six balances and their total make seven; the amounts above keep each balance positive, since
    // a negative one starts with a minus sign and would not be counted.
    for (const pdf_text::Word& palabra : pdf_text::words(ruta, 1))
        if (palabra.text.startsWith(u'$') && palabra.box.right() > 842 - 36 - 60) {
            EXPECT_NEAR(palabra.box.right(), 842 - 36, 1.5);
            ++saldos;
        }
    EXPECT_EQ(saldos, 7);
    ASSERT_EQ(renderizar(ruta, "listado").size(), 1);
    // The next print of another report is portrait again: the list's orientation is its own.
    EXPECT_EQ(kit::text::PrintInfo::shared().orientation(), QPageLayout::Portrait);
}

TEST_F(Listado, CincuentaDocumentosOcupanVariasPaginasYLosTotalesLaUltima) {
    estudio();
    kit::data::ObjectList docs;
    // The days do not follow the numbers: 28 falls on March 1 and 27 on March 28. Rows in number
    // order therefore come from the arrangement and not from the dates.
    for (int i = 50; i >= 1; --i)
        docs << venta(i, 1 + i % 28, 10.0 * i, 2.0 * i, i % 2 ? 10.0 * i : 0.0);
    const QString ruta = pdf("cincuenta");
    {
        Answers respuestas;
        respuestas.printTo(ruta);
        KRMImpresionVentas::imprimir(QStringLiteral("Listado"), documentos(docs), kDesde, kHasta, nullptr);
    }
    const QStringList paginas = pdf_text::pages(ruta);
    ASSERT_GE(paginas.size(), 2);
    QStringList numeros;
    for (int p = 0; p < paginas.size(); ++p) {
        EXPECT_EQ(paginas[p].contains(QRegularExpression("^Total ", QRegularExpression::MultilineOption)),
                  p == paginas.size() - 1);
        // The numbers below the first page's heading (whose dates reach into the column).
        const QList<pdf_text::Word> palabras = pdf_text::words(ruta, p + 1);
        // On the first page a word must lie strictly below the heading, which leaves out the
        // heading itself. On later pages this stays 0, so numbers count from the top of the page.
        double arriba = 0;
        for (const pdf_text::Word& palabra : palabras)
            if (p == 0 && palabra.text == "Invoice") arriba = palabra.box.top();
        // The window is the invoice column, x from 86 to 122, and ends above the 90 points of the
        // footer, at y = 505.
        for (const pdf_text::Word& palabra : palabras)
            if (palabra.box.left() > 36 + 50 && palabra.box.right() < 36 + 84 + 2 &&
                palabra.box.top() > arriba && palabra.box.top() < 595 - 90)
                numeros << palabra.text;
    }
    // toInt gives 0 for words that are not numbers, which drops them; the invoice numbers start at
    // 1, so none is lost.
    numeros.removeIf([](const QString& palabra) { return !palabra.toInt(); });
    ASSERT_EQ(numeros.size(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(numeros[i], QString::number(i + 1));
    EXPECT_TRUE(paginas.last().contains("$13,125.00")); // the sub-totals: 10 x (1 + ... + 50) + 50 x 7.5
    EXPECT_EQ(renderizar(ruta, "cincuenta").size(), paginas.size());
}

} // namespace

} // namespace reports_tests

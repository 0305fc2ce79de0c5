/*
 * Prints invoices to PDF files and checks their text, word boxes and page images, where one pixel
 * is one point. A test builds a sale with factura(), may cut one of its relationships, and prints
 * it through KRMImpresionVentas. The positions in the checks are points of an A4 page, 595 by 842,
 * whose last 90 points hold the footer and the totals. The invoice is made from the document
 * selected in the controller, so the count passed to documentos() decides whether there is one to
 * print.
 */
#include "PdfText.h"
#include "Ventas.h"

#include "Answers.h"

#include "reports/KRMEditorialFactura.h"
#include "reports/KRMImpresionVentas.h"

#include "kit/text/LayoutManager.h"
#include "kit/text/PrintInfo.h"

#include <QTextDocument>

#include <cmath>

namespace reports_tests {

namespace {

using testing_support::Answers;

// The rows between `desde` and `hasta` that are gray from one side of the text to the other.
QList<int> reglas(const QImage& pagina, int desde, int hasta) {
    // Looks at 515 columns, x from 40 to 554, and accepts a row with more than 500 pixels darker
    // than near white, so a few light pixels do not break a rule. The image must be at least 555
    // wide and `hasta` high, since pixel() needs valid coordinates.
    QList<int> filas;
    for (int y = desde; y < hasta; ++y) {
        int grises = 0;
        for (int x = 40; x < 555; ++x)
            if (qGray(pagina.pixel(x, y)) < 250) ++grises;
        if (grises > 500) filas << y;
    }
    return filas;
}

class VentasImpresas : public Ventas {
protected:
    void SetUp() override {
        Ventas::SetUp();
        estudio();
    }

    // A document with `lineas` lines of artworks of every kind, a buyer, a carrier, taxes and payments.
    kit::data::Object* factura(int lineas, bool fotos) {
        kit::data::Object* doc = documento(1001);
        kit::data::Object* cliente = comprador("Marie", "Curie");
        cliente->setValue("calle", "Rue Royale 3");
        cliente->setValue("ciudad", "Lyon");
        cliente->setValue("postal", "69001");
        cliente->setValue("pais", "France");
        doc->setToOne("destino_rel", cliente);
        kit::data::Object* autor = comprador("Ana", "Paz");
        double neto = 0;
        // The counter varies the lines: every third artwork lacks an author, every second one a
        // technique, every seventh line has no artwork, quantities alternate between 1 and 2, and
        // every fourth line takes 10 off. Two lines give 100 x 1 - 10 + 200 x 2 = 490 net.
        for (int i = 0; i < lineas; ++i) {
            KRMObraMO* o = obra(QStringLiteral("Artwork %1").arg(i + 1));
            o->setValue("codigoParticular", QStringLiteral("P-%1").arg(i + 1, 3, 10, QChar(u'0')));
            if (i % 3 != 2) o->setToOne("autor_rel", autor);
            if (i % 2 == 0) o->setValue("tecnica", "Oil on canvas");
            if (fotos)
                conFoto(o, i % 2 ? QSize(400, 300) : QSize(300, 400),
                        QColor::fromHsv(i * 40 % 360, 255, 220));
            linea(doc, i % 7 == 6 ? nullptr : o, 1 + i % 2, 100.0 * (i + 1), i % 4 == 0 ? 10.0 : 0.0);
            neto += 100.0 * (i + 1) * (1 + i % 2) - (i % 4 == 0 ? 10.0 : 0.0);
        }
        kit::data::Object* flete = nuevo("Fletes");
        flete->setValue("nombre", "DHL");
        doc->setToOne("fletes_rel", flete);
        doc->setValue("flete_guia", "TRK-42");
        doc->setValue("flete_costo", 25.0);
        impuesto(doc, "VAT", 21);
        pago(doc, "Cash", 100);
        // These totals are written by hand and have to agree with the lines, the tax and the
        // payment above.
        doc->setValue("neto", neto);
        doc->setValue("total_impuestos", 21.0);
        doc->setValue("total_pagos", 100.0);
        return doc;
    }

    QStringList imprimirFactura(kit::data::Object* doc, const char* nombre) {
        Answers respuestas;
        const QString ruta = pdf(nombre);
        respuestas.printTo(ruta);
        KRMImpresionVentas::imprimir(QStringLiteral("Factura"), documentos({doc}, 1), {}, {}, nullptr);
        return pdf_text::pages(ruta);
    }
};

TEST_F(VentasImpresas, UnaFacturaDeTresPaginasLlevaLosTotalesSoloEnLaUltima) {
    const QString ruta = pdf("factura");
    {
        Answers respuestas;
        respuestas.printTo(ruta);
        KRMImpresionVentas::imprimir(QString(), documentos({factura(26, false)}, 1), {}, {}, nullptr);
    }
    const QStringList paginas = pdf_text::pages(ruta);
    ASSERT_EQ(paginas.size(), 3);
    compararConPatron(paginas, "factura");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(paginas[i].contains("Subtotal"), i == 2);
        EXPECT_EQ(paginas[i].contains("Balance"), i == 2);
        // No text enters the footer's room on any page: the totals' room is kept on every page.
        for (const pdf_text::Word& palabra : pdf_text::words(ruta, i + 1))
            if (palabra.box.top() < 842 - 90) {
                // Words that start above the footer's room, y = 752, must end by y = 743: 10
                // points short of it, with one point of tolerance.
                EXPECT_LT(palabra.box.bottom(), 842 - 90 - 10 + 1) << palabra.text.toStdString();
            }
    }
    // The rule at the top of the footer's room, on every page.
    const QList<QImage> imagenes = renderizar(ruta, "factura");
    ASSERT_EQ(imagenes.size(), 3);
    QList<int> primeras;
    for (int i = 0; i < 3; ++i) {
        const QList<int> filas = reglas(imagenes[i], 842 - 90, 842 - 18);
        ASSERT_FALSE(filas.isEmpty());
        primeras << filas.first();
        if (i < 2) {
            EXPECT_LE(filas.size(), 2); // one thin rule, and no totals
        }
    }
    EXPECT_EQ(primeras[0], primeras[1]);
    EXPECT_EQ(primeras[0], primeras[2]);
    // The totals' headings below the rule on the last page only.
    EXPECT_GT(reglas(imagenes[2], primeras[0] + 2, 842 - 18).size(), 5);
}

TEST_F(VentasImpresas, FacturasSinCompradorSinLineasOSinPagos) {
    struct Caso {
        const char* caso;
        std::function<void(kit::data::Object*)> quitar;
        QStringList estan, faltan;
    };
    // A missing part takes away only its own text: the headings Item, Shipping and Payments
    // remain, and without a buyer the invoice reads "A buyer" in place of the name.
    const Caso casos[] = {
        {"without a buyer",
         [](kit::data::Object* doc) { doc->setToOne("destino_rel", nullptr); },
         {"A buyer", "Artwork 1", "Cash"},
         {"Marie", "Lyon"}},
        {"without lines",
         [](kit::data::Object* doc) {
             for (kit::data::Object* l : doc->toMany("operacion_det_rel"))
                 l->setToOne("operacion_enc_rel", nullptr);
         },
         {"Marie Curie", "Item", "Shipping", "Cash"},
         {"Artwork"}},
        {"without payments",
         [](kit::data::Object* doc) {
             for (kit::data::Object* p : doc->toMany("pagos_rel"))
                 p->setToOne("operacion_enc_rel", nullptr);
         },
         {"Marie Curie", "Artwork 2", "Payments"},
         {"Cash"}},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case gets a fresh sale, so a cut relationship does not carry over to the next, and
        // the counter gives each its own PDF, caso0 to caso2.
        kit::data::Object* doc = factura(2, false);
        c.quitar(doc);
        const QStringList paginas = imprimirFactura(doc, QByteArray("caso") + QByteArray::number(n++));
        ASSERT_EQ(paginas.size(), 1);
        for (const QString& texto : c.estan)
            EXPECT_TRUE(paginas[0].contains(texto)) << texto.toStdString();
        for (const QString& texto : c.faltan)
            EXPECT_FALSE(paginas[0].contains(texto)) << texto.toStdString();
        EXPECT_TRUE(paginas[0].contains("Subtotal"));
        EXPECT_TRUE(paginas[0].contains("INVOICE:"));
    }
}

TEST_F(VentasImpresas, SinDocumentoElegidoLaFacturaEsUnaPaginaConSoloLaRegla) {
    const QString ruta = pdf("nada");
    // With nothing selected the print writes a message to standard output. The capture has to
    // start before printing, and reading it ends it.
    testing::internal::CaptureStdout();
    {
        Answers respuestas;
        respuestas.printTo(ruta);
        KRMImpresionVentas::imprimir(QString(), documentos({factura(2, false)}, 0), {}, {}, nullptr);
    }
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()),
              "Sin texto pie. No deberia ocurrir\n");
    const QStringList paginas = pdf_text::pages(ruta);
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_EQ(paginas[0].simplified(), "");
    const QList<QImage> imagenes = renderizar(ruta, "nada");
    ASSERT_EQ(imagenes.size(), 1);
    EXPECT_FALSE(reglas(imagenes[0], 842 - 90, 842 - 18).isEmpty());
}

TEST_F(VentasImpresas, UnaFacturaQueCabeJustoEnLaPaginaEsUnaPagina) {
    kit::data::Object* doc = factura(2, false);
    for (kit::data::Object* p : doc->toMany("pagos_rel"))
        p->setToOne("operacion_enc_rel", nullptr);
    // The paper A4 wide and just tall enough for the text, its last row included.
    KRMEditorialFactura medida(documentos({doc}, 1));
    medida.componer();
    kit::text::LayoutManager distribucion;
    // The text is measured 523 points wide, the A4 width less two margins of 36, on a page meant
    // to be tall enough to hold it unbroken.
    ASSERT_TRUE(distribucion.layOut(medida.textStorage()->text(), QSizeF(523, 5000), 10));
    const double alto = std::ceil(distribucion.document()->size().height());
    // The paper keeps the 842 - 706 = 136 points around the text and adds 14 more, so a text 300
    // high gives paper 450 high. The height was rounded up so that a fraction of a point cannot
    // push the last row onto a second page. The shared paper is set before printing.
    kit::text::PrintInfo::shared().setPaper(
        QPageSize(QSizeF(595, 842 - 706 + alto + 10 + 4), QPageSize::Point));
    const QStringList paginas = imprimirFactura(doc, "justa");
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains("Payments"));
}

TEST_F(VentasImpresas, LasFotosDeLasLineasSeVenEnSuColumna) {
    const QString ruta = pdf("fotos");
    {
        Answers respuestas;
        respuestas.printTo(ruta);
        KRMImpresionVentas::imprimir(QString(), documentos({factura(2, true)}, 1), {}, {}, nullptr);
    }
    const QList<QImage> imagenes = renderizar(ruta, "fotos");
    ASSERT_EQ(imagenes.size(), 1);
    // Two photos of 48 points at most, in the first column, nothing coloured elsewhere.
    const int enColumna = coloreados(imagenes[0], QRect(36, 36, 52, 842 - 126));
    // Photos of 300 x 400 and 400 x 300 fit into 48 points as 36 x 48 and 48 x 36, 3456 pixels
    // together. The lower bound is 80% of that, 2764 in whole numbers; the upper one is two full
    // squares, 4608.
    EXPECT_GT(enColumna, 2 * 36 * 48 * 8 / 10);
    EXPECT_LE(enColumna, 2 * 48 * 48);
    EXPECT_EQ(coloreados(imagenes[0], QRect(90, 0, 505, 842)), 0);
}

} // namespace

} // namespace reports_tests

/*
 * Composes invoices from documents built in the store and checks the resulting table cell by cell:
 * position, span, text, font, alignment and width. The Factura fixture adds an artwork with a long
 * description and a componer() that selects one document, runs the report and flattens its text
 * with celdasCompletas(). Several checks pick cells by their index in that flat list, so the order
 * of cells, row by row, is part of what is tested. Separate tests cover the address and
 * description rules, the item thumbnail and the footer with the totals.
 */
#include "Ventas.h"

#include "reports/KRMEditorialFactura.h"
#include "reports/KRMEditorialPieFactura.h"
#include "shell/KRMTema.h"
#include "store/KRMConfiguracionMO.h"
#include "store/KRMOperacionDetMO.h"

namespace reports_tests {

namespace {

class Factura : public Ventas {
protected:
    // Cuts the link to the own contact in the configuration. Without it the invoice loses its
    // heading rows, so its table begins with BILL TO at row 0. first() needs a configuration to be
    // selected.
    void sinContactoPropio() {
        auto* configuracion =
            static_cast<KRMConfiguracionMO*>(app.delegado().matrizConfiguracion()->selectedObjects().first());
        configuracion->setToOne("soy_yo_rel", nullptr);
    }
    // Fills the fields for a description of seven parts: Dawn, Ana Paz, Painting, Oil on canvas,
    // 50 cm - 70 cm - 2 kg, 2019 and # A-1, in that order.
    KRMObraMO* obraCompleta() {
        KRMObraMO* o = obra("Dawn");
        o->setToOne("autor_rel", comprador("Ana", "Paz"));
        kit::data::Object* disciplina = nuevo("Disciplina");
        disciplina->setValue("nombre", "Painting");
        o->setToOne("disciplina_rel", disciplina);
        o->setValue("tecnica", "Oil on canvas");
        medida(o, "ancho", 50, "cm");
        medida(o, "alto", 70, "cm");
        medida(o, "peso", 2, "kg");
        o->setValue("fecha_realizacion", QDateTime(QDate(2019, 5, 1), QTime(12, 0)));
        o->setValue("codigoParticular", "A-1");
        return o;
    }
    // Stores a number and its unit under two keys, for example ancho and anchoUnidad. Both are
    // needed, because a measure without a unit is left out of the description.
    static void medida(KRMObraMO* o, const char* clave, double valor, const char* unidad) {
        o->setValue(QString::fromLatin1(clave), valor);
        o->setValue(QString::fromLatin1(clave) + "Unidad", QString::fromLatin1(unidad));
    }
    QList<CeldaCompleta> componer(kit::data::Object* documento) {
        KRMEditorialFactura factura(documentos({documento}, 1));
        factura.componer();
        return celdasCompletas(factura.textStorage()->text());
    }
};

struct Esperada {
    int fila, columna, span;
    const char* texto;
};

void comparar(const QList<CeldaCompleta>& celdas, std::initializer_list<Esperada> esperadas) {
    // Stops before celdas[i] could run past the end. The assertion leaves only this function, and
    // the calling test goes on.
    ASSERT_EQ(celdas.size(), qsizetype(esperadas.size()));
    int i = 0;
    for (const Esperada& e : esperadas) {
        SCOPED_TRACE(testing::Message() << "cell " << i << " " << e.texto);
        EXPECT_EQ(celdas[i].fila, e.fila);
        EXPECT_EQ(celdas[i].columna, e.columna);
        EXPECT_EQ(celdas[i].columnaSpan, e.span);
        EXPECT_EQ(celdas[i].texto, QString::fromUtf8(e.texto));
        ++i;
    }
}

TEST_F(Factura, CadaSeccionTieneSusCeldasYCadaEtiquetaSuFila) {
    estudio();
    kit::data::Object* doc = documento(42);
    kit::data::Object* marie = comprador("Marie", "Curie");
    marie->setValue("ciudad", "Lyon");
    marie->setValue("postal", "69001");
    marie->setValue("pais", "France");
    // Only destino_rel is set, so the buyer's address is repeated under SHIP TO while the name
    // there is a single blank.
    doc->setToOne("destino_rel", marie);
    // The line amount is quantity times price less discount: 1 x 1500 - 100 gives $1,400.00. The
    // next line has no artwork and no discount: 2 x 10 gives $20.00, with an empty discount cell.
    linea(doc, obraCompleta(), 1, 1500, 100);
    linea(doc, nullptr, 2, 10);
    kit::data::Object* flete = nuevo("Fletes");
    flete->setValue("nombre", "DHL");
    doc->setToOne("fletes_rel", flete);
    doc->setValue("flete_guia", "TRK1");
    doc->setValue("flete_costo", 25.0);
    doc->setValue("otros_cargos", 5.0);
    doc->setValue("descuento", 15.0);
    impuesto(doc, "VAT", 21);
    impuesto(doc, nullptr, 3);
    pago(doc, "Cash", 50);
    pago(doc, nullptr, 10);
    // The subtotals are stored by hand and agree with the lines: 1400 + 20 is 1420, 21 + 3 is 24
    // and 50 + 10 is 60. The invoice total is expected to be 1420 + 24 + 25 + 5 - 15 = 1459, so
    // shipping and other charges are added and the discount is taken off; payments leave it alone.
    doc->setValue("neto", 1420.0);
    doc->setValue("total_impuestos", 24.0);
    doc->setValue("total_pagos", 60.0);

    const QList<CeldaCompleta> celdas = componer(doc);
    // The table has six columns, so the spans of a row add up to 6; row 1 adds up to 5 because the
    // logo from row 0 still covers column 0. The empty cells of span 6 are the gaps between
    // sections.
    comparar(celdas, {
                         {0, 0, 1, "[picture 10x10]"}, // no logo: the blank picture
                         {0, 1, 2, "Estudio Paz"},
                         {0, 3, 3, "INVOICE:     42"},
                         {1, 1, 2, "Defensa 1200|Buenos Aires|estudio@example.com"},
                         {1, 3, 3, "Mar 14, 2026"},
                         {2, 0, 6, ""},
                         {3, 0, 3, "BILL TO"},
                         {3, 3, 3, "SHIP TO"},
                         {4, 0, 3, "Marie Curie"},
                         {4, 3, 3, " "},
                         {5, 0, 3, "Lyon|69001|France"},
                         {5, 3, 3, "Lyon|69001|France"},
                         {6, 0, 6, ""},
                         {7, 0, 2, "Item"},
                         {7, 2, 1, "Qt"},
                         {7, 3, 1, "Price"},
                         {7, 4, 1, "Discount"},
                         {7, 5, 1, "Ammount"},
                         {8, 0, 1, "[picture 48x48]"}, // the no-photo placeholder
                         {8, 1, 1, "Dawn|Ana Paz|Painting|Oil on canvas|50 cm - 70 cm - 2 kg|2019|# A-1"},
                         {8, 2, 1, "     1"},
                         {8, 3, 1, "$1,500.00"},
                         {8, 4, 1, "$100.00"},
                         {8, 5, 1, "$1,400.00"},
                         {9, 0, 1, "[picture 48x48]"}, // the no-item placeholder
                         {9, 1, 1, ""},
                         {9, 2, 1, "     2"},
                         {9, 3, 1, "$10.00"},
                         {9, 4, 1, ""},
                         {9, 5, 1, "$20.00"},
                         {10, 0, 6, ""},
                         {11, 0, 2, "Shipping"},
                         {11, 2, 2, "Tracking"},
                         {11, 4, 2, "Cost"},
                         {12, 0, 2, "DHL"},
                         {12, 2, 2, "TRK1"},
                         {12, 4, 2, "$25.00"},
                         {13, 0, 6, ""},
                         {14, 0, 4, "Other Charges"},
                         {14, 4, 2, "Charge"},
                         {15, 0, 4, "Other Charges"},
                         {15, 4, 2, "$5.00"},
                         {16, 0, 6, ""},
                         {17, 0, 4, "Discounts"},
                         {17, 4, 2, "Discount"},
                         {18, 0, 4, "Discount"},
                         {18, 4, 2, "$15.00"},
                         {19, 0, 6, ""},
                         {20, 0, 4, "Taxes"},
                         {20, 4, 2, "Taxes"},
                         {21, 0, 4, "VAT"},
                         {21, 4, 2, "$21.00"},
                         {22, 0, 4, "Tax"},
                         {22, 4, 2, "$3.00"},
                         {23, 0, 6, ""},
                         {24, 0, 4, "Total Invoice"},
                         {24, 4, 2, "$1,459.00"},
                         {25, 0, 6, ""},
                         {26, 0, 4, "Payments"},
                         {26, 4, 2, "Payment"},
                         {27, 0, 1, "Mar 14, 2026"},
                         {27, 1, 3, "Cash"},
                         {27, 4, 2, "$50.00"},
                         {28, 0, 1, "Mar 14, 2026"},
                         {28, 1, 3, ""},
                         {28, 4, 2, "$10.00"},
                     });

    // Only the logo spans two rows: every label stands level with its amount.
    KRMEditorialFactura factura(nullptr);
    for (const CeldaCompleta& celda : celdas) {
        SCOPED_TRACE(celda.texto.toStdString());
        EXPECT_EQ(celda.filaSpan, celda.fila == 0 && celda.columna == 0 ? 2 : 1);
        const bool encabezado = celda.fondo == factura.colorSuave;
        if (encabezado) {
            EXPECT_EQ(celda.fuente, factura.fuenteSubtitulo);
        }
        // Amounts from column 4 on take the highlighted table font; the unit price in column 3 is
        // not held to it. An amount on the heading background is checked for the heading font
        // instead.
        if (celda.texto.startsWith(u'$') && !encabezado && celda.columna >= 4) {
            EXPECT_EQ(celda.fuente, factura.fuenteTablaDestacada);
        }
        if (celda.texto.startsWith(u'$')) {
            EXPECT_EQ(celda.alineacion, kit::text::Alignment::Right);
        }
    }
    EXPECT_EQ(celdas[2].ancho, 144);
    EXPECT_EQ(celdas[14].ancho, 24); // "Qt"
    EXPECT_EQ(celdas[20].ancho, 24);
    // The numbers are indexes into the list above: 15 to 17 are headings of the item table, 21 to
    // 23 the first item's amounts, 33 and 36 the shipping cost, 39 and 41 the other charge, 56 the
    // invoice total, 62 and 65 the payments. A cell added or removed shifts the indexes after it.
    for (int i : {15, 16, 17, 21, 22, 23, 33, 36, 39, 41, 56, 62, 65})
        EXPECT_EQ(celdas[i].ancho, 72) << i;
    EXPECT_EQ(celdas[60].ancho, 50); // a payment's date
    EXPECT_FALSE(celdas[61].ancho);
    EXPECT_EQ(celdas[8].fuente, factura.fuenteDestacado);
    EXPECT_EQ(celdas[1].fuente, factura.fuenteTitulo);
}

// Items, taxes and payments keep only their heading row when the document has none, while
// shipping, other charges and discount keep one row with a default label and an empty amount. The
// total is still written, as $0.00.
TEST_F(Factura, UnDocumentoVacioTieneTodasLasSeccionesConSusTextosPorDefecto) {
    estudio();
    sinContactoPropio();
    comparar(componer(documento(7)), {
                                         {0, 0, 3, "BILL TO"},
                                         {0, 3, 3, "SHIP TO"},
                                         {1, 0, 3, "A buyer"},
                                         {1, 3, 3, " "},
                                         {2, 0, 3, ""},
                                         {2, 3, 3, ""},
                                         {3, 0, 6, ""},
                                         {4, 0, 2, "Item"},
                                         {4, 2, 1, "Qt"},
                                         {4, 3, 1, "Price"},
                                         {4, 4, 1, "Discount"},
                                         {4, 5, 1, "Ammount"},
                                         {5, 0, 6, ""},
                                         {6, 0, 2, "Shipping"},
                                         {6, 2, 2, "Tracking"},
                                         {6, 4, 2, "Cost"},
                                         {7, 0, 2, "Courrier"},
                                         {7, 2, 2, ""},
                                         {7, 4, 2, ""},
                                         {8, 0, 6, ""},
                                         {9, 0, 4, "Other Charges"},
                                         {9, 4, 2, "Charge"},
                                         {10, 0, 4, "Other Charges"},
                                         {10, 4, 2, ""},
                                         {11, 0, 6, ""},
                                         {12, 0, 4, "Discounts"},
                                         {12, 4, 2, "Discount"},
                                         {13, 0, 4, "Discount"},
                                         {13, 4, 2, ""},
                                         {14, 0, 6, ""},
                                         {15, 0, 4, "Taxes"},
                                         {15, 4, 2, "Taxes"},
                                         {16, 0, 6, ""},
                                         {17, 0, 4, "Total Invoice"},
                                         {17, 4, 2, "$0.00"},
                                         {18, 0, 6, ""},
                                         {19, 0, 4, "Payments"},
                                         {19, 4, 2, "Payment"},
                                     });
}

// The same fields go to the seller and the buyer, which are laid out differently. The seller's
// town line joins city, state and postal code in brackets, and stays as an empty first line when
// only the country or phone follows; the buyer's lines drop out when empty. Email and web page are
// shown for the seller only.
TEST_F(Factura, LasDireccionesSiguenSusReglas) {
    struct Caso {
        const char* caso;
        std::vector<std::pair<const char*, const char*>> campos;
        const char* comprador;
        const char* vendedor;
    };
    const Caso casos[] = {
        {"city, postal code and country",
         {{"ciudad", "Lyon"}, {"postal", "69001"}, {"pais", "France"}},
         "Lyon|69001|France",
         "Lyon - (69001)|France"},
        {"only the country", {{"pais", "France"}}, "France", "|France"},
        {"every field",
         {{"calle", "Rue 1"},
          {"ciudad", "Lyon"},
          {"postal", "69001"},
          {"estado", "RA"},
          {"pais", "France"},
          {"telefono", "555"},
          {"email", "a@example.com"},
          {"webpage", "example.com"}},
         "Rue 1|Lyon|69001 RA|France|555",
         "Rue 1|Lyon - RA - (69001)|France|555|a@example.com|example.com"},
        {"a state and a phone", {{"estado", "RA"}, {"telefono", "555"}}, "RA|555", "RA|555"},
        {"only the phone", {{"telefono", "555"}}, "555", "|555"},
        {"nothing", {}, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // The cases need an own contact without fields from the round before: the second one
        // expects no Lyon although the first has stored it.
        kit::data::Object* estudio = yo();
        estudio->setValue("nombre", "Estudio");
        kit::data::Object* cliente = comprador("Marie", "Curie");
        for (const auto& [clave, valor] : c.campos) {
            estudio->setValue(QString::fromLatin1(clave), QString::fromUtf8(valor));
            cliente->setValue(QString::fromLatin1(clave), QString::fromUtf8(valor));
        }
        kit::data::Object* doc = documento(1);
        doc->setToOne("destino_rel", cliente);
        const QList<CeldaCompleta> celdas = componer(doc);
        // Indexes 3, 10 and 11 are the seller's address, the buyer's under BILL TO and the same
        // again under SHIP TO. They lie before the items, so a document without lines has them
        // too.
        ASSERT_GT(celdas.size(), 12);
        EXPECT_EQ(celdas[3].texto, QString::fromUtf8(c.vendedor));
        EXPECT_EQ(celdas[10].texto, QString::fromUtf8(c.comprador));
        EXPECT_EQ(celdas[11].texto, QString::fromUtf8(c.comprador));
    }
}

TEST_F(Factura, LaDescripcionDeLaObraSigueSusReglas) {
    struct Caso {
        const char* caso;
        // Runs on an artwork already titled Title with the code X-1, so a case that wants no title
        // has to clear nombre with a null value.
        std::function<void(KRMObraMO*)> preparar;
        const char* descripcion;
    };
    const Caso casos[] = {
        {"measures in cm, a weight, a code, nothing else",
         [](KRMObraMO* o) {
             o->setValue("nombre", QVariant());
             medida(o, "ancho", 50, "cm");
             medida(o, "alto", 70.5, "cm");
             medida(o, "peso", 2, "kg");
         },
         "50 cm - 70.5 cm - 2 kg|# X-1"},
        {"a depth in its own unit",
         [](KRMObraMO* o) {
             medida(o, "alto", 20, "cm");
             medida(o, "profundo", 3, "in");
         },
         "Title|20 cm - 3 in|# X-1"},
        {"a weight, a year, a code",
         [](KRMObraMO* o) {
             o->setValue("nombre", QVariant());
             // A weight of zero counts as a stored value and is printed as 0 kg, unlike a missing
             // one.
             medida(o, "peso", 0, "kg");
             o->setValue("fecha_realizacion", QDateTime(QDate(2020, 1, 2), QTime(12, 0)));
         },
         "0 kg|2020|# X-1"},
        {"a number without unit is left out",
         [](KRMObraMO* o) {
             o->setValue("ancho", 40.0);
             o->setValue("tecnica", "Ink");
         },
         "Title|Ink|# X-1"},
        {"only the code", [](KRMObraMO* o) { o->setValue("nombre", QVariant()); }, "# X-1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        KRMObraMO* o = obra("Title");
        o->setValue("codigoParticular", "X-1");
        c.preparar(o);
        kit::data::Object* doc = documento(1);
        linea(doc, o, 1, 10);
        const QList<CeldaCompleta> celdas = componer(doc);
        // Column 1 with span 1 singles out the item's description: the seller's cells there span
        // 2, and a payment's name spans 3.
        const auto descripcion = std::find_if(celdas.begin(), celdas.end(), [](const CeldaCompleta& celda) {
            return celda.columna == 1 && celda.columnaSpan == 1;
        });
        ASSERT_NE(descripcion, celdas.end());
        EXPECT_EQ(descripcion->texto, QString::fromUtf8(c.descripcion));
    }
}

TEST_F(Factura, LaMiniaturaEsLaFotoOUnMarcador) {
    KRMTema tema;
    KRMEditorialFactura factura(nullptr);
    kit::data::Object* doc = documento(1);
    KRMObraMO* conFotoObra = obra("Photo");
    conFoto(conFotoObra, {400, 200}, Qt::blue);
    KRMObraMO* sinFoto = obra("No photo");
    struct Caso {
        const char* caso;
        kit::data::Object* obra;
        QSizeF tamano;
        std::optional<QImage> marcador;
    };
    const Caso casos[] = {
        {"its photo at its own size", conFotoObra, {}, std::nullopt},
        {"a photo file missing", sinFoto, {48, 48}, tema.noFoto()},
        {"no artwork", nullptr, {48, 48}, tema.noItem()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // The lines stay in the document, so componer(doc) after the loop sees all three.
        auto* l = static_cast<KRMOperacionDetMO*>(linea(doc, c.obra, 1, 1));
        const kit::text::Image imagen = factura.miniaturaItem(l);
        if (c.marcador) {
            EXPECT_EQ(imagen.size(), c.tamano);
            EXPECT_EQ(imagen.pixels(), *c.marcador);
        } else {
            // The thumbnail is still wider than its cell and keeps the photo's shape of 2 to 1.
            // Fitting comes later, in the row, where a shape of 400 x 200 within 48 x 48 becomes
            // 48 x 24.
            EXPECT_GT(imagen.size().width(), 48);
            EXPECT_EQ(imagen.size().width(), 2 * imagen.size().height());
            EXPECT_GT(imagen.pixels().pixelColor(0, 0).blue(), 240);
        }
    }
    // In the row the photo is fitted to 48 x 24.
    const QList<CeldaCompleta> celdas = componer(doc);
    EXPECT_TRUE(std::any_of(celdas.begin(), celdas.end(),
                            [](const CeldaCompleta& celda) { return celda.texto == "[picture 48x24]"; }));
}

TEST_F(Factura, SinDocumentoElegidoElTextoQuedaVacioYElPieLoDice) {
    kit::data::Object* doc = documento(1);
    // Two ways to have no document: one present but not selected, and a selected artwork that is
    // not a document at all. The cast gives both list elements one type, which the braced range
    // needs.
    for (kit::controllers::ArrayController* matriz :
         {documentos({doc}, 0),
          static_cast<kit::controllers::ArrayController*>(matriz("Obras", {obra("A")}, 1))}) {
        KRMEditorialFactura factura(matriz);
        factura.componer();
        EXPECT_TRUE(factura.textStorage()->text().isEmpty());
        EXPECT_TRUE(factura.textStorage()->layoutManager());
        // Capturing starts before the footer is built, so the message is caught whether
        // construction or textoPie() prints it. textoPie() is called twice and one line is
        // expected, so the message must not be repeated for the same footer.
        testing::internal::CaptureStdout();
        KRMEditorialPieFactura pie(matriz, &factura);
        EXPECT_EQ(pie.textoPie().string(), " ");
        pie.textoPie();
        EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()),
                  "Sin texto pie. No deberia ocurrir\n");
    }
}

TEST_F(Factura, ElPieTieneLosTotalesDelDocumento) {
    struct Caso {
        const char* caso;
        std::optional<double> neto, impuestos, pagos;
        QStringList valores;
    };
    // The total is net plus taxes and the balance is the total less payments: 100 + 21 = 121, then
    // 121 - 50 = 71. Missing taxes and payments count as 0 in the sums but leave their own cells
    // empty, while a missing net shows $0.00. Overpaying gives a negative balance, 10 - 15 = -5.
    const Caso casos[] = {
        {"every amount", 100, 21, 50, {"$100.00", "$21.00", "$121.00", "$50.00", "$71.00"}},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt, {"$0.00", "", "$0.00", "", "$0.00"}},
        {"overpaid", 10, std::nullopt, 15, {"$10.00", "", "$10.00", "$15.00", "-$5.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        kit::data::Object* doc = documento(1);
        if (c.neto) doc->setValue("neto", *c.neto);
        if (c.impuestos) doc->setValue("total_impuestos", *c.impuestos);
        if (c.pagos) doc->setValue("total_pagos", *c.pagos);
        auto* matriz = documentos({doc}, 1);
        KRMEditorialFactura factura(matriz);
        // The figures are expected without a call to factura.componer(). The report is declared
        // before the footer that points to it and so outlives it.
        KRMEditorialPieFactura pie(matriz, &factura);
        const QList<CeldaCompleta> celdas = celdasCompletas(pie.textoPie());
        ASSERT_EQ(celdas.size(), 10);
        QStringList titulos, valores;
        for (int i = 0; i < 10; ++i) {
            // Two rows of five: index 7, for example, is row 1, column 2, the amount under Total
            // Invoice.
            EXPECT_EQ(celdas[i].fila, i / 5);
            EXPECT_EQ(celdas[i].columna, i % 5);
            EXPECT_EQ(celdas[i].alineacion, kit::text::Alignment::Right);
            EXPECT_EQ(celdas[i].fuente, i < 5 ? factura.fuenteSubtitulo : factura.fuenteDestacado);
            (i < 5 ? titulos : valores) << celdas[i].texto;
        }
        EXPECT_EQ(titulos, QStringList({"Subtotal", "Taxes", "Total Invoice", "Payments", "Balance"}));
        EXPECT_EQ(valores, c.valores);
        EXPECT_FALSE(pie.imagenPie());
    }
}

} // namespace

} // namespace reports_tests

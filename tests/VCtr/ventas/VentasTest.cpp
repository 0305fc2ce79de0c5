/*
 * Checks the sales section from its arithmetic up to its window: stored totals, document numbers,
 * list range, selection, undo, printing and the chart. Most tests build records straight in the
 * application's context, select a document through the section and call the section's own methods,
 * then compare stored values as exact decimal text. The section is made on first use and released
 * before the application. Later tests go through the console's window with mouse and keyboard, and
 * one of them reads the saved database back with SQLite. The printing fixture also sets the
 * default locale and the shared paper settings and puts them back afterwards.
 */
#include "Answers.h"
#include "PdfText.h"
#include "StudioApp.h"
#include "TempHome.h"

#include "VCtr/KRMVentasVCtr.h"
#include "people/KRMGraficoDeVentas.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMDelegado.h"
#include "store/KRMObraMO.h"
#include "store/KRMOperacionEncMO.h"

#include "kit/core/Clock.h"
#include "kit/data/Context.h"
#include "kit/data/Decimal.h"
#include "kit/data/Numbers.h"
#include "kit/text/PrintInfo.h"
#include "kit/ui/Popover.h"
#include "kit/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <sqlite3.h>

#include <limits>
#include <optional>

namespace {

using kit::data::Decimal;
using kit::data::Object;

// A stored amount as the decimal it stands for ("absent" when there is none).
QString dec(const Object* registro, const char* clave) {
    // Totals may be stored as Decimal or as double, and both come out as the same kind of text, so
    // a table can say "20" for either. A value that is no number gives "absent", which keeps an
    // unset amount apart from a stored zero.
    const QVariant valor = registro->value(QLatin1String(clave));
    if (!kit::isNumber(valor)) return QStringLiteral("absent");
    if (kit::isDecimal(valor)) return valor.value<Decimal>().toString();
    return Decimal::fromDouble(kit::doubleValue(valor)).toString();
}

// The times lie in March 2026; tests that need another month or year shift the result with
// addMonths or addYears.
QDateTime cuando(int dia, int hora, int minuto, int segundo = 0, int ms = 0) {
    return QDateTime(QDate(2026, 3, dia), QTime(hora, minuto, segundo, ms));
}

// Holds a buyer with a discount, a gallery and two priced artworks, plus builders for documents
// and their parts. The builders store only what they are given, so computed amounts stay unset
// until the section recalculates.
class VentasTest : public testing::Test {
protected:
    void SetUp() override {
        app.launchAndSeed();
        app.endEvent();
        // The discount is a fraction: 0.05 is 5 %, and on a net amount of 400 it makes 20.
        comprador = nuevo("Contactos", {{"nombre", "Ana"}, {"apellido", "Compradora"}, {"descuento", 0.05}});
        galeria =
            nuevo("Contactos", {{"empresaNombre", "Galería Sur"}, {"esEmpresa", true}, {"galeria", true}});
        // The two prices add up to 2000, the net amount of the tests that sell both. The dealer
        // discount is an amount, not a rate, and counts when the buyer is a gallery.
        obraA = nuevo("Obras", {{"nombre", "Alba"}, {"precio", 1200.0}, {"descuentoDealer", 300.0}});
        obraB = nuevo("Obras", {{"nombre", "Brisa"}, {"precio", 800.0}, {"descuentoDealer", 100.0}});
        app.endEvent();
    }

    // The section is released while the application and its context still exist. VentasImpresion
    // runs this before it restores the paper and the locale.
    void TearDown() override { ventas.reset(); }

    Object* nuevo(const char* entidad, const QVariantMap& valores) {
        Object* registro = app.context().insertNewObject(QLatin1String(entidad));
        for (auto it = valores.begin(); it != valores.end(); ++it)
            registro->setValue(it.key(), it.value());
        return registro;
    }

    // The section with its view loaded, as the console makes it.
    KRMVentasVCtr* seccion() {
        // Made on the first call and reused afterwards, so records inserted before that call are
        // there when the view loads. After ventas.reset() the next call builds a fresh section.
        if (!ventas) {
            ventas = std::make_unique<KRMVentasVCtr>(app.delegado());
            ventas->view()->resize(1180, 720);
        }
        return ventas.get();
    }

    // A document without destino has no buyer, a state in which the section keeps it open instead
    // of starting another. Without a valid fecha the date is left as insertion made it.
    KRMOperacionEncMO* documento(qint64 numero, Object* destino = nullptr, QDateTime fecha = {}) {
        auto* doc =
            dynamic_cast<KRMOperacionEncMO*>(nuevo("Operacion_enc", {{"numero_comprobante", numero}}));
        if (destino) doc->setToOne("destino_rel", destino);
        if (fecha.isValid()) doc->setValue("fecha", fecha);
        return doc;
    }

    // A document of one line whose stored net amount is that line's, as recalculating leaves it.
    KRMOperacionEncMO* venta(qint64 numero, QDateTime fecha, double importe) {
        // The net amount is written by hand, so many sales can be stored without selecting and
        // recalculating each of them.
        KRMOperacionEncMO* doc = documento(numero, comprador, fecha);
        linea(doc, importe, 1);
        doc->setValue("neto", importe);
        return doc;
    }

    // The discount is an amount off the whole line, not off the unit price: a price of 10, a
    // quantity of 3 and a discount of 5 give 10 × 3 − 5 = 25.
    Object* linea(Object* doc, double precio, double cantidad, double descuento = 0) {
        Object* l =
            nuevo("Operacion_det", {{"precio", precio}, {"cantidad", cantidad}, {"descuento", descuento}});
        l->setToOne("operacion_enc_rel", doc);
        return l;
    }

    // Both amounts are given as text and stored as Decimal, so 0.1 is exactly one tenth. The rate
    // is a fraction, "0.21" for 21 %. The line has no amount of its own until the section computes
    // it.
    Object* impuesto(Object* doc, const char* fijo, const char* tasa) {
        Object* i = nuevo("Impuestos", {{"importeFijo", QVariant::fromValue(Decimal::fromString(fijo))},
                                        {"tasa", QVariant::fromValue(Decimal::fromString(tasa))}});
        if (doc) i->setToOne("operacion_enc_rel", doc);
        return i;
    }

    // Recalculating, paying and the choices of buyer, line and tax work on the section's
    // selection, so a test calls this before them.
    void elegir(KRMOperacionEncMO* doc) { seccion()->mostarFacturaDetermianda({doc}); }

    template <class W> W* control(const char* nombre) {
        W* w = seccion()->view()->findChild<W*>(QLatin1String(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }

    // The tab is known by its identifier property, not by the title the user reads.
    QString pestana() { return seccion()->panel->currentWidget()->property("identifier").toString(); }

    // Rows are read through the section's data source functions, so this works without showing the
    // view, and the order is the one the list presents.
    QList<Object*> listadas() {
        QList<Object*> lista;
        for (int fila = 0; fila < seccion()->numberOfRowsInTableView(seccion()->ventasTableView); ++fila)
            lista << kit::data::objectFrom(seccion()->tableView(seccion()->ventasTableView, 0, fila));
        return lista;
    }

    // The stored totals of a document and its tax lines, as decimals.
    QStringList totales(const Object* doc) {
        // The four stored totals come first in a fixed order, then the tax amounts, then the
        // balance. One test reads total_pagos by its position, index 3, so a new key belongs after
        // these four.
        QStringList t;
        for (const char* clave : {"neto", "descuento", "total_impuestos", "total_pagos"})
            t << QStringLiteral("%1=%2").arg(QLatin1String(clave), dec(doc, clave));
        QStringList impuestos;
        for (Object* i : doc->toMany("impuestos_rel"))
            impuestos << dec(i, "importe");
        // Sorted, so that two snapshots compare equal even if the relation hands out its tax lines
        // in another order.
        impuestos.sort();
        t << impuestos;
        t << QStringLiteral("saldo=") + doc->value("saldo").value<Decimal>().toString();
        return t;
    }

    // Counts every record of the entity, including those the application seeds or other documents
    // own. Tests therefore often compare with an earlier count instead of a fixed number.
    int cuantos(const char* entidad) {
        kit::data::FetchRequest pedido;
        pedido.entityName = QLatin1String(entidad);
        return int(app.context().fetch(pedido).size());
    }

    kit::undo::UndoManager* deshacer() { return app.context().undoManager(); }

    testing_support::StudioApp app;
    Object *comprador = nullptr, *galeria = nullptr, *obraA = nullptr, *obraB = nullptr;
    std::unique_ptr<KRMVentasVCtr> ventas;
};

struct Linea {
    double precio, cantidad, descuento;
};

// One document to build and the totals expected from it. The last three fields are compared with
// the text of dec, so "absent" there means that nothing may be stored.
struct CasoDeTotales {
    const char* caso;
    std::vector<Linea> lineas;
    double flete, otros;
    // Empty means that the switch is not written at all, which differs from writing false.
    std::optional<bool> automatico;
    double porcentaje;
    // A discount typed by hand, stored before the recalculation; empty when the document has none.
    std::optional<double> descuentoEscrito;
    const char* fijo;
    const char* tasa;
    const char* neto;
    const char* descuento;
    const char* impuesto;
};

// A tax is its fixed amount plus its rate times the net amount, less the discount, plus freight
// and other charges, rounded to cents. In the case with both parts that is 5 + 0.1 × (60 + 30 +
// 10) = 15. Halves go away from zero: 10.25 × 0.5 = 5.125 becomes 5.13, and −5.125 becomes −5.13.
// For 0.35 × 0.5 the exact 0.175 gives 0.18, where the double, slightly below 0.35, would give
// 0.17.
const CasoDeTotales kTotales[] = {
    {"nothing at all", {}, 0, 0, true, 0, std::nullopt, "5", "0.1", "0", "0", "5"},
    {"lines with quantities and discounts",
     {{10, 3, 5}, {2.5, 2, 0}},
     0,
     0,
     std::nullopt,
     0,
     std::nullopt,
     "0",
     "0",
     "30",
     "absent",
     "0"},
    {"automatic discount of a fraction",
     {{100, 2, 0}},
     0,
     0,
     true,
     0.1,
     std::nullopt,
     "0",
     "0.1",
     "200",
     "20",
     "18"},
    {"a typed discount stays with the switch off",
     {{100, 2, 0}},
     0,
     0,
     false,
     0.1,
     35.0,
     "0",
     "0.1",
     "200",
     "35",
     "16.5"},
    {"fixed amount and rate",
     {{60, 1, 0}},
     30,
     10,
     std::nullopt,
     0,
     std::nullopt,
     "5",
     "0.1",
     "60",
     "absent",
     "15"},
    {"a half cent rounds up",
     {{10.25, 1, 0}},
     0,
     0,
     std::nullopt,
     0,
     std::nullopt,
     "0",
     "0.5",
     "10.25",
     "absent",
     "5.13"},
    {"a negative half cent rounds down",
     {{10.25, 1, 20.5}},
     0,
     0,
     std::nullopt,
     0,
     std::nullopt,
     "0",
     "0.5",
     "-10.25",
     "absent",
     "-5.13"},
    {"decimals of the stored doubles, not their binary digits",
     {{0.35, 1, 0}},
     0,
     0,
     std::nullopt,
     0,
     std::nullopt,
     "0",
     "0.5",
     "0.35",
     "absent",
     "0.18"},
};

TEST_F(VentasTest, RecalcularStoresEveryTotal) {
    for (const CasoDeTotales& c : kTotales) {
        SCOPED_TRACE(c.caso);
        KRMOperacionEncMO* doc = documento(100, comprador);
        for (const Linea& l : c.lineas)
            linea(doc, l.precio, l.cantidad, l.descuento);
        // Zero charges are left unset instead of being stored as 0, so the calculation is also
        // tried on documents without these values.
        if (c.flete) doc->setValue("flete_costo", c.flete);
        if (c.otros) doc->setValue("otros_cargos", c.otros);
        if (c.automatico) doc->setValue("descuentoAutomatico", *c.automatico);
        doc->setValue("descuentoPorcentaje", c.porcentaje);
        if (c.descuentoEscrito) doc->setValue("descuento", *c.descuentoEscrito);
        Object* tasa = impuesto(doc, c.fijo, c.tasa);
        // The payment is the same in each case and must show up in total_pagos alone; the tax and
        // discount figures take no notice of it.
        nuevo("Pagos", {{"importe", 7.5}})->setToOne("operacion_enc_rel", doc);
        elegir(doc);
        seccion()->recalcular();
        EXPECT_EQ(dec(doc, "neto"), QLatin1String(c.neto));
        EXPECT_EQ(dec(doc, "descuento"), QLatin1String(c.descuento));
        EXPECT_EQ(dec(tasa, "importe"), QLatin1String(c.impuesto));
        // There is one tax line, so the total of the taxes equals its amount.
        EXPECT_EQ(dec(doc, "total_impuestos"), QLatin1String(c.impuesto));
        EXPECT_EQ(dec(doc, "total_pagos"), QStringLiteral("7.5"));
        app.endEvent();
    }
}

// Writes of the stored totals, counted as the section makes them.
struct Escrituras {
    // Listens to the records' change signal and adds one for each change of a stored total.
    // Changes to other keys, such as a price, do not count.
    explicit Escrituras(const QList<Object*>& registros) {
        for (Object* r : registros)
            QObject::connect(r, &Object::valueChanged, [this](const QString& clave) {
                // "importe" is the key of a tax line and the others are keys of the document, so
                // one counter can watch both kinds of record.
                if (clave == u"neto" || clave == u"descuento" || clave == u"importe" ||
                    clave == u"total_impuestos" || clave == u"total_pagos")
                    ++cuenta;
            });
    }
    int cuenta = 0;
};

TEST_F(VentasTest, NonFiniteAmountsCountZeroAndTheRecalculationSettles) {
    // An overflowing line, and two whose amounts (infinite and minus infinite) add up to not a number.
    const double enorme = std::numeric_limits<double>::max();
    // The largest double times the quantity 10 overflows to infinity, and infinity plus minus
    // infinity is not a number. Neither equals a stored amount in a useful way: NaN differs even
    // from itself, so a plain comparison would see a change at every recalculation.
    for (const auto& [caso, precios] : {std::pair{"an overflowing line", std::vector<double>{enorme}},
                                        std::pair{"not a number", std::vector<double>{enorme, -enorme}}}) {
        SCOPED_TRACE(caso);
        KRMOperacionEncMO* doc = documento(7, comprador);
        for (double precio : precios)
            linea(doc, precio, 10);
        // The net amount starts at 12, so that bringing it to 0 is a real change for the counter
        // to see.
        doc->setValue("neto", 12.0);
        Object* a = impuesto(doc, "1", "0.1");
        Object* b = impuesto(doc, "2", "0.2");
        app.endEvent();
        // Attached after the records are filled and the event has ended, so the writes of the
        // preparation are not counted.
        Escrituras escrituras({doc, a, b});
        elegir(doc);
        seccion()->recalcular();
        // With a net amount of 0 the rates contribute nothing and the fixed parts remain: 1 + 0.1
        // × 0 = 1 and 2 + 0.2 × 0 = 2, together 3.
        EXPECT_EQ(dec(doc, "neto"), QStringLiteral("0"));
        EXPECT_EQ(dec(a, "importe"), QStringLiteral("1"));
        EXPECT_EQ(dec(b, "importe"), QStringLiteral("2"));
        EXPECT_EQ(dec(doc, "total_impuestos"), QStringLiteral("3"));
        // neto, two tax amounts, the tax and payment totals: each written once.
        EXPECT_EQ(escrituras.cuenta, 5);
        app.endEvent();

        // Once current, a document gets no write and no undo step.
        escrituras.cuenta = 0;
        // Earlier steps are dropped first, so canUndo below answers for the two repeated
        // recalculations alone.
        deshacer()->removeAllActions();
        seccion()->recalcular();
        seccion()->recalcular();
        app.endEvent();
        EXPECT_EQ(escrituras.cuenta, 0);
        EXPECT_FALSE(deshacer()->canUndo());
    }
}

// Three tax types exist: the seeded one, "Stamp" and "Luxury". The last is not a default, so a new
// document must start with two tax lines.
TEST_F(VentasTest, ANewDocumentStartsWithTheDefaultTaxesComputed) {
    KRMOperacionEncMO* previo = documento(1, comprador);
    linea(previo, 100, 1);
    app.endEvent();
    kit::data::FetchRequest pedido;
    pedido.entityName = QStringLiteral("Tipo_impuesto");
    Object* sembrado = app.context().fetch(pedido).value(0);
    ASSERT_NE(sembrado, nullptr);
    // The seeded type gets a rate, so that copying it to the new document leaves something to see.
    sembrado->setValue("tasa", QVariant::fromValue(Decimal::fromString("0.21")));
    nuevo("Tipo_impuesto", {{"nombre", "Stamp"},
                            {"importe_fijo", QVariant::fromValue(Decimal::fromString("2.5"))},
                            {"default", true}});
    nuevo("Tipo_impuesto", {{"nombre", "Luxury"},
                            {"tasa", QVariant::fromValue(Decimal::fromString("0.5"))},
                            {"default", false}});
    app.endEvent();

    seccion()->agregarFactura();
    // The section selects the document it has just added, which is how the tests get hold of it.
    KRMOperacionEncMO* nueva =
        dynamic_cast<KRMOperacionEncMO*>(seccion()->matrizOpEnc->selectedObjects().value(0));
    ASSERT_NE(nueva, nullptr);
    ASSERT_NE(nueva, previo);
    // The earlier document has number 1, so the new one is 2.
    EXPECT_EQ(nueva->value("numero_comprobante").toLongLong(), 2);
    QStringList lineas;
    for (Object* i : nueva->toMany("impuestos_rel"))
        lineas << QStringLiteral("%1 %2 %3 %4")
                      .arg(i->valueForKeyPath("tipo_impuesto_rel.nombre").toString(), dec(i, "tasa"),
                           dec(i, "importeFijo"), dec(i, "importe"));
    lineas.sort();
    // The document has no lines yet, so the rated tax comes to 0.21 × 0 = 0, while the fixed one
    // already counts its 2.5.
    EXPECT_EQ(lineas, (QStringList{"Stamp absent 2.5 2.5", "Tax 0.21 absent 0"}));
    EXPECT_EQ(pestana(), QStringLiteral("Factura"));
    EXPECT_EQ(deshacer()->undoActionName(), QStringLiteral("New Invoice"));

    // A document without a buyer is finished before another is begun.
    app.endEvent();
    // The new document has no buyer, so this call must leave it selected. Once the buyer is set
    // below, the same call moves on to another document.
    seccion()->agregarFactura();
    EXPECT_EQ(seccion()->matrizOpEnc->selectedObjects(), kit::data::ObjectList{nueva});
    nueva->setToOne("destino_rel", comprador);
    seccion()->agregarFactura();
    EXPECT_NE(seccion()->matrizOpEnc->selectedObjects(), kit::data::ObjectList{nueva});
}

// The numbers already in use, and the one the next document must get.
struct CasoDeNumero {
    const char* caso;
    std::vector<int> numeros;
    bool filtrado; // the list shows only the documents of March 2026
    qint64 siguiente;
};

// The next number follows the largest, so 1, 2, 7 give 8 and the gap at 3 is not filled. In the
// last case the list shows 3 and 4, yet the answer is 6, because document 5 counts although the
// list leaves it out.
const CasoDeNumero kNumeros[] = {
    {"no documents", {}, false, 1},
    {"a gap in the numbers", {1, 2, 7}, false, 8},
    {"the largest lies outside the listed range", {3, 4, 5}, true, 6},
};

TEST_F(VentasTest, ANewNumberIsOneAboveEveryDocument) {
    for (const CasoDeNumero& c : kNumeros) {
        SCOPED_TRACE(c.caso);
        // Each case starts with a new section and no documents, so neither a selection nor a
        // number is carried over from the case before.
        ventas.reset();
        for (Object* doc : app.context().fetch({QStringLiteral("Operacion_enc"), {}, {}, 0}))
            app.context().deleteObject(doc);
        // Document 5 is dated March 2025 and the others March 2026, which is what puts it outside
        // the filtered range.
        for (int n : c.numeros)
            documento(n, comprador, n == 5 ? cuando(1, 9, 0).addYears(-1) : cuando(10, 9, 0));
        app.endEvent();
        seccion()->mostrarListarFactura();
        if (c.filtrado) {
            seccion()->fechaDesde->setDate(QDate(2026, 3, 1));
            seccion()->fechaHasta->setDate(QDate(2026, 3, 31));
            // Confirms that document 5 is really hidden before the new number is asked for.
            ASSERT_EQ(listadas().size(), 2);
        }
        seccion()->agregarFactura();
        const kit::data::ObjectList elegida = seccion()->matrizOpEnc->selectedObjects();
        ASSERT_EQ(elegida.size(), 1);
        EXPECT_EQ(elegida.first()->value("numero_comprobante").toLongLong(), c.siguiente);
        app.endEvent();
    }
}

// The edited document has number 4; number 3 is taken inside the listed range and number 9 outside
// it.
TEST_F(VentasTest, ATypedNumberOfAnotherDocumentIsReplaced) {
    documento(3, comprador, cuando(10, 9, 0));
    documento(9, comprador, cuando(10, 9, 0).addYears(-2)); // outside the listed range
    KRMOperacionEncMO* editado = documento(4, comprador, cuando(11, 9, 0));
    app.endEvent();
    seccion()->view()->show();
    seccion()->mostrarListarFactura();
    seccion()->fechaDesde->setDate(QDate(2026, 3, 1));
    seccion()->fechaHasta->setDate(QDate(2026, 3, 31));
    seccion()->abrirEditorFactura(nullptr); // a view in no row selects nothing
    EXPECT_TRUE(seccion()->matrizOpEnc->selectedObjects().isEmpty());
    // The method takes a position in the arranged list, not a document number, so the index is
    // looked up first.
    seccion()->mostrarFacturaConIndice(int(seccion()->matrizOpEnc->arrangedObjects().indexOf(editado)));
    auto* numero = control<QLineEdit>("numeroTF");
    // Typing 9 or 3 hits a number in use and gives one above the largest of the other documents, 9
    // + 1 = 10. The second time the edited document itself already has 10 and stays there, so its
    // own number does not push the result to 11. Nobody has 25, so it is kept.
    for (const auto& [tecleado, queda] : {std::pair{"9", 10}, std::pair{"3", 10}, std::pair{"25", 25}}) {
        SCOPED_TRACE(tecleado);
        numero->setFocus();
        numero->selectAll();
        QTest::keyClicks(numero, QLatin1String(tecleado));
        QTest::keyClick(numero, Qt::Key_Return);
        EXPECT_EQ(editado->value("numero_comprobante").toLongLong(), queda);
        // The field must show the number that was stored, not the one that was typed.
        EXPECT_EQ(numero->text(), QString::number(queda));
        app.endEvent();
    }
}

// The pickers reach every year a document can carry: one from 1700 is listed, and one of 9999
// shows its whole year.
TEST_F(VentasTest, ThePickersReachDocumentsOfAnyYear) {
    // The date texts below are written in this locale. It is set before the section is made,
    // because widgets take up the default locale when they are created.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Object* antiguo = documento(1, comprador, QDateTime(QDate(1700, 3, 1), QTime(12, 0)));
    Object* lejano = documento(2, comprador, QDateTime(QDate(9999, 12, 31), QTime(9, 0)));
    app.endEvent();
    seccion()->mostrarListarFactura();
    // Showing the list moves the pickers to the oldest and the newest document.
    EXPECT_EQ(seccion()->fechaDesde->date(), QDate(1700, 3, 1));
    EXPECT_EQ(seccion()->fechaDesde->text(), QStringLiteral("Mar 1, 1700"));
    EXPECT_EQ(seccion()->fechaHasta->text(), QStringLiteral("Dec 31, 9999"));
    EXPECT_EQ(listadas(), (QList<Object*>{lejano, antiguo}));

    // Narrowed by hand to the early years, and back.
    seccion()->fechaHasta->setDate(QDate(1751, 1, 1));
    EXPECT_EQ(listadas(), (QList<Object*>{antiguo}));
    // A QDateEdit starts with a minimum of 14 September 1752. The year 1600, like 1700 and 1751
    // above, is accepted only because the section's pickers reach further back.
    seccion()->fechaDesde->setDate(QDate(1600, 1, 1));
    EXPECT_EQ(seccion()->fechaDesde->date(), QDate(1600, 1, 1));
    QLocale::setDefault(QLocale::system());
}

TEST_F(VentasTest, TheListRunsToTheLastSecondOfItsLastDay) {
    seccion()->mostrarListarFactura();
    // With no documents to span, both pickers stand on today: the first at the start of the day,
    // the second at its last second.
    const QDate hoy = QDate::currentDate();
    EXPECT_EQ(seccion()->fechaDesde->dateTime(), hoy.startOfDay());
    EXPECT_EQ(seccion()->fechaHasta->dateTime(), QDateTime(hoy, QTime(23, 59, 59)));
    EXPECT_TRUE(listadas().isEmpty());

    Object* primero = documento(1, comprador, cuando(3, 10, 0));
    Object* ultimo = documento(2, comprador, cuando(7, 18, 30));
    Object* alFilo = documento(3, comprador, cuando(7, 23, 59, 59));
    // Half a second past 23:59:59 on the last day. The second picker ends on that whole second, so
    // this document stays out while alFilo, exactly on it, is listed.
    Object* tarde = documento(4, comprador, cuando(7, 23, 59, 59, 500));
    app.endEvent();
    seccion()->mostrarListarFactura();
    // Asking for the list again fits the range to the documents now stored, from the start of the
    // oldest one's day.
    EXPECT_EQ(seccion()->fechaDesde->dateTime(), cuando(3, 0, 0));
    EXPECT_EQ(seccion()->fechaHasta->dateTime(), cuando(7, 23, 59, 59));
    EXPECT_EQ(listadas(), (QList<Object*>{alFilo, ultimo, primero}));
    EXPECT_FALSE(listadas().contains(tarde));
    EXPECT_EQ(pestana(), QStringLiteral("Listado"));
    EXPECT_EQ(seccion()->tituloToolbarLb->text(), QStringLiteral("Sales List"));

    // A click on the number's title turns the order round.
    seccion()->view()->show();
    // The click lands five pixels inside the first column's title. The view is shown first, so
    // that the header has its layout.
    QHeaderView* cabecera = seccion()->ventasTableView->horizontalHeader();
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {},
                      QPoint(cabecera->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(listadas(), (QList<Object*>{primero, ultimo, alFilo}));
    EXPECT_EQ(seccion()->ventasTableView->model()->index(0, 2).data().toString(),
              QStringLiteral("Compradora, Ana"));

    // The user narrows the range with the pickers.
    seccion()->fechaHasta->setDate(QDate(2026, 3, 6));
    // Ending the range on 6 March drops both documents of the 7th.
    EXPECT_EQ(listadas(), QList<Object*>{primero});
}

TEST_F(VentasTest, DocumentsAreReachedFromTheListAndFromOtherSections) {
    KRMOperacionEncMO* marzo = documento(1, comprador, cuando(3, 10, 0));
    KRMOperacionEncMO* abril = documento(2, comprador, cuando(3, 10, 0).addMonths(1));
    app.endEvent();
    seccion()->view()->show();
    seccion()->mostrarListarFactura();
    // The change comes after mostrarListarFactura, because that call spreads the pickers over all
    // the documents and would undo the narrowing.
    seccion()->fechaHasta->setDate(QDate(2026, 3, 31));
    ASSERT_EQ(listadas(), QList<Object*>{marzo});

    // A double click on a row opens it, the list keeping its range.
    QTableView* lista = seccion()->ventasTableView;
    // A user's double click begins with a single one, so both are sent: the first selects the row,
    // the second opens it.
    const QRect celda = lista->visualRect(lista->model()->index(0, 0));
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, celda.center());
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, celda.center());
    EXPECT_EQ(pestana(), QStringLiteral("Factura"));
    EXPECT_EQ(seccion()->matrizOpEnc->selectedObjects(), kit::data::ObjectList{marzo});
    EXPECT_EQ(seccion()->tituloToolbarLb->text(), QStringLiteral("Invoice"));
    EXPECT_EQ(control<QLineEdit>("numeroTF")->text(), QStringLiteral("1"));

    // Another section opens a document outside the range; an empty array shows the list.
    seccion()->mostrarListarFactura();
    seccion()->fechaHasta->setDate(QDate(2026, 3, 31));
    // The April document is outside the range just set, and the section must select it all the
    // same.
    seccion()->mostarFacturaDetermianda({abril});
    EXPECT_EQ(pestana(), QStringLiteral("Factura"));
    EXPECT_EQ(seccion()->matrizOpEnc->selectedObjects(), kit::data::ObjectList{abril});
    seccion()->mostarFacturaDetermianda({});
    EXPECT_EQ(pestana(), QStringLiteral("Listado"));

    // A selected document without a buyer keeps the invoice tab and the pickers as they were.
    seccion()->fechaHasta->setDate(QDate(2026, 3, 31));
    // Without a buyer the document counts as unfinished, so the request for the list below must
    // neither change the tab nor move the second picker from 31 March.
    abril->setToOne("destino_rel", nullptr);
    seccion()->mostarFacturaDetermianda({abril});
    seccion()->mostrarListarFactura();
    EXPECT_EQ(pestana(), QStringLiteral("Factura"));
    EXPECT_EQ(seccion()->fechaHasta->date(), QDate(2026, 3, 31));

    // The data source, and a tab the toolbar does not know.
    QTableView otra;
    // A table that is not the section's own gets no rows and a fixed text instead of a record.
    EXPECT_EQ(seccion()->numberOfRowsInTableView(&otra), 0);
    EXPECT_EQ(seccion()->tableView(&otra, 0, 0), QVariant(QStringLiteral("No deberia pasar")));
    // A page with an unknown identifier makes the toolbar fall back to the section's general
    // title.
    QWidget rara;
    rara.setProperty("identifier", QStringLiteral("Otra"));
    seccion()->tabView(seccion()->panel, &rara);
    EXPECT_EQ(seccion()->tituloToolbarLb->text(), QStringLiteral("Sales"));
}

TEST_F(VentasTest, ALineNeedsASelectedDocumentAndOneUserActionAddsOne) {
    // An empty array shows the list and leaves nothing selected, the state in which the two calls
    // below must do nothing.
    seccion()->mostarFacturaDetermianda({});
    ASSERT_TRUE(seccion()->matrizOpEnc->selectedObjects().isEmpty());
    const int antes = cuantos("Operacion_det");
    seccion()->agregarOpDet();
    seccion()->abrirObraSelector(seccion()->selectorObraBtn);
    EXPECT_EQ(cuantos("Operacion_det"), antes);
    EXPECT_FALSE(seccion()->obraSelectorPopover->isShown());

    // With a document, one line with quantity 1 and the selector open at the button.
    KRMOperacionEncMO* doc = documento(1, comprador);
    app.endEvent();
    seccion()->view()->show();
    elegir(doc);
    // The document has no line yet, so opening the selector also adds the line that the chosen
    // artwork will fill.
    seccion()->abrirObraSelector(seccion()->selectorObraBtn);
    ASSERT_EQ(doc->toMany("operacion_det_rel").size(), 1);
    Object* nueva = doc->toMany("operacion_det_rel").first();
    EXPECT_EQ(dec(nueva, "cantidad"), QStringLiteral("1"));
    EXPECT_TRUE(seccion()->obraSelectorPopover->isShown());
    // Called directly, as the selector's delegate. It closes the popover, puts the artwork and its
    // price on the new line and recalculates: 1200 × 1.
    seccion()->obraHaSidoElegidaEnSelector(dynamic_cast<KRMObraMO*>(obraA));
    EXPECT_FALSE(seccion()->obraSelectorPopover->isShown());
    EXPECT_EQ(nueva->toOne("obra_rel"), obraA);
    EXPECT_EQ(dec(nueva, "precio"), QStringLiteral("1200"));
    EXPECT_EQ(dec(doc, "neto"), QStringLiteral("1200"));
}

TEST_F(VentasTest, TheLineArtworkSetsTheDealerDiscountAndTheTotalsFollow) {
    // The line and the artwork are the same in both cases; the buyer alone decides whether the
    // artwork's 300 becomes the document's discount.
    for (const auto& [caso, destino, descuento] :
         {std::tuple{"a gallery", galeria, "300"}, std::tuple{"another buyer", comprador, "0"}}) {
        SCOPED_TRACE(caso);
        KRMOperacionEncMO* doc = documento(1, destino);
        // The line starts at price 0, so the 1200 expected below can only come from the artwork.
        Object* l = linea(doc, 0, 1);
        l->setToOne("obra_rel", obraA);
        Object* tasa = impuesto(doc, "0", "0.1");
        elegir(doc);
        // The artwork is set on the record and the line selected by hand, since elegirObra works
        // on the selected line and reads the relation from it.
        seccion()->matrizOpDet->setSelectedObjects({l});
        seccion()->elegirObra();
        EXPECT_EQ(dec(l, "precio"), QStringLiteral("1200"));
        EXPECT_EQ(dec(doc, "descuento"), QLatin1String(descuento));
        // Recomputed on the discount just written.
        const Decimal sub = Decimal(1200) - Decimal::fromString(QLatin1String(descuento));
        // For the gallery (1200 − 300) × 0.1 = 90, for the other buyer 1200 × 0.1 = 120. A tax
        // computed before the discount was written would give 120 in both cases.
        EXPECT_EQ(Decimal::fromString(dec(tasa, "importe")), (sub * Decimal::fromString("0.1")).rounded(2));
        app.endEvent();
    }
}

TEST_F(VentasTest, TheBuyerDiscountAndTheTaxTypeAreCopied) {
    KRMOperacionEncMO* doc = documento(1, comprador);
    linea(doc, 100, 4);
    // With the switch on, the buyer's rate becomes an amount at once: 5 % of 100 × 4 is 20.
    doc->setValue("descuentoAutomatico", true);
    Object* tasa = impuesto(doc, "0", "0");
    Object* tipo = nuevo("Tipo_impuesto", {{"nombre", "VAT"},
                                           {"tasa", QVariant::fromValue(Decimal::fromString("0.21"))},
                                           {"importe_fijo", QVariant::fromValue(Decimal::fromString("1"))}});
    tasa->setToOne("tipo_impuesto_rel", tipo);
    elegir(doc);
    seccion()->elegirComprador();
    EXPECT_EQ(dec(doc, "descuentoPorcentaje"), QStringLiteral("0.05"));
    EXPECT_EQ(dec(doc, "descuento"), QStringLiteral("20"));
    // elegirImpuesto works on the selected tax line, taking the rate and the fixed amount from its
    // type.
    seccion()->matrizImpuestos->setSelectedObjects({tasa});
    seccion()->elegirImpuesto();
    EXPECT_EQ(dec(tasa, "tasa"), QStringLiteral("0.21"));
    EXPECT_EQ(dec(tasa, "importe"), QStringLiteral("80.8")); // 1 + 0.21 × 380
}

TEST_F(VentasTest, PayingPaysTheBalance) {
    // The last value is the number of payments expected. A balance of 300 is paid with 300, a
    // credit of 20 with a payment of −20, and a balance of zero creates no payment at all.
    for (const auto& [caso, precio, pagos] :
         {std::tuple{"a balance due", 300.0, 1}, std::tuple{"a credit", -20.0, 1},
          std::tuple{"nothing due", 0.0, 0}}) {
        SCOPED_TRACE(caso);
        KRMOperacionEncMO* doc = documento(1, comprador);
        linea(doc, precio, 1);
        elegir(doc);
        seccion()->recalcular();
        seccion()->pagar();
        const kit::data::ObjectList hechos = doc->toMany("pagos_rel");
        ASSERT_EQ(hechos.size(), pagos);
        // When nothing is due there is no first payment to look at.
        if (pagos) {
            EXPECT_EQ(dec(hechos.first(), "importe"), Decimal::fromDouble(precio).toString());
        }
        EXPECT_EQ(dec(doc, "total_pagos"), Decimal::fromDouble(precio).toString());
        EXPECT_TRUE(doc->saldo().isZero());
        app.endEvent();
    }
}

// Each action's totals are recorded before and after it. Undoing must lead back through the first
// series and redoing forward through the second, stored tax amounts included.
TEST_F(VentasTest, EveryActionUndoesAndRedoesToTheSameTotals) {
    nuevo("Tipo_impuesto",
          {{"nombre", "VAT"}, {"tasa", QVariant::fromValue(Decimal::fromString("0.21"))}, {"default", true}});
    app.endEvent();
    seccion()->view()->show();
    seccion()->mostrarFactura();
    // Set by the first action and used by the later ones, which is why the actions capture it by
    // reference and must run in this order.
    KRMOperacionEncMO* doc = nullptr;
    const std::pair<const char*, std::function<void()>> acciones[] = {
        {"New Invoice",
         [&] {
             seccion()->agregarFactura();
             doc = dynamic_cast<KRMOperacionEncMO*>(seccion()->matrizOpEnc->selectedObjects().value(0));
         }},
        {"choose the buyer",
         [&] {
             // The relation is written first, as the buyer's combo box would do, and then the
             // section reacts to it.
             doc->setToOne("destino_rel", comprador);
             seccion()->elegirComprador();
         }},
        {"automatic discount",
         [&] {
             doc->setValue("descuentoAutomatico", true);
             seccion()->recalcular();
         }},
        {"add a line and pick an artwork",
         [&] {
             seccion()->agregarOpDet();
             seccion()->obraHaSidoElegidaEnSelector(dynamic_cast<KRMObraMO*>(obraA));
         }},
        {"another line",
         [&] {
             seccion()->agregarOpDet();
             seccion()->obraHaSidoElegidaEnSelector(dynamic_cast<KRMObraMO*>(obraB));
         }},
        {"freight",
         [&] {
             doc->setValue("flete_costo", 45.5);
             seccion()->recalcular();
         }},
        {"pay", [&] { seccion()->pagar(); }},
    };
    std::vector<QStringList> antes, despues;
    for (const auto& [nombre, accion] : acciones) {
        // There is no document before the first action, so that entry stays empty and is not
        // compared later.
        antes.push_back(doc ? totales(doc) : QStringList());
        accion();
        // Ending the event after each action keeps the actions apart, so that one undo below takes
        // back exactly one of them.
        app.endEvent();
        despues.push_back(totales(doc));
    }
    // The tax is 0.21 × 1945.5 = 408.555, rounded to 408.56, and 1945.5 + 408.56 = 2354.06. The
    // seeded default tax adds nothing.
    EXPECT_EQ(despues.back()[3], QStringLiteral("total_pagos=2354.06")); // (2000 × 0.95 + 45.5) × 1.21
    EXPECT_TRUE(doc->saldo().isZero());
    // Stops before index 0, because undoing that action removes the document and leaves no totals
    // to compare.
    for (int i = int(std::size(acciones)) - 1; i > 0; --i) {
        SCOPED_TRACE(acciones[i].first);
        deshacer()->undo();
        EXPECT_EQ(totales(doc), antes[size_t(i)]);
    }
    // The new document goes with its default tax lines, and comes back with them.
    EXPECT_EQ(deshacer()->undoActionName(), QStringLiteral("New Invoice"));
    deshacer()->undo();
    EXPECT_EQ(cuantos("Operacion_enc"), 0);
    EXPECT_EQ(cuantos("Impuestos"), 0);
    EXPECT_EQ(pestana(), QStringLiteral("Factura"));
    for (size_t i = 0; i < std::size(acciones); ++i) {
        SCOPED_TRACE(acciones[i].first);
        // The same pointer is read after the redo: the document that comes back is the same
        // object, not a copy.
        deshacer()->redo();
        EXPECT_EQ(totales(doc), despues[i]);
    }
    EXPECT_EQ(seccion()->matrizOpEnc->selectedObjects(), kit::data::ObjectList{doc});
}

TEST_F(VentasTest, ADeletedDocumentTakesItsPartsAndOneUndoBringsThemBack) {
    KRMOperacionEncMO* doc = documento(1, comprador);
    linea(doc, 100, 2);
    linea(doc, 50, 1);
    impuesto(doc, "0", "0.1");
    nuevo("Pagos", {{"importe", 20.0}})->setToOne("operacion_enc_rel", doc);
    app.endEvent();
    seccion()->view()->show();
    elegir(doc);
    seccion()->recalcular();
    app.endEvent();
    const QStringList guardados = totales(doc);
    // Counted with the document in place, so the differences below are its own parts: two lines,
    // one tax and one payment.
    const int lineas = cuantos("Operacion_det"), impuestos = cuantos("Impuestos"), pagos = cuantos("Pagos");

    seccion()->borrarFactura();
    app.endEvent();
    EXPECT_EQ(deshacer()->undoActionName(), QStringLiteral("Delete Invoice"));
    EXPECT_EQ(cuantos("Operacion_enc"), 0);
    EXPECT_EQ(cuantos("Operacion_det"), lineas - 2);
    EXPECT_EQ(cuantos("Impuestos"), impuestos - 1);
    EXPECT_EQ(cuantos("Pagos"), pagos - 1);
    EXPECT_EQ(pestana(), QStringLiteral("Listado"));

    // The document, its parts and its totals must return together, and the section must show it on
    // the invoice tab again.
    deshacer()->undo();
    EXPECT_EQ(cuantos("Operacion_det"), lineas);
    EXPECT_EQ(cuantos("Impuestos"), impuestos);
    EXPECT_EQ(cuantos("Pagos"), pagos);
    EXPECT_EQ(doc->toMany("operacion_det_rel").size(), 2);
    EXPECT_EQ(totales(doc), guardados);
    EXPECT_EQ(pestana(), QStringLiteral("Factura"));
    EXPECT_EQ(seccion()->matrizOpEnc->selectedObjects(), kit::data::ObjectList{doc});

    // Redo deletes again; the next undo shows the document again.
    deshacer()->redo();
    EXPECT_EQ(cuantos("Operacion_enc"), 0);
    deshacer()->undo();
    EXPECT_EQ(seccion()->matrizOpEnc->selectedObjects(), kit::data::ObjectList{doc});

    // With nothing selected there is nothing to delete, and the last step keeps its name.
    seccion()->matrizOpEnc->setSelectionIndexes({});
    seccion()->borrarFactura();
    app.endEvent();
    EXPECT_EQ(cuantos("Operacion_enc"), 1);
    EXPECT_EQ(deshacer()->undoActionName(), QString());
    // Recording a new step would normally clear what can be redone, so a name still waiting here
    // shows that the empty deletion recorded nothing.
    EXPECT_EQ(deshacer()->redoActionName(), QStringLiteral("Delete Invoice"));
}

// -- A whole sale as the user makes it, through the console's widgets

void guardarImagen(QWidget* ventana, const char* nombre) {
    // Saves a picture only when the environment variable names a folder, which is created if
    // needed. The test results do not depend on it.
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (carpeta.isEmpty()) return;
    QDir().mkpath(carpeta);
    ventana->grab().save(carpeta + QLatin1Char('/') + QLatin1String(nombre));
}

// Unlike a call into the section, this goes through the widget, so a missing or disabled button
// fails. It does not end the application's event; the tests do that themselves where they need it.
void clic(QWidget* raiz, const char* nombre) {
    auto* boton = raiz->findChild<QPushButton*>(QLatin1String(nombre));
    ASSERT_NE(boton, nullptr) << nombre;
    ASSERT_TRUE(boton->isEnabled()) << nombre;
    QTest::mouseClick(boton, Qt::LeftButton);
}

// Chooses the item with that text as the user does: with the keyboard, item by item.
void elegirEn(QComboBox* combo, const QString& texto) {
    // findText gives −1 for an unknown text. The check has to stop here, since the second loop
    // would then press Up for ever at index 0.
    const int buscado = combo->findText(texto);
    ASSERT_GE(buscado, 0) << texto.toStdString();
    // Key presses make the combo box report a choice by the user; setting the index from code
    // would not emit its activated signal.
    combo->setFocus();
    while (combo->currentIndex() < buscado)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > buscado)
        QTest::keyClick(combo, Qt::Key_Up);
}

// Selecting the old text makes the typing replace it, and Tab takes the focus away, which finishes
// the edit.
void escribirEn(QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Tab);
}

// Picks the artwork of that name in the open selector.
void elegirObraEnSelector(kit::ui::Popover& popover, const QString& nombre) {
    // The popover may appear on a later turn of the event loop, so it is waited for before its
    // table is looked up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isShown(); }));
    auto* obras = popover.findChild<QTableView*>(QStringLiteral("obrasTV"));
    ASSERT_NE(obras, nullptr);
    for (int fila = 0; fila < obras->model()->rowCount(); ++fila) {
        if (obras->model()->index(fila, 0).data().toString() != nombre) continue;
        // A single click on the row is the choice; there is no button to confirm it.
        QTest::mouseClick(obras->viewport(), Qt::LeftButton, {},
                          obras->visualRect(obras->model()->index(fila, 0)).center());
        return;
    }
    FAIL() << "no artwork " << nombre.toStdString();
}

// Both the selector button and "+" open the selector beside themselves, on the screen, with every
// column of the artworks whole; a second click on "+" finds "+", not the selector.
TEST_F(VentasTest, TheSelectorOpensBesideTheButtonThatAskedWithEveryColumnWhole) {
    testing_support::Answers respuestas;
    // A long artist's name makes the third column of the artworks wide, so a popover with a fixed
    // narrow width would cut it.
    Object* autora =
        nuevo("Contactos",
              {{"nombre", "Maximiliana Eugenia"}, {"apellido", "de la Peña Villalobos"}, {"artista", true}});
    obraA->setToOne(QStringLiteral("autor_rel"), autora);
    documento(41, galeria);
    app.endEvent();
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    QWidget* ventana = consola->window();
    ventana->show();
    consola->mostrarVentas();
    KRMVentasVCtr* seccionVentas = consola->ventasVCtr();
    QWidget* raiz = seccionVentas->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
    clic(raiz, "agregarFacturaListaBtn");
    app.endEvent();

    kit::ui::Popover& popover = *seccionVentas->obraSelectorPopover;
    // The order matters little to the popover but covers both ways in: the selector button on a
    // document without lines, then "+" when there is one.
    for (const char* nombre : {"selectorObraBtn", "agregarOpDetBtn"}) {
        SCOPED_TRACE(nombre);
        auto* boton = raiz->findChild<QPushButton*>(QLatin1String(nombre));
        clic(raiz, nombre);
        app.endEvent();
        ASSERT_TRUE(popover.isShown());
        const QRect pantalla = ventana->screen()->availableGeometry();
        // The popover's geometry is in screen coordinates, so the button's rectangle is mapped to
        // the screen before the two are compared.
        const QRect enPantalla(boton->mapToGlobal(QPoint(0, 0)), boton->size());
        EXPECT_TRUE(pantalla.contains(popover.geometry()));
        EXPECT_FALSE(popover.geometry().intersects(enPantalla));
        auto* obras = popover.findChild<QTableView*>(QStringLiteral("obrasTV"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return obras->isVisible(); }));
        // A scroll bar whose maximum is 0 has nothing to scroll to, so the columns fit the table's
        // width.
        EXPECT_EQ(obras->horizontalScrollBar()->maximum(), 0) << "no column is cut";
        const QString artista = autora->value(QStringLiteral("nombreCompleto")).toString();
        EXPECT_GE(obras->columnWidth(2), obras->fontMetrics().horizontalAdvance(artista));
        guardarImagen(&popover, nombre == QLatin1String("selectorObraBtn") ? "ventas-selector-boton.png"
                                                                           : "ventas-selector-mas.png");
        // Closed before the next round, so that the click reaches the other button.
        popover.performClose();
    }
}

TEST_F(VentasTest, AWholeSaleThroughTheWindow) {
    testing_support::Answers respuestas; // nothing is asked: an alert fails the test
    // Number 41 makes the new sale number 42, which is looked for in the stored file at the end.
    documento(41, galeria, QDateTime::currentDateTime().addDays(-3))->setValue("neto", 500.0);
    app.endEvent();
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    QWidget* ventana = consola->window();
    ventana->resize(1280, 800);
    ventana->show();
    consola->mostrarVentas();
    KRMVentasVCtr* seccionVentas = consola->ventasVCtr();
    QWidget* raiz = seccionVentas->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
    EXPECT_EQ(seccionVentas->panel->currentWidget()->property("identifier").toString(),
              QStringLiteral("Listado"));

    clic(raiz, "agregarFacturaListaBtn");
    app.endEvent();
    elegirEn(raiz->findChild<QComboBox*>(QStringLiteral("compradorCB")), QStringLiteral("Compradora, Ana"));
    app.endEvent();
    escribirEn(raiz->findChild<QLineEdit*>(QStringLiteral("fleteCostoTF")), QStringLiteral("40"));
    app.endEvent();

    // Two artworks from the selector: the first through the selector button, the second a new line.
    clic(raiz, "selectorObraBtn");
    elegirObraEnSelector(*seccionVentas->obraSelectorPopover, QStringLiteral("Alba"));
    app.endEvent();
    clic(raiz, "agregarOpDetBtn");
    elegirObraEnSelector(*seccionVentas->obraSelectorPopover, QStringLiteral("Brisa"));
    app.endEvent();
    EXPECT_FALSE(seccionVentas->obraSelectorPopover->isShown());
    QTableView* lineas = raiz->findChild<QTableView*>(QStringLiteral("opDetTableView"));
    EXPECT_EQ(lineas->model()->rowCount(), 2);

    // 2000 + 40, less 5 % of 2000 was not asked for: the switch is off. Taxes: the seeded one, 0.
    QLabel* saldo = raiz->findChild<QLabel*>(QStringLiteral("saldoLb"));
    QLabel* total = raiz->findChild<QLabel*>(QStringLiteral("totalLb"));
    // Nothing has been paid yet, so the balance equals the total.
    EXPECT_EQ(total->text(), saldo->text());
    // Both spellings are accepted, because the thousands separator depends on the locale.
    EXPECT_TRUE(total->text().contains(QStringLiteral("2,040")) ||
                total->text().contains(QStringLiteral("2040")))
        << total->text().toStdString();
    guardarImagen(ventana, "ventas-factura-antes-de-pagar.png");
    clic(raiz, "pagarBtn");
    app.endEvent();
    EXPECT_TRUE(saldo->text().contains(QStringLiteral("0.00"))) << saldo->text().toStdString();
    EXPECT_EQ(raiz->findChild<QTableView*>(QStringLiteral("pagosTableView"))->model()->rowCount(), 1);
    // The note goes to the payment that paying has just added; the query below finds it in that
    // payment's row.
    escribirEn(raiz->findChild<QLineEdit*>(QStringLiteral("notasPagoTF")), QStringLiteral("Bank transfer"));
    app.endEvent();
    guardarImagen(ventana, "ventas-factura.png");

    clic(raiz, "listarFacturasBtn");
    EXPECT_EQ(seccionVentas->panel->currentWidget()->property("identifier").toString(),
              QStringLiteral("Listado"));
    EXPECT_EQ(seccionVentas->ventasTableView->model()->rowCount(), 2);
    guardarImagen(ventana, "ventas-listado.png");

    // What the store holds once saved.
    app.delegado().saveAction();
    sqlite3* db = nullptr;
    const QString ruta = app.delegado().applicationSupportFolder() + QStringLiteral("/Quirelo.krmrdb");
    // Opened read-only over a second connection, so the check sees what was written to disk and
    // cannot change it.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* consulta = nullptr;
    // Sorting by number downwards and taking one row picks the new sale, 42, ahead of 41. The
    // inner queries count its lines and payments and follow its buyer by key.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT e.numero_comprobante, e.neto, e.flete_costo, e.total_pagos, "
                                 "(SELECT count(*) FROM Operacion_det d WHERE d.operacion_enc_rel = e.pk), "
                                 "(SELECT count(*) FROM Pagos p WHERE p.operacion_enc_rel = e.pk), "
                                 "(SELECT nombre FROM Contactos c WHERE c.pk = e.destino_rel), "
                                 "(SELECT notas FROM Pagos p WHERE p.operacion_enc_rel = e.pk) "
                                 "FROM Operacion_enc e ORDER BY e.numero_comprobante DESC LIMIT 1",
                                 -1, &consulta, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(consulta), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(consulta, 0), 42);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(consulta, 1), 2000);
    EXPECT_DOUBLE_EQ(sqlite3_column_double(consulta, 2), 40);
    // Artworks of 2000 plus freight of 40, paid in full.
    EXPECT_DOUBLE_EQ(sqlite3_column_double(consulta, 3), 2040);
    EXPECT_EQ(sqlite3_column_int(consulta, 4), 2);
    EXPECT_EQ(sqlite3_column_int(consulta, 5), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(consulta, 6)), "Ana");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(consulta, 7)), "Bank transfer");
    // Text read from a column lives until the statement is finalized, so the comparisons come
    // first. The statement in turn goes before the connection, which sqlite3_close refuses to
    // close while one is open.
    sqlite3_finalize(consulta);
    sqlite3_close(db);
}

// -- Printing and the chart

QString rutaPdf(const char* nombre) {
    // The file goes into the temporary folder of the current test home, away from the user's own
    // folders.
    return testing_support::currentHome().tempFolder() + QLatin1Char('/') + QLatin1String(nombre) + ".pdf";
}

// The lines of the printed pages that begin with `inicio`.
QStringList lineasQueEmpiezan(const QStringList& paginas, const QString& inicio) {
    // Lines are trimmed before the comparison, so indentation in the extracted text does not hide
    // a match.
    QStringList lineas;
    for (const QString& pagina : paginas)
        for (const QString& linea : pagina.split(QLatin1Char('\n')))
            if (linea.trimmed().startsWith(inicio)) lineas << linea.trimmed();
    return lineas;
}

// Printing depends on two settings shared by the whole process, the default locale and the paper.
// Both are fixed for the test and put back afterwards, so that other tests do not inherit them.
class VentasImpresion : public VentasTest {
protected:
    // The report's dates and amounts as the golden texts of the reports have them.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The copy is taken before the first change; TearDown assigns it back as a whole.
        papel = kit::text::PrintInfo::shared();
        kit::text::PrintInfo::shared().setPaper(QPageSize(QPageSize::A4));
        kit::text::PrintInfo::shared().setOrientation(QPageLayout::Portrait);
        VentasTest::SetUp();
    }
    void TearDown() override {
        VentasTest::TearDown();
        kit::text::PrintInfo::shared() = papel;
        QLocale::setDefault(QLocale::system());
    }

    kit::text::PrintInfo papel;

    // Prints through the toolbar's Print item, the print panel answered with a PDF file.
    QStringList imprimirDesdeLaBarra(const char* nombre) {
        testing_support::Answers respuestas;
        ruta = rutaPdf(nombre);
        // The answer is queued before the action is triggered, because the print panel opens while
        // trigger is still running.
        respuestas.printTo(ruta);
        QAction* imprimir = seccion()->barraTool->findChild<QAction*>(QStringLiteral("imprimirTI"));
        EXPECT_NE(imprimir, nullptr);
        if (!imprimir) return {};
        EXPECT_TRUE(seccion()->barraTool->actions().contains(imprimir));
        imprimir->trigger();
        // Exactly one panel may have been shown: none would mean that nothing was printed.
        EXPECT_EQ(respuestas.shown(testing_support::Answers::Step::Kind::PrintDialog).size(), 1u);
        return pdf_text::pages(ruta);
    }

    // Kept after printing, so that a test can also ask the file for its page size.
    QString ruta;
};

TEST_F(VentasImpresion, OnTheInvoiceTabTheSelectedDocumentPrintsWithItsTotals) {
    KRMOperacionEncMO* impresa = documento(7, comprador, cuando(5, 10, 0));
    // Two pieces at 250 give the 500.00 looked for in the printed text.
    linea(impresa, 250, 2)->setToOne("obra_rel", obraA);
    KRMOperacionEncMO* otra = documento(8, comprador, cuando(6, 10, 0));
    linea(otra, 800, 1)->setToOne("obra_rel", obraB);
    app.endEvent();
    elegir(impresa);
    seccion()->recalcular();
    app.endEvent();
    ASSERT_EQ(pestana(), QStringLiteral("Factura"));

    testing::internal::CaptureStdout(); // the store has no footer text
    const QStringList paginas = imprimirDesdeLaBarra("factura");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(paginas.size(), 1);
    // A4 upright, in points.
    EXPECT_EQ(pdf_text::pageSize(ruta), QSizeF(595, 842));
    const QString texto = paginas.first();
    for (const char* visto : {"INVOICE:", "Ana Compradora", "Alba", "Subtotal", "Balance"})
        EXPECT_TRUE(texto.contains(QLatin1String(visto))) << visto;
    EXPECT_TRUE(texto.contains(QStringLiteral("500.00"))) << texto.toStdString();
    // "Brisa" belongs to the document that is not selected, and "Sales from:" is the title of the
    // list report.
    EXPECT_FALSE(texto.contains(QStringLiteral("Brisa")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Sales from:")));
}

TEST_F(VentasImpresion, OnTheListTabTheListedRangePrintsOnLandscapePages) {
    venta(1, cuando(3, 10, 0), 100);
    venta(2, cuando(7, 18, 30), 250);
    // 2 March plus one month is 2 April, outside the range that ends on 31 March.
    venta(3, cuando(2, 9, 0).addMonths(1), 400);
    app.endEvent();
    seccion()->mostrarListarFactura();
    ASSERT_EQ(pestana(), QStringLiteral("Listado"));
    // The user narrows the range; then the first picker moves without the list being filtered again.
    seccion()->fechaHasta->setDate(QDate(2026, 3, 31));
    ASSERT_EQ(listadas().size(), 2);
    {
        // With its signals blocked the picker changes its date without telling the section. The
        // block ends the guard, so later changes are heard again.
        const QSignalBlocker callado(seccion()->fechaDesde);
        seccion()->fechaDesde->setDate(QDate(2026, 3, 5));
    }
    ASSERT_EQ(listadas().size(), 2);

    const QStringList paginas = imprimirDesdeLaBarra("listado");
    ASSERT_EQ(paginas.size(), 1);
    // The shared settings say portrait, yet the list comes out with A4's sides exchanged.
    EXPECT_EQ(pdf_text::pageSize(ruta), QSizeF(842, 595));
    // The title carries the range the rows were listed by, not the moved picker.
    EXPECT_EQ(lineasQueEmpiezan(paginas, QStringLiteral("Sales from:")),
              QStringList{QStringLiteral("Sales from: Mar 3, 2026 to Mar 31, 2026")});
    // This row is printed although the first picker now stands on 5 March, since the rows are
    // those already listed.
    EXPECT_EQ(lineasQueEmpiezan(paginas, QStringLiteral("Mar 3, 2026")).size(), 1);
    EXPECT_EQ(lineasQueEmpiezan(paginas, QStringLiteral("Mar 7, 2026")).size(), 1);
    EXPECT_TRUE(lineasQueEmpiezan(paginas, QStringLiteral("Apr 2, 2026")).isEmpty());
    const QStringList total = lineasQueEmpiezan(paginas, QStringLiteral("Total "));
    ASSERT_EQ(total.size(), 1);
    // 100 + 250 = 350; the April sale of 400 is not in it.
    EXPECT_TRUE(total.first().contains(QStringLiteral("350.00"))) << total.first().toStdString();
    EXPECT_FALSE(paginas.first().contains(QStringLiteral("INVOICE:")));
}

// The series as "date=value" for the buckets that hold something, and the number of buckets.
QStringList llenos(const KRMGraficoDeVentas& grafico) {
    // The number of buckets comes first, so a comparison also notices a range of the wrong length
    // whose extra buckets are empty.
    QStringList serie{QString::number(grafico.valores().size())};
    for (const KRMGraficoDeVentas::Valor& v : grafico.valores())
        if (v.valor != 0)
            serie << v.fecha.toString(Qt::ISODate) + QLatin1Char('=') + QString::number(v.valor);
    return serie;
}

TEST_F(VentasTest, TheChartOnTheListTabFollowsTheListsRange) {
    venta(1, cuando(3, 10, 0), 500);
    venta(2, cuando(7, 9, 0), 200);
    venta(3, cuando(7, 17, 0), 100);
    venta(4, cuando(2, 12, 0).addMonths(1), 300);
    app.endEvent();
    auto* grafico = control<KRMGraficoDeVentas>("graficoVentas");
    ASSERT_NE(grafico, nullptr);
    EXPECT_TRUE(control<QWidget>("listadoTab")->isAncestorOf(grafico));
    EXPECT_EQ(seccion()->graficoVentas, grafico);

    seccion()->mostrarListarFactura();
    // From 3 March to 2 April there are 29 + 2 = 31 days, one bucket each. The two sales of 7
    // March share a bucket: 200 + 100 = 300.
    EXPECT_EQ(llenos(*grafico), (QStringList{"31", "2026-03-03=500", "2026-03-07=300", "2026-04-02=300"}));
    EXPECT_EQ(grafico->ventaMaxima(), 500);

    // The user narrows the range: the April document leaves the list and the chart.
    seccion()->fechaHasta->setDate(QDate(2026, 3, 31));
    // From 3 to 31 March, both included, there are 29 days.
    EXPECT_EQ(llenos(*grafico), (QStringList{"29", "2026-03-03=500", "2026-03-07=300"}));

    // A year: one point a month.
    seccion()->fechaDesde->setDate(QDate(2026, 1, 1));
    seccion()->fechaHasta->setDate(QDate(2026, 12, 31));
    // Monthly buckets carry the first day of their month. March adds up to 500 + 200 + 100 = 800.
    EXPECT_EQ(llenos(*grafico), (QStringList{"12", "2026-03-01=800", "2026-04-01=300"}));

    // Documents added elsewhere count once the list is filtered again.
    seccion()->fechaDesde->setDate(QDate(2026, 3, 1));
    seccion()->fechaHasta->setDate(QDate(2026, 4, 30));
    // The date moves two days per step, from 2 March for dia 1 to 25 April for dia 28, so the
    // sales stay inside the range and fall on different days.
    for (int dia = 1; dia <= 28; ++dia)
        venta(10 + dia, cuando(dia, 12, 0).addDays(dia), 100.0 + 60.0 * ((dia * 7) % 11));
    app.endEvent();
    QWidget* vista = seccion()->view();
    vista->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vista));
    // Storing the sales does not filter the list again; the button does, and the chart follows.
    clic(vista, "filtrarVentasBtn");
    // March and April have 31 + 30 = 61 days, still few enough for daily buckets. Index 1 is 2
    // March, where the first added sale has 100 + 60 × (7 % 11) = 520.
    ASSERT_EQ(grafico->valores().size(), 61);
    EXPECT_EQ(grafico->valores().at(1).valor, 100 + 60 * 7); // the first one added, on 2 March
    EXPECT_EQ(grafico->valores().at(2).valor, 500);
    guardarImagen(vista, "ventas-listado-grafico.png");
}

} // namespace

/*
 * Checks the amounts and numbering of KRMFactura against tables of documents with known results.
 * Each invoice case is built from records in the fixture's store, recalculated, checked,
 * recalculated again to show that nothing more changes, and finally paid until its balance is
 * zero. Expected amounts are written as decimal text, so a difference of one cent fails. The
 * default locale decides the minor unit, so each case that rounds sets it before making its
 * records.
 */
#include "Registros.h"

#include "store/KRMFactura.h"
#include "store/KRMOperacionEncMO.h"

#include "kit/data/Context.h"
#include "kit/data/Decimal.h"
#include "kit/data/Numbers.h"
#include "kit/undo/UndoManager.h"

#include <QLocale>

#include <optional>
#include <vector>

using kit::data::Decimal;
using kit::data::Object;
using records_tests::Registros;

namespace {

// A stored amount as the decimal it stands for ("absent" when there is none).
QString dec(const QVariant& valor) {
    // An unset value must not pass for a stored zero: a document without a discount reads
    // "absent", one with an automatic discount of 0 % reads "0".
    if (!kit::isNumber(valor)) return QStringLiteral("absent");
    if (kit::isDecimal(valor)) return valor.value<Decimal>().toString();
    // Doubles go through Decimal too, so an amount compares by its digits whichever type stores
    // it.
    return Decimal::fromDouble(kit::doubleValue(valor)).toString();
}

// Text keeps an amount such as 4.005 exact, where a double can only come close to it.
Decimal exacto(const char* texto) {
    return Decimal::fromString(QString::fromLatin1(texto));
}

// The default locale for one case, and back again.
struct ConLocale {
    explicit ConLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ConLocale() { QLocale::setDefault(antes); }
    // A default-constructed QLocale is the current default, and members are built before the
    // constructor body runs, so this holds the locale that was in force before setDefault().
    QLocale antes;
};

const QLocale kDolares(QLocale::English, QLocale::UnitedStates);
const QLocale kYenes(QLocale::Japanese, QLocale::Japan);

struct Linea {
    double precio, cantidad, descuento;
};

struct CasoDeFactura {
    const char* caso;
    QLocale locale;
    std::vector<Linea> lineas;
    double flete, otros;
    bool automatico;
    // A fraction, so 0.1 is 10 %. It sets the discount only while `automatico` is on.
    double porcentaje;
    // Set on the document before recalculating; when empty, the attribute is left untouched.
    std::optional<double> descuentoEscrito;
    const char* fijo; // one tax line, or none
    // Read only when `fijo` is set. The rate applies to net plus freight and other charges, less
    // the discount.
    const char* tasa;
    std::vector<double> pagos; // typed before the balance is paid
    // What recalculating stores, and the balance it leaves.
    const char* neto;
    const char* descuento;
    const char* impuesto;
    const char* total;
    // The total less `pagos`, which may be negative.
    const char* saldo;
};

// The yen case shows every rounding step: 99 × 1.5 = 148.5 becomes 149, so the net is 1234 + 149 =
// 1383; 5 % of it, 69.15, gives a discount of 69; 8 % of the remaining 1314, 105.12, gives a tax
// of 105. The total is 1314 + 105 = 1419, and 500 paid leaves 919. With freight 30, other charges
// 10 and net 60, the tax is 5 + 0.1 × 100 = 15. Halves round away from zero: 5.125 to 5.13 and
// -5.125 to -5.13.
const CasoDeFactura kFacturas[] = {
    {"nothing at all", kDolares, {}, 0, 0, true, 0, {}, "5", "0.1", {}, "0", "0", "5", "5", "5"},
    {"lines with quantities and discounts",
     kDolares,
     {{10, 3, 5}, {2.5, 2, 0}},
     0,
     0,
     false,
     0,
     {},
     "0",
     "0",
     {},
     "30",
     "absent",
     "0",
     "30",
     "30"},
    {"automatic discount of a fraction",
     kDolares,
     {{100, 2, 0}},
     0,
     0,
     true,
     0.1,
     {},
     "0",
     "0.1",
     {},
     "200",
     "20",
     "18",
     "198",
     "198"},
    {"a typed discount stays with the switch off",
     kDolares,
     {{100, 2, 0}},
     0,
     0,
     false,
     0.1,
     35.0,
     "0",
     "0.1",
     {},
     "200",
     "35",
     "16.5",
     "181.5",
     "181.5"},
    {"fixed amount and rate on freight and other charges",
     kDolares,
     {{60, 1, 0}},
     30,
     10,
     false,
     0,
     {},
     "5",
     "0.1",
     {40},
     "60",
     "absent",
     "15",
     "115",
     "75"},
    {"0.1 + 0.2 paid 0.3",
     kDolares,
     {{0.1, 1, 0}, {0.2, 1, 0}},
     0,
     0,
     false,
     0,
     {},
     nullptr,
     nullptr,
     {0.3},
     "0.3",
     "absent",
     "absent",
     "0.3",
     "0"},
    {"1,234.56 + 0.07 paid 1,234.63",
     kDolares,
     {{1234.56, 1, 0}, {0.07, 1, 0}},
     0,
     0,
     false,
     0,
     {},
     nullptr,
     nullptr,
     {1234.63},
     "1234.63",
     "absent",
     "absent",
     "1234.63",
     "0"},
    {"0.3 paid in three payments of 0.1",
     kDolares,
     {{0.3, 1, 0}},
     0,
     0,
     false,
     0,
     {},
     nullptr,
     nullptr,
     {0.1, 0.1, 0.1},
     "0.3",
     "absent",
     "absent",
     "0.3",
     "0"},
    {"a half cent rounds up",
     kDolares,
     {{10.25, 1, 0}},
     0,
     0,
     false,
     0,
     {},
     "0",
     "0.5",
     {},
     "10.25",
     "absent",
     "5.13",
     "15.38",
     "15.38"},
    {"a negative half cent rounds down",
     kDolares,
     {{10.25, 1, 20.5}},
     0,
     0,
     false,
     0,
     {},
     "0",
     "0.5",
     {},
     "-10.25",
     "absent",
     "-5.13",
     "-15.38",
     "-15.38"},
    {"1,234,567.89 at 21 %",
     kDolares,
     {{1234567.89, 1, 0}},
     0,
     0,
     false,
     0,
     {},
     "0",
     "0.21",
     {},
     "1234567.89",
     "absent",
     "259259.26",
     "1493827.15",
     "1493827.15"},
    {"yen have no minor unit",
     kYenes,
     {{1234, 1, 0}, {99, 1.5, 0}},
     0,
     0,
     true,
     0.05,
     {},
     "0",
     "0.08",
     {500},
     "1383",
     "69",
     "105",
     "1419",
     "919"},
};

using FacturaTest = Registros;

TEST_F(FacturaTest, TotalsAreStoredToTheMinorUnitAndPayingTheBalanceLeavesExactlyZero) {
    for (const CasoDeFactura& c : kFacturas) {
        SCOPED_TRACE(c.caso);
        const ConLocale locale(c.locale);
        // The concrete class is needed for totalExacto() and saldo(), which give decimals rather
        // than stored variants.
        auto* doc = dynamic_cast<KRMOperacionEncMO*>(nuevo("Operacion_enc"));
        ASSERT_NE(doc, nullptr);
        for (const Linea& l : c.lineas)
            linea(nullptr, l.precio, l.cantidad, l.descuento)->setToOne("operacion_enc_rel", doc);
        doc->setValue("flete_costo", c.flete);
        doc->setValue("otros_cargos", c.otros);
        doc->setValue("descuentoAutomatico", c.automatico);
        doc->setValue("descuentoPorcentaje", c.porcentaje);
        if (c.descuentoEscrito) doc->setValue("descuento", *c.descuentoEscrito);
        Object* impuesto = nullptr;
        // The tax line is optional, but `total_impuestos` is checked either way: without a line it
        // must be a stored 0, not absent.
        if (c.fijo) {
            impuesto = nuevo("Impuestos");
            impuesto->setValue("importeFijo", QVariant::fromValue(exacto(c.fijo)));
            impuesto->setValue("tasa", QVariant::fromValue(exacto(c.tasa)));
            impuesto->setToOne("operacion_enc_rel", doc);
        }
        for (double importe : c.pagos) {
            Object* pago = nuevo("Pagos");
            pago->setValue("importe", importe);
            pago->setToOne("operacion_enc_rel", doc);
        }

        // One call has to fill the net, the discount, the amount of the tax line and the tax
        // total, since nothing else here writes them.
        KRMFactura::recalcular(*doc);
        EXPECT_EQ(dec(doc->value("neto")), QLatin1String(c.neto));
        EXPECT_EQ(dec(doc->value("descuento")), QLatin1String(c.descuento));
        if (impuesto) {
            EXPECT_EQ(dec(impuesto->value("importe")), QLatin1String(c.impuesto));
        }
        EXPECT_EQ(dec(doc->value("total_impuestos")), QLatin1String(c.fijo ? c.impuesto : "0"));
        EXPECT_EQ(doc->totalExacto(), exacto(c.total));
        EXPECT_EQ(doc->saldo(), exacto(c.saldo));
        app.endEvent();
        // Once current, the document gets no change and no undo step.
        app.context().undoManager()->removeAllActions();
        // The undo stack was emptied just before, so canUndo() can only turn true through this
        // second call. Writing an equal value again as a change would fail here.
        KRMFactura::recalcular(*doc);
        app.endEvent();
        EXPECT_FALSE(app.context().undoManager()->canUndo());

        // Paying the balance adds one payment when something is owed and none when not; then the
        // balance is exactly zero, and paying again adds nothing.
        const qsizetype antes = doc->toMany("pagos_rel").size();
        // A negative balance counts as owed too: at -15.38 a payment of -15.38 is expected, which
        // brings the balance back to zero.
        Object* pagado = KRMFactura::pagar(*doc, app.context());
        EXPECT_EQ(pagado != nullptr, !exacto(c.saldo).isZero());
        if (pagado) {
            EXPECT_EQ(dec(pagado->value("importe")), exacto(c.saldo).toString());
            EXPECT_EQ(app.context().undoManager()->undoActionName(), QStringLiteral("Pay"));
        }
        // The new payment must be taken up by a recalculation without being added a second time,
        // hence the count that follows.
        KRMFactura::recalcular(*doc);
        EXPECT_EQ(doc->toMany("pagos_rel").size(), antes + (pagado ? 1 : 0));
        EXPECT_TRUE(doc->saldo().isZero()) << doc->saldo().toString().toStdString();
        EXPECT_EQ(KRMFactura::pagar(*doc, app.context()), nullptr);
        app.endEvent();
    }
}

// The amount is already rounded on the line, before any document adds it up: 19.99 × 0.333 =
// 6.65667 gives 6.66, and 0.125 gives 0.13, or -0.13 for a quantity of -1.
TEST_F(FacturaTest, ALineAmountIsRoundedToTheMinorUnit) {
    struct Caso {
        QLocale locale;
        double precio, cantidad, descuento;
        const char* importe;
    };
    const Caso casos[] = {
        {kDolares, 0.1, 3, 0, "0.3"},    {kDolares, 19.99, 0.333, 0, "6.66"},
        {kDolares, 0.125, 1, 0, "0.13"}, {kDolares, 0.125, -1, 0, "-0.13"},
        {kYenes, 99, 1.5, 0, "149"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.importe);
        const ConLocale locale(c.locale);
        Object* l = linea(nullptr, c.precio, c.cantidad, c.descuento);
        EXPECT_EQ(dec(l->value("importe")), QLatin1String(c.importe));
    }
}

// With no document there is nothing to apply the rate of 0.21 to, so only the fixed amount counts:
// 4.005 dollars become 4.01 and 4.5 yen become 5.
TEST_F(FacturaTest, ATaxLineWithoutDocumentGetsItsFixedAmountRounded) {
    for (const auto& [locale, fijo, importe] :
         {std::tuple{kDolares, "4.005", "4.01"}, std::tuple{kYenes, "4.5", "5"}}) {
        SCOPED_TRACE(importe);
        const ConLocale conLocale(locale);
        Object* suelto = nuevo("Impuestos");
        suelto->setValue("importeFijo", QVariant::fromValue(exacto(fijo)));
        suelto->setValue("tasa", 0.21);
        EXPECT_EQ(KRMFactura::importeImpuesto(*suelto), exacto(importe));
    }
}

// The next number is the highest plus one, so gaps are not filled: 1, 2, 7 gives 8. Documents
// without a number are passed over, and an empty list starts at 1.
TEST_F(FacturaTest, ANumberIsOneAboveEveryDocumentAndATakenOneIsReplaced) {
    struct Caso {
        std::vector<std::optional<qint64>> numeros;
        qint64 siguiente;
    };
    for (const Caso& c : {Caso{{}, 1}, Caso{{1, 2, 7}, 8}, Caso{{std::nullopt, 3}, 4}}) {
        SCOPED_TRACE(c.siguiente);
        kit::data::ObjectList documentos;
        for (const std::optional<qint64>& n : c.numeros) {
            documentos << nuevo("Operacion_enc");
            if (n) documentos.last()->setValue("numero_comprobante", *n);
        }
        EXPECT_EQ(KRMFactura::siguienteNumero(documentos), c.siguiente);
    }

    kit::data::ObjectList documentos;
    for (qint64 n : {3, 9}) {
        documentos << nuevo("Operacion_enc");
        documentos.last()->setValue("numero_comprobante", n);
    }
    auto* editado = dynamic_cast<KRMOperacionEncMO*>(nuevo("Operacion_enc"));
    // The edited document is in the list itself, as the last case needs: 25 must stay although
    // `editado` already carries it, so its own number does not count as taken.
    documentos << editado;
    // With 3 and 9 in use, typing either gives 10, one above the highest, and not the first free
    // number.
    for (const auto& [tecleado, queda] : {std::pair{9, 10}, std::pair{3, 10}, std::pair{25, 25}}) {
        SCOPED_TRACE(tecleado);
        editado->setValue("numero_comprobante", qint64(tecleado));
        KRMFactura::validarNumeroFactura(*editado, tecleado, documentos);
        EXPECT_EQ(editado->value("numero_comprobante").toLongLong(), queda);
    }
}

} // namespace

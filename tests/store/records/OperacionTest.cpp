/*
 * Checks the figures that documents and lines derive from their attributes, and which records are
 * told to read theirs again when a line changes. The first tests set attributes and compare the
 * results. The later ones share a fixture with one sale line linked to an artwork, its collection,
 * its author and a document, and log what the first three announce. A line is then edited, moved,
 * undone and redone, and after each step fresh announcements are expected from the records
 * concerned.
 */
#include "Registros.h"

#include "kit/controllers/Observation.h"
#include "kit/data/Context.h"
#include "kit/data/Decimal.h"
#include "kit/undo/UndoManager.h"

#include <QObject>

#include <optional>

using kit::data::Decimal;
using kit::data::Object;
using records_tests::Anuncios;
using records_tests::Registros;

namespace {

using OperacionTest = Registros;

// Second case: 100 + 10 + 5 - 15 = 100 before taxes, + 21 = 121, - 50 paid = 71. Nothing is cut
// off at zero: a discount of 1200 on 1000 gives -200, and 150 paid on 100 leaves -50.
TEST_F(OperacionTest, DocumentTotalsAddChargesLessTheDiscountThenTaxesLessPayments) {
    struct Caso {
        std::optional<double> neto, flete, otros, descuento, impuestos, pagos;
        const char* subTotal; // to the cent, exactly
        const char* total;
        const char* saldo;
    };
    const Caso casos[] = {
        {{}, {}, {}, {}, {}, {}, "0", "0", "0"},
        {100, 10, 5, 15, 21, 50, "100", "121", "71"},
        {0.1, 0.2, {}, {}, {}, 0.3, "0.3", "0.3", "0"},
        {1234.56, 0.07, {}, {}, {}, 1234.63, "1234.63", "1234.63", "0"},
        {150000.01, {}, {}, {}, {}, {}, "150000.01", "150000.01", "150000.01"}, // a float would give .02
        {1000, {}, {}, 1200, {}, {}, "-200", "-200", "-200"},
        {100, {}, {}, {}, {}, 150, "100", "100", "-50"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.saldo);
        Object* documento = nuevo("Operacion_enc");
        const auto poner = [&](const char* key, std::optional<double> v) {
            // An empty optional is written as a null value, so the cases also show that a missing
            // amount counts as zero.
            documento->setValue(key, v ? QVariant(*v) : QVariant());
        };
        poner("neto", caso.neto);
        poner("flete_costo", caso.flete);
        poner("otros_cargos", caso.otros);
        poner("descuento", caso.descuento);
        poner("total_impuestos", caso.impuestos);
        poner("total_pagos", caso.pagos);
        const auto exacto = [](const char* texto) { return Decimal::fromString(QString::fromLatin1(texto)); };
        EXPECT_EQ(Decimal::fromDouble(documento->value("sub_total").toDouble()), exacto(caso.subTotal));
        EXPECT_EQ(Decimal::fromDouble(documento->value("total").toDouble()), exacto(caso.total));
        const QVariant saldo = documento->value("saldo");
        // The balance must be a Decimal itself, not a double that happens to print alike: in
        // doubles, 0.1 + 0.2 - 0.3 is not zero.
        ASSERT_EQ(saldo.metaType(), QMetaType::fromType<Decimal>());
        EXPECT_EQ(saldo.value<Decimal>(), exacto(caso.saldo));
        // No case gives the document a buyer, so whatever its amounts it stays unverified.
        EXPECT_FALSE(documento->value("verificada").toBool());
    }
}

TEST_F(OperacionTest, ADocumentIsVerifiedOnceItHasABuyer) {
    Object* documento = nuevo("Operacion_enc");
    Anuncios anuncios(documento);
    documento->setToOne("destino_rel", nuevo("Contactos"));
    EXPECT_TRUE(documento->value("verificada").toBool());
    // Exactly one announcement: setting the relation must not tell observers twice.
    EXPECT_EQ(anuncios.veces("verificada"), 1);
}

// A missing price counts as zero while the discount still applies, so no price, quantity 3 and
// discount 5 give -5.
TEST_F(OperacionTest, ALineAmountIsPriceTimesQuantityLessItsDiscount) {
    struct Caso {
        std::optional<double> precio, cantidad, descuento;
        double importe;
    };
    const Caso casos[] = {
        {10, 3, 5, 25},         {{}, 3, 5, -5}, {{}, {}, {}, 0}, {150000.01, 1, {}, 150000.01},
        {19.99, 3, 0.97, 59.0},
    };
    for (const Caso& caso : casos) {
        Object* l = linea(nullptr, caso.precio, caso.cantidad, caso.descuento);
        EXPECT_NEAR(l->value("importe").toDouble(), caso.importe, 1e-9);
    }
}

// An artwork of collection C by author A, with one line, and what each of them announces.
struct LineaDeVenta : Registros {
    // The logs are created last, once the set-up's event has ended, so the changes that build the
    // records are not counted as refreshes.
    void SetUp() override {
        Registros::SetUp();
        autor = nuevo("Contactos");
        coleccion = nuevo("Colecciones");
        // The helper has to be qualified, here and for `linea` below, because the fixture's data
        // members of the same names hide it.
        obra = Registros::obra(autor, coleccion);
        // With one copy on the line, four of the five remain available.
        obra->setValue("copiasALaVenta", 5);
        documento = nuevo("Operacion_enc");
        linea = Registros::linea(obra, 100, 1);
        linea->setToOne("operacion_enc_rel", documento);
        app.endEvent();
        deObra.emplace(obra);
        deColeccion.emplace(coleccion);
        deAutor.emplace(autor);
    }
    void olvidar() {
        for (auto* a : {&deObra, &deColeccion, &deAutor})
            (*a)->olvidar();
    }
    // Each record was told to re-read its sales figures.
    void esperarRefresco(const char* cuando) {
        SCOPED_TRACE(cuando);
        // At least one announcement is enough, as one change may reach a record by several paths.
        EXPECT_GE(deObra->veces("copiasVendidas"), 1);
        EXPECT_GE(deObra->veces("copiasDisponibles"), 1);
        EXPECT_GE(deColeccion->veces("ventasImporte"), 1);
        EXPECT_GE(deColeccion->veces("obrasVendidas"), 1);
        EXPECT_GE(deAutor->veces("ventasImporte"), 1);
        EXPECT_GE(deAutor->veces("obrasVendidas"), 1);
        EXPECT_GE(deAutor->veces("saldo"), 1);
        // Forgetting at the end makes each call demand new announcements, so a refresh after "set"
        // cannot satisfy the check after "undo".
        olvidar();
    }
    kit::undo::UndoManager& deshacer() { return *app.context().undoManager(); }

    Object* autor = nullptr;
    Object* coleccion = nullptr;
    Object* obra = nullptr;
    Object* documento = nullptr;
    Object* linea = nullptr;
    // Optional because an Anuncios needs its record when it is built, and the records exist only
    // from SetUp() on.
    std::optional<Anuncios> deObra, deColeccion, deAutor;
};

TEST_F(LineaDeVenta, EachSetterKeyWritesTheLineAndRefreshesOnUndoAndRedo) {
    struct Caso {
        const char* setter;
        const char* atributo;
        double valor;
    };
    for (const Caso& caso : {Caso{"cantidadSetter", "cantidad", 3}, Caso{"precioSetter", "precio", 250},
                             Caso{"descuentoSetter", "descuento", 20}}) {
        SCOPED_TRACE(caso.setter);
        const QVariant antes = linea->value(caso.atributo);
        linea->setValue(caso.setter, caso.valor);
        // Ends the edit's event before undo() is called, so that the edit stands as a step of its
        // own.
        app.endEvent();
        EXPECT_EQ(linea->value(caso.atributo).toDouble(), caso.valor);
        EXPECT_EQ(linea->value(caso.setter).toDouble(), caso.valor);
        esperarRefresco("set");
        // What an observer of the author's figures reads when it is told to read them again.
        QVariant leido;
        // Reads the line at the moment the author announces its sales. If undo or redo announced
        // before putting the line's value back, `leido` would hold the outdated one.
        const auto conexion = QObject::connect(autor, &Object::valueChanged, [&](const QString& key) {
            if (key == u"ventasImporte") leido = linea->value(caso.atributo);
        });
        deshacer().undo();
        EXPECT_EQ(linea->value(caso.atributo), antes);
        EXPECT_EQ(leido, antes);
        esperarRefresco("undo");
        deshacer().redo();
        EXPECT_EQ(linea->value(caso.atributo).toDouble(), caso.valor);
        EXPECT_EQ(leido.toDouble(), caso.valor);
        esperarRefresco("redo");
        // The lambda writes to `leido`, which ends with this pass of the loop; left connected, the
        // next case's changes would write to a variable that is gone.
        QObject::disconnect(conexion);
    }
    // Each case ends on a redo, so all three edits are in force: 5 - 3 = 2 copies left and 250 × 3
    // - 20 = 730 in sales.
    EXPECT_EQ(obra->value("copiasDisponibles").toLongLong(), 2);
    EXPECT_EQ(autor->value("ventasImporte").toLongLong(), 250 * 3 - 20);
}

// After the move the line no longer points to the old artwork, so that artwork, its collection and
// its author must be reached through the relation as it was before.
TEST_F(LineaDeVenta, MovingALineRefreshesTheArtworkItLeavesAsWellAsTheNewOne) {
    Object* otroAutor = nuevo("Contactos");
    Object* otra = Registros::obra(otroAutor);
    Anuncios deOtra(otra);
    Anuncios deOtroAutor(otroAutor);
    linea->setValue("obraSetter", QVariant::fromValue(otra));
    app.endEvent();
    EXPECT_EQ(linea->value("obraSetter").value<QObject*>(), otra);
    EXPECT_EQ(obra->value("copiasDisponibles").toLongLong(), 5);
    esperarRefresco("moved away");
    EXPECT_GE(deOtra.veces("copiasVendidas"), 1);
    EXPECT_GE(deOtroAutor.veces("ventasImporte"), 1);
    EXPECT_EQ(otroAutor->value("obrasVendidas").toLongLong(), 1);

    // Only this log needs clearing by hand, since esperarRefresco() has already emptied the other
    // three.
    deOtra.olvidar();
    deshacer().undo();
    EXPECT_EQ(linea->toOne("obra_rel"), obra);
    esperarRefresco("back on undo");
    EXPECT_GE(deOtra.veces("copiasVendidas"), 1); // the one it leaves on undo
    EXPECT_EQ(otroAutor->value("obrasVendidas").toLongLong(), 0);
}

// There is no endEvent() before the checks, so the observers must be told within setValue()
// itself. The available copies are announced although a new price leaves their number at 4.
TEST_F(LineaDeVenta, APriceChangeReachesTheDocumentTotalsAndTheArtworksCopies) {
    QObject receptor;
    int totales = 0, saldos = 0, disponibles = 0;
    kit::controllers::observe(documento, "total", &receptor, [&] { ++totales; });
    kit::controllers::observe(documento, "saldo", &receptor, [&] { ++saldos; });
    kit::controllers::observe(obra, "copiasDisponibles", &receptor, [&] { ++disponibles; });
    linea->setValue("precioSetter", 180.0);
    EXPECT_GE(totales, 1);
    EXPECT_GE(saldos, 1);
    EXPECT_GE(disponibles, 1);
}

} // namespace

/*
 * Checks the values an artwork derives from its own fields and sale lines: the code shown, the
 * text of its measures, and the copies sold and still available. Most tests run a table of inputs
 * through setValue() and read the derived key back; others count announcements, clearing the
 * counter between steps so that each count belongs to one change.
 */
#include "Registros.h"

#include "store/KRMObraMO.h"

#include <QLocale>

using kit::data::Object;
using records_tests::Registros;

namespace {

using ObraTest = Registros;

TEST_F(ObraTest, ShowsTheUsersCodeOnlyWhenItHoldsMoreThanBlanks) {
    struct Caso {
        QVariant particular;
        QString mostrado;
    };
    // Spaces, tabs and no-break spaces alone count as blank, but a line break does not. A code
    // that holds more is shown untouched, outer spaces included.
    const Caso casos[] = {
        {QVariant(), QStringLiteral("KRM-12")},
        {QStringLiteral(""), QStringLiteral("KRM-12")},
        {QStringLiteral(" \t \u00A0"), QStringLiteral("KRM-12")},
        {QStringLiteral("  A-7 "), QStringLiteral("  A-7 ")},
        {QStringLiteral("\n"), QStringLiteral("\n")},
    };
    Object* obra = nuevo("Obras");
    obra->setValue("codigoNumerico", 12);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.particular.toString().toStdString());
        obra->setValue("codigoParticular", caso.particular);
        // The numbered code never takes on the user's text; only codigoSetter chooses between the
        // two.
        EXPECT_EQ(obra->value("codigoKRM").toString(), QStringLiteral("KRM-12"));
        EXPECT_EQ(obra->value("codigoSetter").toString(), caso.mostrado);
    }
}

TEST_F(ObraTest, WritingTheShownCodeStoresItAsTypedAndIsAnnounced) {
    Object* obra = nuevo("Obras");
    obra->setValue("codigoNumerico", QVariant());
    // Without a number the code is still built, with 0 in its place.
    EXPECT_EQ(obra->value("codigoSetter").toString(), QStringLiteral("KRM-0"));
    records_tests::Anuncios anuncios(obra);
    obra->setValue("codigoSetter", QStringLiteral(" B 3"));
    EXPECT_EQ(obra->value("codigoParticular").toString(), QStringLiteral(" B 3"));
    EXPECT_EQ(anuncios.veces("codigoSetter"), 1);
    anuncios.olvidar();
    obra->setValue("codigoNumerico", 40);
    EXPECT_EQ(anuncios.veces("codigoKRM"), 1);
    // Announced even though the user's " B 3" is what is shown at this point and the new number
    // does not alter it.
    EXPECT_EQ(anuncios.veces("codigoSetter"), 1);
    // Writing an invalid value clears the stored text, so the numbered code shows again, now with
    // 40.
    obra->setValue("codigoSetter", QVariant());
    EXPECT_FALSE(obra->value("codigoParticular").isValid());
    EXPECT_EQ(obra->value("codigoSetter").toString(), QStringLiteral("KRM-40"));
}

TEST_F(ObraTest, MeasuresListTheGivenSizesWithTwoDecimalsWhateverTheLocale) {
    struct Caso {
        QVariant ancho, alto, profundo;
        QVariant unidad;
        const char* medidas;
    };
    // Sizes of zero or below are left out like missing ones, so 0, −3 and 12.5 give only "12.50
    // in"; a missing unit is written "--". Rounding starts from the single-precision value: 10.005
    // is held slightly above itself and gives 10.01, while 2.675 is held slightly below and gives
    // 2.67.
    const Caso casos[] = {
        {50.0, 70.0, QVariant(), QStringLiteral("cm"), "50.00 cm x 70.00 cm"},
        {0.0, -3.0, 12.5, QStringLiteral("in"), "12.50 in"},
        {10.005, QVariant(), QVariant(), QStringLiteral("in"), "10.01 in"}, // single-precision value
        {2.675, QVariant(), QVariant(), QStringLiteral("in"), "2.67 in"},
        {1.0, 2.0, 3.0, QVariant(), "1.00 -- x 2.00 -- x 3.00 --"},
        {QVariant(), QVariant(), QVariant(), QStringLiteral("cm"), ""},
    };
    // German writes a decimal comma, so text built with the default locale would read "50,00" and
    // fail.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    Object* obra = nuevo("Obras");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.medidas);
        obra->setValue("ancho", caso.ancho);
        obra->setValue("alto", caso.alto);
        obra->setValue("profundo", caso.profundo);
        for (const char* unidad : {"anchoUnidad", "altoUnidad", "profundoUnidad"})
            obra->setValue(unidad, caso.unidad);
        const QVariant medidas = obra->value("medidas");
        // With no size given the result is a valid empty text, not a missing value.
        ASSERT_TRUE(medidas.isValid());
        EXPECT_EQ(medidas.toString(), QString::fromUtf8(caso.medidas));
    }
    // The default locale is shared by the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(ObraTest, AvailableCopiesFollowTheLimitAndTheLinesSold) {
    struct Caso {
        QVariant aLaVenta;
        QList<double> cantidades;
        double vendidas;
        qint64 disponibles;
        bool sobrevendida;
    };
    // No limit, or a limit of 0, gives 999999 however many are sold. Otherwise the whole part of
    // the sum sold is taken off: 3 − 4 = −1, kept negative and marked as oversold, while 1.5 sold
    // counts as 1 and leaves 2. Selling exactly the limit is not overselling.
    const Caso casos[] = {
        {QVariant(), {5, 7}, 12, 999999, false},
        {0, {5, 7}, 12, 999999, false},
        {3, {2, 2}, 4, -1, true},
        {3, {1, 2}, 3, 0, false},
        {3, {}, 0, 3, false},
        {3, {1.5}, 1.5, 2, false}, // the whole part of a fractional sum
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.aLaVenta.toString().toStdString());
        Object* obra = nuevo("Obras");
        obra->setValue("copiasALaVenta", caso.aLaVenta);
        for (double cantidad : caso.cantidades)
            linea(obra, 100, cantidad);
        EXPECT_DOUBLE_EQ(obra->value("copiasVendidas").toDouble(), caso.vendidas);
        EXPECT_EQ(obra->value("copiasDisponibles").toLongLong(), caso.disponibles);
        EXPECT_EQ(obra->value("sobrevendida").toBool(), caso.sobrevendida);
    }
}

TEST_F(ObraTest, ChangesAreAnnouncedToTheCopyFiguresAndTheMeasures) {
    Object* obra = nuevo("Obras");
    records_tests::Anuncios anuncios(obra);
    obra->setValue("copiasALaVenta", 4);
    EXPECT_EQ(anuncios.veces("copiasDisponibles"), 1);
    EXPECT_EQ(anuncios.veces("sobrevendida"), 1);
    anuncios.olvidar();
    obra->setValue("profundo", 4.0);
    EXPECT_EQ(anuncios.veces("medidas"), 1);
    // Writing actualizador announces copiasVendidas and, with it, the two figures that depend on
    // the copies sold. The counts of 1 also show that the change to profundo above did not touch
    // them.
    obra->setValue("actualizador", true);
    EXPECT_EQ(anuncios.veces("copiasVendidas"), 1);
    EXPECT_EQ(anuncios.veces("copiasDisponibles"), 1);
    EXPECT_EQ(anuncios.veces("sobrevendida"), 1);
}

} // namespace

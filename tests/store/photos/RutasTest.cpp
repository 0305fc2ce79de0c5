/*
 * Checks the file paths a record works out for its photos, the values it gives when it has no
 * number, the keys it announces on a change, and the full-size picture it draws. Paths follow the
 * current registroId and fotoNombre at each reading, so the tests change those values on one
 * record and read again.
 */
#include "Fotos.h"

#include "ImageFixtures.h"
#include "TempHome.h"

#include "shell/KRMTema.h"

using namespace photos_tests;

namespace {

using RutasTest = Fotos;

QString imagenes() {
    return testing_support::currentHome().dataFolder() + QStringLiteral("/imagenes/");
}

TEST_F(RutasTest, NameTheThreeFilesAfterTheRecordNumber) {
    KRMMO* obra = nuevaObra();
    obra->setValue("registroId", 7);
    EXPECT_EQ(obra->fotoOriginalRuta(), imagenes() + "krm 7 original.jpg");
    EXPECT_EQ(obra->fotoNormalRuta(), imagenes() + "krm 7 mid.jpg");
    EXPECT_EQ(obra->fotoMiniaturaRuta(), imagenes() + "krm 7 low.jpg");
    EXPECT_EQ(obra->value("fotoNormalURL").toUrl(), QUrl::fromLocalFile(imagenes() + "krm 7 mid.jpg"));
    EXPECT_EQ(obra->imagenUID(), "7");

    // The name replaces only the original's path; the derived files stay tied to the record
    // number.
    obra->setValue("fotoNombre", QStringLiteral("retrato.jpg"));
    EXPECT_EQ(obra->fotoOriginalRuta(), imagenes() + "retrato.jpg");
    EXPECT_EQ(obra->fotoNormalRuta(), imagenes() + "krm 7 mid.jpg");
    EXPECT_EQ(obra->fotoMiniaturaRuta(), imagenes() + "krm 7 low.jpg");
}

TEST_F(RutasTest, ARecordWithoutNumberHasNoPathsButItsNamedPhoto) {
    KRMMO* obra = nuevaObra();
    obra->setValue("registroId", QVariant());
    // Read through value() because an invalid variant tells a missing path from an empty one,
    // which a plain string cannot.
    EXPECT_FALSE(obra->value("fotoOriginalRuta").isValid());
    EXPECT_FALSE(obra->value("fotoNormalURL").isValid());
    EXPECT_FALSE(obra->value("fotoMiniaturaRuta").isValid());
    EXPECT_FALSE(obra->value("fotoNormalNS").isValid());
    EXPECT_EQ(obra->imagenUID(), "0");
    // The miniature falls back to the theme's noFoto() picture, whereas fotoNormalNS and fotoCI
    // give no value.
    EXPECT_EQ(obra->fotoMiniaturaNS(), KRMTema().noFoto());
    EXPECT_FALSE(obra->value("fotoCI").isValid());

    obra->setValue("fotoNombre", QStringLiteral("a.jpg"));
    EXPECT_EQ(obra->fotoOriginalRuta(), imagenes() + "a.jpg");
    EXPECT_FALSE(obra->value("fotoNormalRuta").isValid());
}

TEST_F(RutasTest, TellObserversWhichKeysChanged) {
    KRMMO* obra = nuevaObra();
    QStringList anunciadas;
    QObject::connect(obra, &kit::data::Object::valueChanged, [&](const QString& key) { anunciadas << key; });
    const QStringList todas{"fotoOriginalRuta", "fotoOriginalURL",   "fotoNormalRuta",   "fotoNormalURL",
                            "fotoNormalNS",     "fotoMiniaturaRuta", "fotoMiniaturaURL", "fotoMiniaturaNS"};

    obra->setVersionImagen(obra->versionImagen() + 1);
    // Exactly one announcement a key: a missing one leaves observers with the old picture, and a
    // second would make them reload it for nothing.
    for (const QString& key : todas)
        EXPECT_EQ(anunciadas.count(key), 1) << key.toStdString();

    anunciadas.clear();
    obra->setValue("fotoNombre", QStringLiteral("otra.jpg"));
    // Only the two keys starting with "fotoOriginal" depend on the name; the other six must stay
    // silent.
    for (const QString& key : todas)
        EXPECT_EQ(anunciadas.count(key), key.startsWith("fotoOriginal") ? 1 : 0) << key.toStdString();
}

// The full-size photo is drawn upright with the stored adjustments: a quarter turn counter-clockwise
// brings the red top-left corner to the bottom left.
TEST_F(RutasTest, DrawTheFullSizePhotoWithItsAdjustments) {
    KRMMO* obra = nuevaObra();
    ASSERT_TRUE(obra->generarYGrabarImagenOriginal(marcada({400, 300}), {}));
    EXPECT_EQ(obra->fotoCI().size(), QSize(400, 300));

    obra->setValue("fotoFiltroDiccionario", QVariantMap{{"rotacion", 90.0}});
    const QImage girada = obra->fotoCI();
    ASSERT_EQ(girada.size(), QSize(300, 400));
    // In the turned 300 × 400 picture, (10, 390) lies by the bottom-left corner and (290, 10) by
    // the top-right one.
    EXPECT_TRUE(image_fixtures::near(girada.pixel(10, 390), kRojo, 40));
    EXPECT_TRUE(image_fixtures::near(girada.pixel(290, 10), kAzul, 40));
    EXPECT_EQ(obra->fotoNS().size(), QSize(300, 400));
}

} // namespace

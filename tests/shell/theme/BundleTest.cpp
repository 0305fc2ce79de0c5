/*
 * Asks KRMBundle for images by name and checks what comes back: two different 64 x 64 images for a
 * button's plain and lit names, 512 x 512 for the placeholders and the floor, and a null image
 * with an empty path for an unknown name. The pair table drives the first test, so a new button is
 * covered by adding a row to it.
 */
#include "shell/KRMBundle.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Every image the program's sections and panes ask for by name, with its lit version.
const char* const kPairs[][2] = {
    {"Colecciones", "ColeccionesLuz"},
    {"Artistas", "ArtistasLuz"},
    {"Todas", "TodasLuz"},
    {"especificaciones", "especificaciones_luz"},
    {"descripcion", "descripcion_luz"},
    {"historia", "historia_luz"},
    {"Gente", "GenteLuz"},
    {"Yo", "YoLuz"},
    {"general_contactos", "general_contactos_luz"},
    {"Contratos", "ContratosLuz"},
    {"Ventas", "VentasLuz"},
    {"factura", "factura_luz"},
    {"balance", "balance_luz"},
    {"lista_ventas", "lista_ventas_luz"},
    {"general_muestras", "general_muestras_luz"},
    {"Obra", "ObraLuz"},
    {"prologo", "prologo_luz"},
    // The console's section buttons.
    {"Obras", "ObrasLuz"},
    {"Contactos", "ContactosLuz"},
    {"Concursos", "ConcursosLuz"},
    {"Muestras", "MuestrasLuz"},
    {"Prensa", "PrensaLuz"},
    {"Museo", "MuseoLuz"},
};

TEST(BundleImages, EveryButtonImageHasADistinctLitVersion) {
    KRMBundle::cargarImagenes();
    for (const auto& [plain, lit] : kPairs) {
        SCOPED_TRACE(plain);
        const QImage plano = KRMBundle::imagenNombrada(plain);
        const QImage iluminado = KRMBundle::imagenNombrada(lit);
        // A missing image ends the test here, because the size and pixel comparisons below would
        // mean nothing on a null image.
        ASSERT_FALSE(plano.isNull());
        ASSERT_FALSE(iluminado.isNull()) << lit;
        EXPECT_EQ(plano.size(), QSize(64, 64));
        EXPECT_EQ(iluminado.size(), plano.size());
        // QImage compares pixels, so a lit image that is a mere copy of the plain one fails here.
        EXPECT_NE(iluminado, plano);
        EXPECT_TRUE(QFile::exists(KRMBundle::rutaImagen(plain)));
    }
}

TEST(BundleImages, PlaceholdersAndTheFloorAreLarge) {
    for (const char* nombre : {"NoFoto", "NoFotoDrag", "NoItem", "Parquet"}) {
        SCOPED_TRACE(nombre);
        const QImage imagen = KRMBundle::imagenNombrada(nombre);
        ASSERT_FALSE(imagen.isNull());
        EXPECT_EQ(imagen.size(), QSize(512, 512));
    }
    // The floor covers the room edge to edge: no transparent pixel.
    const QImage parquet = KRMBundle::imagenNombrada("Parquet");
    // This looks at the image's format, not at its pixels: an image stored with an alpha channel
    // fails even if it is opaque all over.
    EXPECT_FALSE(parquet.hasAlphaChannel());
}

TEST(BundleImages, AnUnknownNameGivesNothing) {
    EXPECT_TRUE(KRMBundle::imagenNombrada("NoSuchImage").isNull());
    EXPECT_TRUE(KRMBundle::rutaImagen("NoSuchImage").isEmpty());
    EXPECT_TRUE(KRMBundle::imagenNombrada("").isNull());
}

} // namespace

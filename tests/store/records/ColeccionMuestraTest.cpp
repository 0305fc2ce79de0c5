/*
 * Checks figures that collections and exhibitions derive from linked records: sales reach a
 * collection through its artworks' lines, and artists reach an exhibition through the
 * Muestras_det_obras rows that join it to artworks. The tests build those links, read the derived
 * keys and, at the end, listen for their announcements.
 */
#include "Registros.h"

#include <QSet>

using kit::data::Object;
using kit::data::ObjectList;
using records_tests::Registros;

namespace {

using ColeccionMuestraTest = Registros;

TEST_F(ColeccionMuestraTest, CollectionSalesCountItsOwnArtworksOnly) {
    Object* coleccion = nuevo("Colecciones");
    Object* hija = nuevo("Colecciones");
    hija->setToOne("padre_rel", coleccion);
    EXPECT_EQ(coleccion->value("ventasImporte").toLongLong(), 0);
    // This local variable hides the fixture's obra() method, hence the explicit this-> in the
    // calls below.
    Object* obra = this->obra(nullptr, coleccion);
    linea(obra, 10.9, 1);
    linea(this->obra(nullptr, coleccion), 20.9, 3);
    linea(this->obra(nullptr, hija), 1000, 1);
    linea(this->obra(), 500, 1);
    // Each line is cut to whole units before adding: 10.9 gives 10 and 20.9 × 3 = 62.7 gives 62,
    // so 72. Cutting the total of 73.6 instead would give 73. The child collection's 1000 and the
    // 500 of the artwork in no collection stay out.
    EXPECT_EQ(coleccion->value("ventasImporte").toLongLong(), 10 + 62);
    EXPECT_EQ(coleccion->value("obrasVendidas").toLongLong(), 4);
    EXPECT_EQ(hija->value("ventasImporte").toLongLong(), 1000);
}

TEST_F(ColeccionMuestraTest, ExhibitionArtistsAreTheDistinctAuthorsOfTheWorksShown) {
    Object* muestra = nuevo("Muestras_enc");
    EXPECT_EQ(muestra->value("listadoDeArtistas").toString(), QStringLiteral("No artist"));
    const auto mostrar = [&](Object* obra) {
        Object* mostrada = nuevo("Muestras_det_obras");
        mostrada->setToOne("muestra_enc_rel", muestra);
        mostrada->setToOne("obra_rel", obra);
    };
    // Neither an artwork without an author nor a row without an artwork may add an artist or an
    // "Anonymous" entry.
    mostrar(this->obra()); // no author
    mostrar(nullptr);
    EXPECT_EQ(muestra->value("listadoDeArtistas").toString(), QStringLiteral("No artist"));

    Object* ana = nuevo("Contactos");
    ana->setValue("nombre", QStringLiteral("Ana"));
    ana->setValue("apellido", QStringLiteral("Paz"));
    // Three works by one author must yield a single artist.
    for (int i = 0; i < 3; ++i)
        mostrar(this->obra(ana));
    EXPECT_EQ(muestra->value("artistas").value<ObjectList>(), ObjectList{ana});
    EXPECT_EQ(muestra->value("listadoDeArtistas").toString(), QStringLiteral("Ana Paz"));

    Object* sinNombre = nuevo("Contactos");
    mostrar(this->obra(sinNombre));
    const QString listado = muestra->value("listadoDeArtistas").toString();
    // Both orders pass because this test is about who is listed; TheArtistListIsInNameOrder fixes
    // the order.
    EXPECT_TRUE(listado == QStringLiteral("Ana Paz - Anonymous") ||
                listado == QStringLiteral("Anonymous - Ana Paz"))
        << qPrintable(listado);

    // A contact added through artistas_rel has no work in the exhibition, so it is absent from
    // artistas.
    Object* declarado = nuevo("Contactos");
    muestra->addToMany("artistas_rel", declarado);
    EXPECT_FALSE(muestra->value("artistas").value<ObjectList>().contains(declarado));
}

struct CasoDeListado {
    const char* caso;
    QList<std::pair<const char*, const char*>> autores; // nombre, apellido (null for none)
    const char* listado;
};

// Plain character order would put capitals first and give "Alba - Carla - bruno", which the second
// case rules out. The last case shows that artists are told apart by record, not by the text of
// their name.
const CasoDeListado kListados[] = {
    {"by name, whatever the order shown",
     {{"Zoe", "Vidal"}, {"Ana", "Paz"}, {"Mario", "Bo"}},
     "Ana Paz - Mario Bo - Zoe Vidal"},
    {"case does not lead",
     {{"bruno", nullptr}, {"Alba", nullptr}, {"Carla", nullptr}},
     "Alba - bruno - Carla"},
    {"an author without a name sorts as Anonymous",
     {{nullptr, nullptr}, {"Zoe", nullptr}, {"Ana", nullptr}},
     "Ana - Anonymous - Zoe"},
    {"two authors of one name both show", {{"Ana", "Paz"}, {"Ana", "Paz"}}, "Ana Paz - Ana Paz"},
};

TEST_F(ColeccionMuestraTest, TheArtistListIsInNameOrder) {
    for (const CasoDeListado& c : kListados) {
        SCOPED_TRACE(c.caso);
        // A new exhibition for each case, as rows linked to a shared one would pile up authors.
        Object* muestra = nuevo("Muestras_enc");
        for (const auto& [nombre, apellido] : c.autores) {
            Object* autor = nuevo("Contactos");
            if (nombre) autor->setValue("nombre", QString::fromUtf8(nombre));
            if (apellido) autor->setValue("apellido", QString::fromUtf8(apellido));
            Object* mostrada = nuevo("Muestras_det_obras");
            mostrada->setToOne("muestra_enc_rel", muestra);
            mostrada->setToOne("obra_rel", obra(autor));
        }
        EXPECT_EQ(muestra->value("listadoDeArtistas").toString(), QString::fromUtf8(c.listado));
    }
}

TEST_F(ColeccionMuestraTest, ANewWorkShownIsAnnouncedToTheArtistList) {
    Object* muestra = nuevo("Muestras_enc");
    records_tests::Anuncios anuncios(muestra);
    Object* mostrada = nuevo("Muestras_det_obras");
    mostrada->setToOne("muestra_enc_rel", muestra);
    // The row has no artwork yet, so linking it to the exhibition is enough to announce both keys.
    // At least one announcement is required; repeats are accepted.
    EXPECT_GE(anuncios.veces("artistas"), 1);
    EXPECT_GE(anuncios.veces("listadoDeArtistas"), 1);
}

} // namespace

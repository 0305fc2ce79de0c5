/*
 * Checks the price list as composed text, before any printing. Tests fill controllers for
 * collections, artists and artworks, call componer() on a KRMEditorialListaPrecios, and read its
 * text storage as a plain string or as table cells. They cover the title, the filter for available
 * artworks, the content of each column and what happens with an empty or unsuitable list. The
 * printed date can be written out in full because the fixture pins the clock.
 */
#include "Informes.h"

#include "reports/KRMEditorialListaPrecios.h"
#include "store/KRMColeccionMO.h"

namespace reports_tests {

namespace {

// componer() has to run first, as it is what fills the storage that is read here.
QString compuesto(KRMEditorialListaPrecios& lista) {
    lista.componer();
    return lista.textStorage()->text().string();
}

TEST_F(Informes, LaListaVaciaTieneTituloFechaYDosSaltos) {
    // Collections and artists may be null; the title then falls back to "Artworks".
    KRMEditorialListaPrecios lista(nullptr, nullptr, matriz("Obras", {}), false);
    EXPECT_EQ(compuesto(lista), "Price list: Artworks\nPrinted : Mar 14, 2026\n\n");
    EXPECT_TRUE(celdas(lista.textStorage()->text()).isEmpty());
    // Position 0 is the first letter of the title, so these are the title's attributes.
    const kit::text::Attributes titulo = lista.textStorage()->text().attributesAt(0);
    EXPECT_EQ(titulo.font, lista.fuenteTitulo);
    EXPECT_EQ(titulo.foregroundColor, lista.colorDestacado);
    EXPECT_TRUE(lista.textStorage()->layoutManager());
}

TEST_F(Informes, ElTituloNombraAlArtistaAntesQueALaColeccion) {
    kit::data::Object* coleccion = nuevo("Colecciones");
    coleccion->setValue("nombre", "Oils");
    kit::data::Object* sinNombre = nuevo("Colecciones");
    kit::data::Object* artista = nuevo("Contactos");
    artista->setValue("nombre", "Ana");
    artista->setValue("apellido", "Paz");
    struct Caso {
        kit::data::ObjectList colecciones, artistas;
        const char* titulo;
    };
    // The artist wins when both are selected. A selected collection without a name leaves the
    // title empty and does not fall back to "Artworks". In the last case each controller holds the
    // other's kind of record, and both are ignored.
    const Caso casos[] = {
        {{}, {}, "Artworks"},       {{coleccion}, {}, "Oils"},
        {{}, {artista}, "Ana Paz"}, {{coleccion}, {artista}, "Ana Paz"},
        {{sinNombre}, {}, ""},      {{artista}, {coleccion}, "Artworks"}, // selections of the wrong kind
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        // Passing the list's size as the last argument selects all of its records.
        KRMEditorialListaPrecios lista(matriz("Colecciones", c.colecciones, int(c.colecciones.size())),
                                       matriz("Contactos", c.artistas, int(c.artistas.size())),
                                       matriz("Obras", {}), false);
        EXPECT_TRUE(compuesto(lista).startsWith(QStringLiteral("Price list: %1\n").arg(c.titulo)));
    }
    // The collection is present but not selected, so it must not name the list.
    KRMEditorialListaPrecios sinSeleccion(matriz("Colecciones", {coleccion}, 0), nullptr, matriz("Obras", {}),
                                          false);
    EXPECT_TRUE(compuesto(sinSeleccion).startsWith("Price list: Artworks\n"));
}

TEST_F(Informes, SoloDisponiblesDejaFueraLoVendidoYLasFilasSiguenSeguidas) {
    struct Caso {
        const char* nombre;
        std::optional<int> aLaVenta;
        double vendidas;
        bool disponible;
    };
    // Available copies are those for sale minus those sold, and an artwork is listed when the
    // result is above zero: 2 - 1 = 1 stays, 1 - 1 = 0 goes. A number for sale that is unset or 0
    // means no limit.
    const Caso casos[] = {
        {"Unlimited", std::nullopt, 3, true}, // 999999 available
        {"Zero for sale", 0, 2, true},        // 999999 too
        {"Sold out", 1, 1, false},            // 0 available
        {"Oversold", 1, 2, false},            // -1
        {"One left", 2, 1, true},
    };
    kit::data::ObjectList obras;
    for (const Caso& c : casos) {
        KRMObraMO* o = obra(QString::fromLatin1(c.nombre));
        // With no value the field is left as a new artwork has it, which is a different case from
        // an explicit 0.
        if (c.aLaVenta) o->setValue("copiasALaVenta", *c.aLaVenta);
        if (c.vendidas > 0) vender(o, c.vendidas);
        obras << o;
    }
    for (bool soloDisponibles : {false, true}) {
        SCOPED_TRACE(soloDisponibles);
        KRMEditorialListaPrecios lista(nullptr, nullptr, matriz("Obras", obras), soloDisponibles);
        lista.componer();
        QStringList filas;
        int fila = 0;
        for (const Celda& celda : celdas(lista.textStorage()->text())) {
            // Column 1 holds the title and occurs once in each row, so it stands for the row.
            if (celda.columna != 1) continue;
            // Row numbers must run on without gaps. With the filter on, "One left" is the fifth
            // artwork but must be in row 2, after "Unlimited" and "Zero for sale".
            EXPECT_EQ(celda.fila, fila++);
            // Keeps what comes before the first line break of the cell: "Unlimited|" gives
            // "Unlimited".
            filas << celda.texto.section(u'|', 0, 0);
        }
        QStringList esperadas;
        for (const Caso& c : casos)
            if (!soloDisponibles || c.disponible) esperadas << QString::fromLatin1(c.nombre);
        EXPECT_EQ(filas, esperadas);
    }
}

TEST_F(Informes, LaFilaDeUnaObraTieneFotoTituloDetallesYPrecio) {
    kit::data::Object* autor = nuevo("Contactos");
    autor->setValue("nombre", "Ana");
    autor->setValue("apellido", "Paz");
    kit::data::Object* disciplina = nuevo("Disciplina");
    disciplina->setValue("nombre", "Painting");

    KRMObraMO* completa = obra("Dawn");
    completa->setToOne("autor_rel", autor);
    completa->setToOne("disciplina_rel", disciplina);
    completa->setValue("codigoParticular", "A-1");
    completa->setValue("tecnica", "Oil on canvas");
    for (const auto& [clave, valor, unidad] :
         {std::tuple{"ancho", 50.0, "cm"}, std::tuple{"alto", 70.0, "cm"}, std::tuple{"profundo", 3.0, "cm"},
          std::tuple{"peso", 2.0, "kg"}}) {
        completa->setValue(QString::fromLatin1(clave), valor);
        // The unit's key is the measure's key plus "Unidad", as in "anchoUnidad".
        completa->setValue(QString::fromLatin1(clave) + "Unidad", QString::fromLatin1(unidad));
    }
    completa->setValue("fecha_realizacion", QDateTime(QDate(2019, 5, 1), QTime(12, 0)));
    completa->setValue("precio", 1500.0);

    KRMObraMO* pesoYAno = obra(QString());
    // A null name must be listed as "Untitled".
    pesoYAno->setValue("nombre", QVariant());
    pesoYAno->setValue("codigoParticular", "A-2");
    // Zero with a unit is still printed, as "0 kg". It is the unit that decides whether a measure
    // appears, not its value.
    pesoYAno->setValue("peso", 0.0);
    pesoYAno->setValue("pesoUnidad", "kg");
    pesoYAno->setValue("ancho", 40.0); // no unit: left out
    pesoYAno->setValue("fecha_realizacion", QDateTime(QDate(2020, 1, 2), QTime(12, 0)));

    KRMObraMO* tecnicaYAno = obra("Study");
    tecnicaYAno->setValue("codigoParticular", "A-3");
    tecnicaYAno->setValue("tecnica", "Ink");
    tecnicaYAno->setValue("fecha_realizacion", QDateTime(QDate(2021, 6, 3), QTime(12, 0)));
    tecnicaYAno->setValue("precio", 80.5);
    // Scaled to the 72 point column, 400 x 200 becomes 72 x 36, while the two artworks without a
    // photo get a 72 x 72 placeholder.
    conFoto(tecnicaYAno, {400, 200}, Qt::blue);

    KRMEditorialListaPrecios lista(nullptr, nullptr, matriz("Obras", {completa, pesoYAno, tecnicaYAno}),
                                   false);
    lista.componer();
    const QList<Celda> filas = celdas(lista.textStorage()->text());
    struct Esperada {
        int fila, columna;
        const char* texto;
    };
    // Cells come row by row, three artworks by four columns. Details that are missing leave no
    // empty line, but a missing price still leaves its cell, so there are always four to a row.
    // The author is written surname first here, unlike in the list's title.
    const Esperada esperadas[] = {
        {0, 0, "[picture 72x72]"}, // the placeholder
        {0, 1, "Dawn|Paz, Ana|"},
        {0, 2, "A-1|Painting|Oil on canvas|50 cm - 70 cm - 3 cm - 2 kg|2019"},
        {0, 3, "$1,500.00"},
        {1, 0, "[picture 72x72]"},
        {1, 1, "Untitled|"},
        {1, 2, "A-2|0 kg|2020"},
        {1, 3, ""},
        {2, 0, "[picture 72x36]"},
        {2, 1, "Study|"},
        {2, 2, "A-3|Ink|2021"},
        {2, 3, "$80.50"},
    };
    // Must hold before the loop, which indexes both lists together.
    ASSERT_EQ(filas.size(), std::size(esperadas));
    for (int i = 0; i < filas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(filas[i].fila, esperadas[i].fila);
        EXPECT_EQ(filas[i].columna, esperadas[i].columna);
        EXPECT_EQ(filas[i].texto, QString::fromUtf8(esperadas[i].texto));
    }
    // The price is right-aligned in a cell 50 points wide, bold.
    for (const auto& tramo : lista.textStorage()->text().runs()) {
        // This run is sure to exist, as the loop above has already found the same text in row 0,
        // column 3.
        if (!tramo.text.startsWith("$1,500.00")) continue;
        const kit::text::TableBlock* bloque = tramo.attributes.paragraphStyle->tableBlock();
        EXPECT_EQ(bloque->width->value, 50);
        EXPECT_EQ(tramo.attributes.paragraphStyle->alignment, kit::text::Alignment::Right);
        EXPECT_EQ(tramo.attributes.font, lista.fuenteTablaDestacada);
        EXPECT_EQ(bloque->table->numberOfColumns, 4);
        EXPECT_EQ(bloque->table->layoutAlgorithm, kit::text::TextTable::Layout::Fixed);
    }
}

TEST_F(Informes, ObjetosQueNoSonObrasDejanSoloTituloYFecha) {
    // One record of another kind is enough to drop the whole table, the valid "Dawn" included, and
    // the text is then the same as for an empty list.
    KRMEditorialListaPrecios lista(nullptr, nullptr, matriz("Obras", {obra("Dawn"), nuevo("Colecciones")}),
                                   false);
    EXPECT_EQ(compuesto(lista), "Price list: Artworks\nPrinted : Mar 14, 2026\n\n");
}

} // namespace

} // namespace reports_tests

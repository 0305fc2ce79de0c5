/*
 * Checks the contact card report at three depths: the composed text, the table blocks attached to
 * its runs, and the printed PDF. The first tests build contacts, hand them to the report through
 * an array controller with a given number selected, call componer() and inspect the text storage.
 * The last one prints through KRMImpresionCatalogo, compares the text of the page with a stored
 * pattern and looks for the photo in the rendered picture.
 */
#include "Informes.h"
#include "PdfText.h"

#include "Answers.h"

#include "reports/KRMEditorialContacto.h"
#include "reports/KRMImpresionCatalogo.h"
#include "store/KRMContactoMO.h"

#include "kit/data/AttributedText.h"

namespace reports_tests {

namespace {

using testing_support::Answers;

// An empty optional stands for a value that was not set on the contact, which must read the same
// as false: neither puts its role in the line.
struct Roles {
    std::optional<bool> artista, galeria, coleccionista;
    const char* linea;
};

// Roles keep a fixed order and are joined by " - ". With no role the line is still there but
// empty, so the text below it does not move up.
const Roles kRoles[] = {
    {true, false, true, "\nArtist - Collector\n"},
    {{}, {}, true, "\nCollector\n"},
    {false, true, {}, "\nGallery/Dealer\n"},
    {true, true, true, "\nArtist - Gallery/Dealer - Collector\n"},
    {{}, {}, {}, "\n\n"},
};

TEST_F(Informes, LaTarjetaNombraLosPapelesDelContacto) {
    for (const Roles& c : kRoles) {
        SCOPED_TRACE(c.linea);
        kit::data::Object* contacto = nuevo("Contactos");
        contacto->setValue("nombre", "Ana");
        contacto->setValue("apellido", "Paz");
        const std::pair<const char*, std::optional<bool>> marcas[] = {
            {"artista", c.artista}, {"galeria", c.galeria}, {"coleccionista", c.coleccionista}};
        for (const auto& [clave, valor] : marcas)
            contacto->setValue(clave, valor ? QVariant(*valor) : QVariant());
        KRMEditorialContacto tarjeta(matriz("Contactos", {contacto}, 1));
        tarjeta.componer();
        const QString texto = tarjeta.textStorage()->text().string();
        // Comparing from the start of the text also proves that nothing comes before the name. The
        // line brings its own breaks, so the first case begins "Ana Paz", "Artist - Collector" and
        // then two empty lines.
        ASSERT_TRUE(texto.startsWith(QStringLiteral("Ana Paz") + c.linea + "\n\n")) << texto.toStdString();
    }
}

// The photo beside the first three rows, whose values keep to column 1; the rest span columns 1-2.
TEST_F(Informes, LaRejillaDeLaTarjetaDejaLaFotoEnSuColumna) {
    kit::data::Object* contacto = nuevo("Contactos");
    contacto->setValue("apellido", "Paz");
    contacto->setValue("calle", "Defensa 1200");
    contacto->setValue("email", "ana@example.com");
    contacto->setValue("descripcion", QVariant::fromValue(kit::AttributedText::fromPlainText(" \n  \n")));
    contacto->setValue("notas", QVariant::fromValue(kit::AttributedText::fromPlainText("\n Likes blue. \n")));
    // Two contacts are selected, but the cells counted below make up a single card: the first
    // one's.
    KRMEditorialContacto tarjeta(matriz("Contactos", {contacto, nuevo("Contactos")}, 2));
    tarjeta.componer();

    const QList<Celda> lista = celdas(tarjeta.textStorage()->text());
    // 13 rows of label and value plus the photo. The photo is the third cell of row 0, so from row
    // 1 on the label of row r is cell 2r + 1 and its value 2r + 2. Email, in row 9, is therefore
    // cells 19 and 20.
    ASSERT_EQ(lista.size(), 27);
    EXPECT_EQ(lista[0].texto, "Street:");
    EXPECT_EQ(lista[1].texto, "Defensa 1200");
    EXPECT_EQ(lista[2].texto, "[picture 72x72]");
    EXPECT_EQ(lista[2].fila, 0);
    EXPECT_EQ(lista[2].columna, 2);
    EXPECT_EQ(lista[19].texto, "Email:");
    EXPECT_EQ(lista[20].texto, "ana@example.com");
    // A description of nothing but white space ends up as a single space, while the notes only
    // lose the white space around them.
    EXPECT_EQ(lista[24].texto, " ");
    EXPECT_EQ(lista[26].texto, "Likes blue.");

    int fila = 0;
    for (const auto& tramo : tarjeta.textStorage()->text().runs()) {
        const auto* bloque =
            tramo.attributes.paragraphStyle ? tramo.attributes.paragraphStyle->tableBlock() : nullptr;
        // Column 1 holds the values, one run for each row and in row order, so fila can count the
        // rows as the runs go by. The final count of 13 makes sure that no row was skipped.
        if (!bloque || bloque->startingColumn != 1) continue;
        SCOPED_TRACE(fila);
        EXPECT_EQ(bloque->startingRow, fila);
        EXPECT_EQ(bloque->columnSpan, fila < 3 ? 1 : 2);
        ++fila;
    }
    EXPECT_EQ(fila, 13);
    for (const auto& tramo : tarjeta.textStorage()->text().runs()) {
        const auto* bloque =
            tramo.attributes.paragraphStyle ? tramo.attributes.paragraphStyle->tableBlock() : nullptr;
        if (!bloque || !tramo.attributes.attachment) continue;
        // The photo spans the same three rows whose values are kept to one column above. If one of
        // these numbers changes, the other must follow, or the cells would overlap.
        EXPECT_EQ(bloque->rowSpan, 3);
        EXPECT_EQ(bloque->table->numberOfColumns, 3);
    }
}

TEST_F(Informes, SinContactoLaTarjetaQuedaEnBlanco) {
    KRMEditorialContacto sinNada(matriz("Contactos", {}, 0));
    sinNada.componer();
    EXPECT_TRUE(sinNada.textStorage()->text().isEmpty());
    // A selected object of another entity counts as no contact, even though the selection is not
    // empty.
    KRMEditorialContacto otraCosa(matriz("Obras", {obra("Dawn")}, 1));
    otraCosa.componer();
    EXPECT_TRUE(otraCosa.textStorage()->text().isEmpty());
}

TEST_F(Informes, LaFotoDeLaTarjetaOElMarcador) {
    // The cast is unchecked and relies on nuevo() creating a KRMContactoMO for this entity.
    auto* conFotoContacto = static_cast<KRMContactoMO*>(nuevo("Contactos"));
    conFoto(conFotoContacto, {400, 200}, Qt::red);
    auto* sinFoto = static_cast<KRMContactoMO*>(nuevo("Contactos"));
    KRMEditorialContacto tarjeta(matriz("Contactos", {conFotoContacto}, 1));
    EXPECT_FALSE(tarjeta.imagenContacto(conFotoContacto).pixels().isNull());
    // 72 by 72 is the size of the placeholder, so any other size shows that the contact's own
    // photo was used.
    EXPECT_NE(tarjeta.imagenContacto(conFotoContacto).size(), QSizeF(72, 72));
    EXPECT_EQ(tarjeta.imagenContacto(sinFoto).size(), QSizeF(72, 72));
    EXPECT_FALSE(tarjeta.imagenContacto(sinFoto).pixels().isNull());
}

TEST_F(Informes, LaTarjetaDeContactoImpresa) {
    kit::data::Object* estudio = yo();
    estudio->setValue("nombre", "Estudio");
    estudio->setValue("apellido", "Paz");
    auto* contacto = static_cast<KRMContactoMO*>(nuevo("Contactos"));
    const std::pair<const char*, const char*> valores[] = {{"nombre", "Ana"},
                                                           {"apellido", "Paz"},
                                                           {"calle", "Defensa 1200"},
                                                           {"ciudad", "Buenos Aires"},
                                                           {"estado", "CABA"},
                                                           {"postal", "C1065"},
                                                           {"pais", "Argentina"},
                                                           {"telefono", "+54 11 4300"},
                                                           {"fax", "+54 11 4301"},
                                                           {"celular", "+54 9 11 555"},
                                                           {"nacionalidad", "Argentine"},
                                                           {"email", "ana@example.com"},
                                                           {"webpage", "ana.example.com"}};
    for (const auto& [clave, valor] : valores)
        contacto->setValue(clave, valor);
    contacto->setValue("artista", true);
    contacto->setValue("coleccionista", true);
    contacto->setValue("descripcion",
                       QVariant::fromValue(kit::AttributedText::fromPlainText("Paints at dawn.")));
    conFoto(contacto, {300, 300}, Qt::darkGreen);

    Answers respuestas;
    const QString ruta = pdf("tarjeta_contacto");
    // The destination must be set before imprimir(), which prints to it.
    respuestas.printTo(ruta);
    KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialContacto>(matriz("Contactos", {contacto}, 1)),
                                   nullptr);
    ASSERT_EQ(pdf_text::pageCount(ruta), 1);
    compararConPatron(pdf_text::pages(ruta), "tarjeta_contacto");

    // The photo sits right of the values, in the top rows.
    const QList<QImage> paginas = renderizar(ruta, "tarjeta_contacto");
    ASSERT_EQ(paginas.size(), 1);
    // xMinimo starts beyond any column of the page, so the first green pixel replaces it.
    int verdes = 0, xMinimo = 10000;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < paginas[0].width(); ++x) {
            const QColor c = paginas[0].pixelColor(x, y);
            // Qt::darkGreen is 0, 128, 0. The wide limits still accept it after the photo has been
            // scaled and compressed, and leave out black text and white paper.
            if (c.green() > 80 && c.red() < 60 && c.blue() < 60) {
                ++verdes;
                xMinimo = std::min(xMinimo, x);
            }
        }
    EXPECT_GT(verdes, 60 * 60);
    EXPECT_GT(xMinimo, 300);
}

} // namespace

} // namespace reports_tests

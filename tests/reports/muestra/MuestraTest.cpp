/*
 * Composes the exhibition report and checks its heading, photo and table of artworks, first
 * directly and then through the section's print action. The report needs two controllers, one with
 * the exhibition selected and one with its lines; compuesto() sets up both, composes, and returns
 * the report so that a test can look at its text. The last test leaves that work to the section:
 * it selects an exhibition, triggers the action and reads the PDF. Line records join artworks to
 * an exhibition, and the table follows their order.
 */
#include "Informes.h"
#include "PdfText.h"

#include "Answers.h"

#include "VCtr/KRMMuestrasVCtr.h"
#include "reports/KRMEditorialMuestra.h"
#include "store/KRMMuestraEncMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"

#include <QAction>

namespace reports_tests {

namespace {

using kit::data::Object;
using kit::data::ObjectList;
using testing_support::Answers;

class Muestra : public Informes {
protected:
    KRMMuestraEncMO* muestra(const QString& nombre) {
        // The cast relies on records of the Muestras_enc entity being KRMMuestraEncMO objects.
        auto* m = static_cast<KRMMuestraEncMO*>(nuevo("Muestras_enc"));
        if (!nombre.isEmpty()) m->setValue("nombre", nombre);
        return m;
    }
    Object* linea(KRMMuestraEncMO* m, KRMObraMO* o) {
        Object* l = nuevo("Muestras_det_obras");
        l->setToOne("muestra_enc_rel", m);
        l->setToOne("obra_rel", o);
        return l;
    }
    // The report of the exhibition (selected or not) over those lines, composed.
    std::unique_ptr<KRMEditorialMuestra> compuesto(const ObjectList& muestras, int elegidas,
                                                   const ObjectList& lineas) {
        auto lineasMatriz = std::make_unique<kit::controllers::ArrayController>();
        lineasMatriz->setContent(lineas);
        auto informe = std::make_unique<KRMEditorialMuestra>(matriz("Muestras_enc", muestras, elegidas),
                                                             lineasMatriz.get());
        informe->componer();
        // The report was given a plain pointer to the lines' controller, so the fixture keeps the
        // controller until the test is over. Moving its owner does not move the controller, and
        // the pointer stays valid.
        lineasMatrices.push_back(std::move(lineasMatriz));
        return informe;
    }
    // The picture standing in the body text, outside the table.
    static std::optional<QSizeF> fotoDelCuerpo(const kit::text::AttributedString& texto) {
        // A run inside the table has a table block in its paragraph style, and a run may have no
        // style at all; the first picture without such a block is the body's.
        for (const auto& tramo : texto.runs()) {
            const bool enTabla =
                tramo.attributes.paragraphStyle && tramo.attributes.paragraphStyle->tableBlock();
            if (tramo.attributes.attachment && !enTabla) return tramo.attributes.attachment->size();
        }
        return std::nullopt;
    }
    std::vector<std::unique_ptr<kit::controllers::ArrayController>> lineasMatrices;
};

// U+FFFC is the character that stands for a picture in the text.
const QString kFoto = QStringLiteral(" \uFFFC \n");

TEST_F(Muestra, TheHeadingLeavesOutWhatIsMissing) {
    kit::data::Object* curadora = nuevo("Contactos");
    curadora->setValue("nombre", "Inés");
    curadora->setValue("apellido", "Ruiz");
    kit::data::Object* sinNombre = nuevo("Contactos");
    struct Caso {
        const char* caso;
        const char* nombre;
        QVariant individual;
        const char* lugar;
        kit::data::Object* curador;
        bool conFecha;
        QString texto;
    };
    // An unset `individual` reads as shared, just like false. A missing name, place or curator, or
    // a curator without a name, leaves no line of its own, while "No artist" and the photo appear
    // in each case.
    const Caso casos[] = {
        {"a name and nothing else",
         "Mareas",
         {},
         nullptr,
         nullptr,
         false,
         "Mareas\nNo artist\nShared exhibition\n\n\n" + kFoto + "\n\n"},
        {"individual, every field", "Mareas", true, "Museo del Mar", curadora, true,
         "Mareas\nNo artist\nIndividual exhibition\n\n\n" + kFoto +
             "\n\nMuseo del Mar\n\nInés Ruiz\n\nOpening: Mar 14, 2026\n\n\n\n"},
        {"not individual, no name, a curator without a name", nullptr, false, "Lima", sinNombre, false,
         "No artist\nShared exhibition\n\n\n" + kFoto + "\n\nLima\n\n"},
        {"only the date",
         nullptr,
         {},
         nullptr,
         nullptr,
         true,
         "No artist\nShared exhibition\n\n\n" + kFoto + "\n\nOpening: Mar 14, 2026\n\n\n\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // fromUtf8 turns a null name into an empty string, and muestra() then leaves the field
        // unset.
        KRMMuestraEncMO* m = muestra(QString::fromUtf8(c.nombre));
        m->setValue("individual", c.individual);
        if (c.lugar) m->setValue("lugar", QString::fromUtf8(c.lugar));
        m->setToOne("curador_rel", c.curador);
        // A new exhibition already carries the clock's date, Mar 14, 2026, so a case without a
        // date has to clear it.
        if (!c.conFecha) m->setValue("fecha", QVariant());
        auto informe = compuesto({m}, 1, {});
        EXPECT_EQ(informe->textStorage()->text().string(), c.texto);
        EXPECT_TRUE(celdas(informe->textStorage()->text()).isEmpty());
        // An exhibition without a photo of its own still gets a picture of 250 x 250.
        EXPECT_EQ(fotoDelCuerpo(informe->textStorage()->text()), QSizeF(250, 250));
    }
    const kit::text::Attributes titulo =
        compuesto({muestra("Mareas")}, 1, {})->textStorage()->text().attributesAt(0);
    EXPECT_EQ(titulo.font, compuesto({}, 0, {})->fuenteTitulo);
}

TEST_F(Muestra, NoExhibitionSelectedIsAnEmptyReport) {
    KRMMuestraEncMO* m = muestra("Mareas");
    EXPECT_TRUE(compuesto({m}, 0, {})->textStorage()->text().string().isEmpty());
    // A selected record of another kind counts as no exhibition.
    EXPECT_TRUE(compuesto({nuevo("Colecciones")}, 1, {})->textStorage()->text().string().isEmpty());
    EXPECT_TRUE(compuesto({m}, 0, {})->textStorage()->layoutManager());
}

TEST_F(Muestra, RowsFollowTheLinesWithoutGapsSoldOutIncluded) {
    kit::data::Object* ana = nuevo("Contactos");
    ana->setValue("nombre", "Ana");
    ana->setValue("apellido", "Paz");
    KRMMuestraEncMO* m = muestra("Mareas");
    KRMObraMO* ola = obra("Ola");
    ola->setToOne("autor_rel", ana);
    KRMObraMO* agotada = obra("Roca");
    agotada->setValue("copiasALaVenta", 1);
    vender(agotada, 1);
    KRMObraMO* conFotoObra = obra("Cielo");
    conFoto(conFotoObra, {400, 200}, Qt::blue);
    // Four lines give three rows: the one without an artwork is skipped and leaves no empty row,
    // while Roca, its only copy sold, stays.
    const ObjectList lineas{linea(m, ola), linea(m, nullptr), linea(m, agotada), linea(m, conFotoObra)};
    auto informe = compuesto({m}, 1, lineas);
    QStringList titulos;
    int fila = 0;
    // `fila` goes up at column 1, so at column 0 it still names the current row. Row 2 is Cielo,
    // whose 400 x 200 photo fits into 72 as 72 x 36; artworks without a photo show 72 x 72.
    for (const Celda& celda : celdas(informe->textStorage()->text())) {
        if (celda.columna == 0) {
            EXPECT_EQ(celda.texto, fila == 2 ? "[picture 72x36]" : "[picture 72x72]");
        }
        if (celda.columna != 1) continue;
        EXPECT_EQ(celda.fila, fila++);
        titulos << celda.texto;
    }
    EXPECT_EQ(titulos, (QStringList{"Ola|Paz, Ana|", "Roca|", "Cielo|"}));
    EXPECT_TRUE(informe->textStorage()->text().string().startsWith("Mareas\nAna Paz\nShared exhibition\n"));

    // The exhibition's own photo, fitted into 250 x 250.
    conFoto(m, {500, 250}, Qt::red);
    // The report is composed anew to take in the photo just added: 500 x 250 becomes 250 x 125.
    const std::optional<QSizeF> foto = fotoDelCuerpo(compuesto({m}, 1, lineas)->textStorage()->text());
    ASSERT_TRUE(foto);
    EXPECT_EQ(foto->width(), 250);
    EXPECT_NEAR(foto->height(), 125, 1); // the photo's files keep whole pixels
    // Lines of another kind: no rows, the rest as ever.
    auto otras = compuesto({m}, 1, {linea(m, ola), nuevo("Colecciones")});
    // One record of another kind among the lines empties the table, the valid line for Ola
    // included.
    EXPECT_TRUE(celdas(otras->textStorage()->text()).isEmpty());
    EXPECT_TRUE(otras->textStorage()->text().string().endsWith("Opening: Mar 14, 2026\n\n\n\n"));
}

// The section's print action, for an exhibition of 100 artworks with photos.
TEST_F(Muestra, TheSectionPrintsTheSelectedExhibitionWithItsArtworks) {
    kit::data::Object* estudio = yo();
    estudio->setValue("nombre", "Estudio");
    estudio->setValue("apellido", "Paz");
    kit::data::Object* ana = nuevo("Contactos");
    ana->setValue("nombre", "Ana");
    ana->setValue("apellido", "Paz");
    KRMMuestraEncMO* m = muestra("Mareas");
    m->setValue("lugar", "Museo del Mar");
    m->setValue("individual", true);
    conFoto(m, {400, 300}, Qt::red);
    for (int i = 0; i < 100; ++i) {
        // Three digits keep "Artwork 001" from being found inside another name, which the
        // comparison of positions below relies on.
        KRMObraMO* o = obra(QStringLiteral("Artwork %1").arg(i + 1, 3, 10, QChar(u'0')));
        o->setValue("codigoParticular", QStringLiteral("P-%1").arg(i + 1, 3, 10, QChar(u'0')));
        o->setToOne("autor_rel", ana);
        o->setValue("precio", 100.0 * (i + 1));
        conFoto(o, {300, 400}, QColor::fromHsv(i * 7 % 360, 255, 220));
        linea(m, o);
    }
    muestra("Otra")->setValue("fecha", QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
    app.endEvent();

    KRMMuestrasVCtr seccion(app.delegado());
    seccion.view();
    // Selecting the exhibition brings its 100 lines into matrizDetObras, which is checked before
    // anything is printed. The answer to the print dialog is likewise set before the action is
    // triggered.
    seccion.matrizMuestrasEnc->setSelectedObjects({m});
    ASSERT_EQ(seccion.matrizDetObras->arrangedObjects().size(), 100);
    Answers respuestas;
    const QString ruta = pdf("muestra");
    respuestas.printTo(ruta);
    seccion.imprimirTI->trigger();
    ASSERT_EQ(respuestas.shown(Answers::Step::Kind::PrintDialog).size(), 1u);

    const QStringList paginas = pdf_text::pages(ruta);
    ASSERT_GE(paginas.size(), 10);
    compararConPatron(paginas, "muestra");
    EXPECT_TRUE(paginas.first().contains("Individual exhibition"));
    for (const QString& pagina : paginas)
        EXPECT_TRUE(pagina.contains("Estudio Paz"));
    // Newest artwork first, as the section lists them.
    EXPECT_LT(paginas.join(u'\n').indexOf("Artwork 100"), paginas.join(u'\n').indexOf("Artwork 001"));

    // The red exhibition photo in the middle of the first page; artwork photos on the last.
    const QList<QImage> imagenes = renderizar(ruta, "muestra");
    ASSERT_EQ(imagenes.size(), paginas.size());
    const QImage& primera = imagenes.first();
    int rojos = 0;
    for (int y = 0; y < primera.height(); ++y)
        for (int x = primera.width() / 3; x < primera.width() * 2 / 3; ++x) {
            const QColor c = primera.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++rojos;
        }
    // The 400 x 300 photo fits into 250 as about 250 x 187, and the middle third of a page 595
    // pixels wide has 198 columns. That makes some 37,000 red pixels, about twice the 18,000 asked
    // for.
    EXPECT_GT(rojos, 150 * 120);
}

} // namespace

} // namespace reports_tests

/*
 * Prints price lists, artwork cards and plain text through the print sequence and measures the
 * resulting PDF: word positions, embedded pictures and the colours of the rendered pages. Answers
 * takes the user's place in the dialogs and has to be set up before the call that opens them; one
 * test drives the real print panel instead, to compare its preview with the printed pages. The
 * last test works on the view alone, with a print operation put in force by hand. Positions are in
 * points from the top left corner of the sheet, and rendered pages are probed with the same
 * numbers as pixels.
 */
#include "Informes.h"
#include "PdfText.h"

#include "Answers.h"
#include "RealDialog.h"

#include "reports/KRMImpresionCatalogo.h"
#include "reports/QOREditorialCtr.h"
#include "reports/QOREditorialVista.h"

#include "kit/text/PrintInfo.h"
#include "kit/ui/PagePreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>

namespace reports_tests {

namespace {

using testing_support::Answers;
using testing_support::RealDialog;

// Every test starts with the studio's record in place, as its name and address are expected in the
// footers.
class Impresion : public Informes {
protected:
    void SetUp() override {
        Informes::SetUp();
        estudio();
    }

    // Artworks of every kind of row: with and without photo, author, measures and price.
    kit::data::ObjectList obras(int cuantas) {
        kit::data::Object* autor = nuevo("Contactos");
        autor->setValue("nombre", "Ana");
        autor->setValue("apellido", "Paz");
        kit::data::ObjectList lista;
        // Each field is left out at its own interval, so the gaps fall in different rows: author
        // at i = 2, 5, 8; measures at 3, 7; price at 4, 9; photo at 5, 11. The first work has
        // everything. Several tests rely on this pattern, among them the one that expects work 3
        // to have no author.
        for (int i = 0; i < cuantas; ++i) {
            KRMObraMO* o = obra(QStringLiteral("Artwork %1").arg(i + 1));
            o->setValue("codigoParticular", QStringLiteral("P-%1").arg(i + 1, 3, 10, QChar(u'0')));
            if (i % 3 != 2) o->setToOne("autor_rel", autor);
            if (i % 2 == 0) o->setValue("tecnica", "Oil on canvas");
            if (i % 4 != 3) {
                o->setValue("ancho", 50.0 + i);
                o->setValue("anchoUnidad", "cm");
                o->setValue("alto", 70.0);
                o->setValue("altoUnidad", "cm");
            }
            o->setValue("fecha_realizacion", QDateTime(QDate(2000 + i % 20, 5, 1), QTime(12, 0)));
            if (i % 5 != 4) o->setValue("precio", 1000.0 + 125.5 * i);
            // Even rows get a portrait photo and odd rows a landscape one, in full saturation, so
            // that coloured pixels can be counted. The hue moves 12 degrees a row and repeats
            // after 30 rows; row 0 is red.
            if (i % 6 != 5)
                conFoto(o, i % 2 ? QSize(400, 300) : QSize(300, 400),
                        QColor::fromHsv(i * 12 % 360, 255, 220));
            lista << o;
        }
        return lista;
    }
};

TEST_F(Impresion, LaListaDePreciosSeImprimeConSuPieEnCadaPagina) {
    Answers respuestas;
    const QString ruta = pdf("lista");
    respuestas.printTo(ruta);
    KRMImpresionCatalogo::imprimirListaPrecios(nullptr, nullptr, matriz("Obras", obras(30)), false, nullptr);
    // The list must go through exactly one print dialog.
    ASSERT_EQ(respuestas.shown(Answers::Step::Kind::PrintDialog).size(), 1u);

    const QStringList paginas = pdf_text::pages(ruta);
    ASSERT_EQ(pdf_text::pageCount(ruta), 4);
    // A4 is slightly off whole points, hence the tolerance of 1.
    EXPECT_NEAR(pdf_text::pageSize(ruta).width(), 595, 1);
    EXPECT_NEAR(pdf_text::pageSize(ruta).height(), 842, 1);
    compararConPatron(paginas, "lista_precios");
    for (const QString& pagina : paginas) {
        EXPECT_TRUE(pagina.contains("Estudio Paz"));
        EXPECT_TRUE(pagina.contains("Defensa 1200 - Buenos Aires"));
        EXPECT_TRUE(pagina.contains("estudio@example.com"));
    }

    // The heading at the left margin; prices right-aligned at the right margin (595 - 36).
    const QList<pdf_text::Word> palabras = pdf_text::words(ruta, 1);
    ASSERT_FALSE(palabras.isEmpty());
    EXPECT_EQ(palabras.first().text, "Price");
    EXPECT_NEAR(palabras.first().box.left(), 36, 1);
    int precios = 0;
    for (const pdf_text::Word& palabra : palabras) {
        // Checks the prices alone: each must end at 595 - 36 = 559 and start no further left than
        // 509, half a point allowed.
        if (!palabra.text.startsWith(u'$')) continue;
        ++precios;
        EXPECT_NEAR(palabra.box.right(), 559, 1.5) << palabra.text.toStdString();
        EXPECT_GE(palabra.box.left(), 559 - 50 - 0.5);
    }
    // Without this count the loop above would pass on a page with no price at all.
    EXPECT_GT(precios, 5);
    // No text enters the free strip above the footer's room (90 points).
    for (const pdf_text::Word& palabra : palabras)
        EXPECT_TRUE(palabra.box.bottom() < 842 - 90 - 10 + 1 || palabra.box.top() > 842 - 90)
            << palabra.text.toStdString();

    // The pictures are embedded at no more than 300 dpi of their printed size.
    const QList<double> resoluciones = pdf_text::imageResolutions(ruta);
    // At least one picture per row: works without a photo, such as the sixth, show a placeholder.
    EXPECT_GE(resoluciones.size(), 30);
    for (double ppp : resoluciones)
        EXPECT_LE(ppp, 302);

    // Every page shows photos in the first column.
    const QList<QImage> imagenes = renderizar(ruta, "lista");
    ASSERT_EQ(imagenes.size(), 4);
    // The strip is the first column, 72 points wide from the left margin, and runs from the top
    // margin down to the footer's room: 842 - 36 - 90 = 716.
    for (const QImage& imagen : imagenes)
        EXPECT_GT(coloreados(imagen, QRect(36, 36, 72, 842 - 126)), 2000);
}

// The distinct pictures a PDF file holds (pdfimages lists one line per picture drawn, with the
// number of the object that holds it).
QSet<QString> objetosImagen(const QString& ruta) {
    QProcess pdfimages;
    pdfimages.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), ruta});
    pdfimages.waitForFinished();
    QSet<QString> objetos;
    // The first two lines of the listing are its heading and a rule.
    for (const QString& linea : QString::fromUtf8(pdfimages.readAllStandardOutput()).split(u'\n').mid(2)) {
        const QStringList campos = linea.simplified().split(u' ');
        // Rows of type "image" count, and others, such as the masks, do not. Field 10 is the
        // object number; as the set keeps each number once, a picture drawn six times from one
        // object adds a single entry.
        if (campos.size() >= 12 && campos[2] == QLatin1String("image")) objetos.insert(campos[10]);
    }
    return objetos;
}

// However many rows have no photo, the file holds the placeholder once.
TEST_F(Impresion, ElMarcadorSinFotoSeGuardaUnaVezEnLaLista) {
    QList<int> pictures;
    // The same list with one row and with six: the pictures drawn must grow with the rows, the
    // objects stored must not.
    for (const int filas : {1, 6}) {
        kit::data::ObjectList sinFoto;
        for (int i = 0; i < filas; ++i)
            sinFoto << obra(QStringLiteral("Untold %1").arg(i));
        Answers respuestas;
        const QString ruta = pdf(filas == 1 ? "sin-foto-1" : "sin-foto-6");
        respuestas.printTo(ruta);
        KRMImpresionCatalogo::imprimirListaPrecios(nullptr, nullptr, matriz("Obras", sinFoto), false,
                                                   nullptr);
        ASSERT_EQ(pdf_text::pageCount(ruta), 1);
        EXPECT_EQ(pdf_text::imageResolutions(ruta).size(), filas); // every row shows it
        pictures << int(objetosImagen(ruta).size());
    }
    // Comparing the two files shows that further rows add no object.
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(Impresion, ElPanelMuestraLasPaginasComoSeImprimiran) {
    auto* lista = matriz("Obras", obras(12));
    int vistas = 0;
    // The handler must be in place before the print call, which opens the panel. It plays the
    // user: waits for the preview to have pages, notes how many, and cancels so that nothing is
    // printed.
    const auto usuario = RealDialog::window("printPanel", [&](QWidget* panel) {
        auto* vista = panel->findChild<kit::ui::PagePreview*>("printPreview");
        ASSERT_TRUE(vista);
        EXPECT_TRUE(QTest::qWaitFor([&] { return vista->pageCount() > 0; }));
        vistas = vista->pageCount();
        // Saves a picture of the panel only when the variable names a folder.
        if (const QString fotos = qEnvironmentVariable("QUIRELO_SHOTS"); !fotos.isEmpty()) {
            QDir().mkpath(fotos);
            panel->grab().save(fotos + "/panel-lista.png");
        }
        panel->findChild<QPushButton*>("cancelButton")->click();
    });
    KRMImpresionCatalogo::imprimirListaPrecios(nullptr, nullptr, lista, false, nullptr);

    // Created after the first print call, which has to meet the real panel; the second call then
    // prints the same list to a file.
    Answers respuestas;
    const QString ruta = pdf("doce");
    respuestas.printTo(ruta);
    KRMImpresionCatalogo::imprimirListaPrecios(nullptr, nullptr, lista, false, nullptr);
    EXPECT_EQ(vistas, pdf_text::pageCount(ruta));
    // Fixes the number itself, since the comparison above would also hold for two equal but wrong
    // counts.
    EXPECT_EQ(vistas, 2);
}

TEST_F(Impresion, UnaListaSoloDeDisponiblesDeUnArtista) {
    Answers respuestas;
    const QString ruta = pdf("artista");
    respuestas.printTo(ruta);
    kit::data::ObjectList lista = obras(3);
    // One copy for sale and one sold leave none available, so the flag for available works must
    // drop Artwork 2.
    static_cast<KRMObraMO*>(lista[1])->setValue("copiasALaVenta", 1);
    vender(static_cast<KRMObraMO*>(lista[1]), 1);
    // The artist supplies the heading and does not filter the rows: Artwork 3 has no author and is
    // still expected in the list.
    kit::data::Object* artista = lista[0]->toOne("autor_rel");
    KRMImpresionCatalogo::imprimirListaPrecios(nullptr, matriz("Contactos", {artista}, 1),
                                               matriz("Obras", lista), true, nullptr);
    const QStringList paginas = pdf_text::pages(ruta);
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].startsWith("Price list: Ana Paz"));
    EXPECT_TRUE(paginas[0].contains("Artwork 1"));
    EXPECT_FALSE(paginas[0].contains("Artwork 2"));
    EXPECT_TRUE(paginas[0].contains("Artwork 3"));
}

TEST_F(Impresion, LaTarjetaDibujaLaPrimeraObraElegidaEnUnaPagina) {
    kit::data::ObjectList lista = obras(2);
    auto* primera = static_cast<KRMObraMO*>(lista[0]);
    primera->setValue("peso", 2.0);
    primera->setValue("pesoUnidad", "kg");
    Answers respuestas;
    const QString ruta = pdf("tarjeta");
    respuestas.printTo(ruta);
    // Two works are chosen, and the card must draw the first alone.
    KRMImpresionCatalogo::imprimirTarjeta(matriz("Obras", lista, 2), nullptr);
    ASSERT_EQ(pdf_text::pageCount(ruta), 1);
    const QStringList paginas = pdf_text::pages(ruta);
    compararConPatron(paginas, "tarjeta");
    EXPECT_FALSE(paginas[0].contains("Artwork 2"));

    // The title block ends 8 points before the middle, right-aligned; the details start 8 points after it.
    const double mitad = 36 + 523 / 2.0;
    int vistas = 0;
    for (const pdf_text::Word& palabra : pdf_text::words(ruta, 1)) {
        // The footer also contains "Paz", in the studio's name, so words below 842 - 90 = 752 are
        // passed over. With the middle at 36 + 261.5 = 297.5, the title must end at 289.5 and the
        // details start at 305.5.
        if (palabra.text == "Paz" && palabra.box.top() < 842 - 90) {
            EXPECT_NEAR(palabra.box.right(), mitad - 8, 1);
            ++vistas;
        }
        if (palabra.text == "Oil") {
            EXPECT_NEAR(palabra.box.left(), mitad + 8, 1);
            ++vistas;
        }
    }
    // Both words must have been found; a missing one would otherwise skip its check unnoticed.
    EXPECT_EQ(vistas, 2);
    // The photo (portrait, blue-ish) is centred in the box above the band; the rule between the columns.
    const QList<QImage> imagenes = renderizar(ruta, "tarjeta");
    ASSERT_EQ(imagenes.size(), 1);
    const QImage& pagina = imagenes[0];
    EXPECT_GT(coloreados(pagina, QRect(36, 36, 523, 500)), 100000);
    EXPECT_EQ(coloreados(pagina, QRect(36, 36, 60, 500)), 0); // a portrait photo leaves the sides white
    // Looks down the middle of the sheet, between y = 600 and the footer's room, and stops at the
    // first pixel dark enough to belong to the rule.
    bool regla = false;
    for (int y = 600; y < 842 - 90 && !regla; ++y)
        regla = qGray(pagina.pixel(int(mitad), y)) < 200;
    EXPECT_TRUE(regla);
}

TEST_F(Impresion, UnTituloLargoNoDejaSitioALaFotoYNadaFalla) {
    // About 3100 characters of title, which take the height the photo would need.
    KRMObraMO* o = obra(QString("A very long title that goes on ").repeated(100));
    conFoto(o, {400, 300}, Qt::blue);
    Answers respuestas;
    const QString ruta = pdf("larga");
    respuestas.printTo(ruta);
    KRMImpresionCatalogo::imprimirTarjeta(matriz("Obras", {o}, 1), nullptr);
    ASSERT_EQ(pdf_text::pageCount(ruta), 1);
    const QList<QImage> imagenes = renderizar(ruta, "larga");
    ASSERT_EQ(imagenes.size(), 1);
    // No coloured pixel anywhere: the blue photo is left out, and the card still fits on one page.
    EXPECT_EQ(coloreados(imagenes[0], imagenes[0].rect()), 0);
}

TEST_F(Impresion, ElLogoDelEstudioVaALaIzquierdaDelPie) {
    auto* configuracion = app.delegado().matrizConfiguracion()->selectedObjects().first();
    conFoto(static_cast<KRMMO*>(configuracion), {600, 300}, Qt::darkGreen);
    Answers respuestas;
    const QString ruta = pdf("logo");
    respuestas.printTo(ruta);
    // No artwork is given, so the logo is the only source of colour on the page.
    KRMImpresionCatalogo::imprimirTarjeta(matriz("Obras", {}, 0), nullptr);
    // A 48-point logo at the left margin, then 8 points, then the text: 36 + 48 + 8.
    const QList<pdf_text::Word> palabras = pdf_text::words(ruta, 1);
    ASSERT_FALSE(palabras.isEmpty());
    EXPECT_EQ(palabras.first().text, "Estudio");
    EXPECT_NEAR(palabras.first().box.left(), 92, 1);
    // The 600 x 300 logo scales to 48 x 24, or 1152 pixels. At least 921 of them, eight tenths,
    // are required, which leaves room for softened edges, and nothing may be coloured above y =
    // 782.
    const QList<QImage> imagenes = renderizar(ruta, "logo");
    ASSERT_EQ(imagenes.size(), 1);
    // The logo, 48 x 24, centred on the footer's height, its bottom at most 18 points above the paper's edge.
    EXPECT_GT(coloreados(imagenes[0], QRect(36, 842 - 18 - 40, 48, 40)), 48 * 24 * 8 / 10);
    EXPECT_EQ(coloreados(imagenes[0], QRect(0, 0, 595, 842 - 60)), 0);
}

TEST_F(Impresion, UnaTarjetaSinObraEsUnaPaginaConSoloElPie) {
    Answers respuestas;
    const QString ruta = pdf("vacia");
    respuestas.printTo(ruta);
    KRMImpresionCatalogo::imprimirTarjeta(matriz("Obras", obras(1), 0), nullptr);
    const QStringList paginas = pdf_text::pages(ruta);
    ASSERT_EQ(paginas.size(), 1);
    // The exact text shows that no label of an empty card is printed either.
    EXPECT_EQ(paginas[0].simplified(), "Estudio Paz Defensa 1200 - Buenos Aires estudio@example.com");
}

// A report of plain text, to see how pages break.
class Texto : public QOREditorialCtr {
public:
    explicit Texto(QString texto)
        : texto_(std::move(texto)) {}
    // Puts the whole text in as one run, so page breaks depend only on its length and its form
    // feeds.
    void componer() override {
        textStorage()->setText(kit::text::AttributedString(
            texto_, atributosTexto(kit::text::Alignment::Natural, fuenteNormal, colorNormal)));
    }

private:
    QString texto_;
};

TEST_F(Impresion, UnSaltoDePaginaAlPrincipioDeUnaPaginaNoDejaPaginaEnBlanco) {
    struct Caso {
        const char* caso;
        QString texto;
        QStringList paginas; // the first word of each page
    };
    // A form feed opens a new page only if the current one already holds text, so leading, doubled
    // and trailing ones add none: the third text has two form feeds and gives two pages, not
    // three.
    const Caso casos[] = {
        {"a form feed before anything", "\fOne", {"One"}},
        {"two form feeds in a row", "One\f\fTwo", {"One", "Two"}},
        {"a form feed after a line feed", "One\n\fTwo\n\f", {"One", "Two"}},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        Answers respuestas;
        const QString ruta = pdf(QByteArray("saltos") + QByteArray::number(n++));
        respuestas.printTo(ruta);
        KRMImpresionCatalogo::imprimir(std::make_shared<Texto>(c.texto), nullptr);
        const QStringList paginas = pdf_text::pages(ruta);
        // Must hold before the loop, which uses the same index for both lists.
        ASSERT_EQ(paginas.size(), c.paginas.size());
        for (int i = 0; i < paginas.size(); ++i) {
            // The body comes before the footer in the text read back, so a blank page would show
            // "Estudio" here.
            EXPECT_EQ(paginas[i].simplified().section(u' ', 0, 0), c.paginas[i]);
            EXPECT_TRUE(paginas[i].contains("Estudio Paz")); // the footer on every page
        }
    }
}

TEST_F(Impresion, ElPapelDemasiadoChicoSeRechazaConUnMensaje) {
    // On a 100 x 100 sheet the top and bottom margins, 36 + 90 = 126, already exceed the height,
    // so no field is left to print in.
    kit::text::PrintInfo::shared().setPaper(QPageSize(QSizeF(100, 100), QPageSize::Point, "Label"));
    Answers respuestas;
    const QString ruta = pdf("etiqueta");
    // The answers follow the order of the dialogs: the print dialog first, then the alert with its
    // OK button.
    respuestas.printTo(ruta).pressButton("OK");
    KRMImpresionCatalogo::imprimirListaPrecios(nullptr, nullptr, matriz("Obras", obras(2)), false, nullptr);
    const auto alertas = respuestas.shown(Answers::Step::Kind::Alert);
    ASSERT_EQ(alertas.size(), 1u);
    EXPECT_EQ(alertas[0].message, "The paper is too small to print on.");
    // The refusal must come before any output is written.
    EXPECT_FALSE(QFile::exists(ruta));
}

TEST_F(Impresion, LaVistaPaginaSoloCuandoCambiaElPapel) {
    auto editorial = std::make_shared<Texto>(QString("line\n").repeated(200));
    QOREditorialVista vista(editorial);
    EXPECT_EQ(vista.pageCount(), 0); // no print job: nothing is laid out
    // The view does not compose the report here, so the text has to be put in before pages are
    // counted.
    editorial->componer();
    struct Papel {
        QPageLayout::Orientation orientacion;
        int paginas;
    };
    // One view serves both orientations in turn, so the second pass finds the pages of the first
    // and must lay them out again: the usable height of A4 drops from 716 to about 469 points.
    for (const Papel& p : {Papel{QPageLayout::Portrait, 0}, Papel{QPageLayout::Landscape, 0}}) {
        kit::text::PrintInfo info = editorial->infoImpresion();
        info.setOrientation(p.orientacion);
        kit::text::PrintOperation operacion(&vista, info);
        // Keeps the operation in force for the checks below; without it campoPagina and altoUtil
        // would be zero.
        kit::text::PrintOperation::CurrentScope actual(&operacion);
        const int paginas = vista.pageCount();
        EXPECT_GT(paginas, 1);
        // campoAnterior holds the field of the last layout, so equality shows that the view has
        // taken up the new paper.
        EXPECT_EQ(vista.campoAnterior(), editorial->campoPagina());
        // Pages are stacked in one tall view, each as high as the usable field.
        EXPECT_EQ(vista.frame().height(), editorial->altoUtil() * paginas);
        // The last page's rectangle is clipped to the view.
        EXPECT_EQ(vista.rectForPage(paginas + 1).height(), 0);
    }
}

} // namespace

} // namespace reports_tests

/*
 * Checks what leaves the artworks section: its print menu, the price lists and card it prints, and
 * its ways into the collections section, the museum and the photo editor. Printing tests set up an
 * Answers object that directs the print dialog to a PDF, trigger the menu item and read the text
 * back from that file. Tests that cross into another section use the console's own section,
 * because only the console can switch the page shown, while the others use the fixture's separate
 * section. The split view test also fixes how the side panes collapse and reopen.
 */
#include "ObrasFixture.h"

#include "Answers.h"
#include "PdfText.h"
#include "TempHome.h"
#include "VCtr/SeccionFixture.h"

#include "VCtr/KRMColeccionesVCtr.h"
#include "VCtr/KRMMuseoVCtr.h"
#include "images/KRMCargador.h"
#include "images/KRMEditorWCtr.h"
#include "shell/KRMConsolaWCtr.h"

#include "kit/data/Context.h"
#include "kit/ui/SplitView.h"
#include "kit/ui/TabStack.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

using obras_tests::Obras;
using testing_support::Answers;

namespace {

QString pdf(const QString& nombre) {
    return testing_support::currentHome().tempFolder() + "/" + nombre + ".pdf";
}

// A print menu item of the section: the price list of all works, of the available ones, the card.
QAction* itemDeMenu(KRMObrasVCtr& s, const char* nombre) {
    QAction* item = s.menuImpresion->findChild<QAction*>(QString::fromLatin1(nombre));
    // A gtest ASSERT can't be used in a function that returns a value, so a missing item is
    // reported with EXPECT and its name.
    EXPECT_NE(item, nullptr) << nombre;
    return item;
}

// With QUIRELO_SHOTS set to a folder, the whole screen with its popups (on a real X server).
void guardarPantallazo(const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    // An unset variable reads as an empty string, so an ordinary run takes no picture and skips
    // the wait.
    if (carpeta.isEmpty()) return;
    QDir().mkpath(carpeta);
    QTest::qWait(200); // let the X server draw before the picture; only for the picture
    QGuiApplication::primaryScreen()->grabWindow(0).save(carpeta + "/" + nombre);
}

} // namespace

TEST_F(Obras, ThePrintMenuOpensAtTheBottomLeftCornerOfItsButton) {
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->showWindow();
    consola->mostrarObras();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(consola->window()));
    KRMObrasVCtr* s = consola->obrasVCtr();
    // The toolbar creates a widget for the action; the menu's position is measured against that
    // widget, as the action itself has no geometry.
    QWidget* boton = s->toolbar()->widgetForAction(s->imprimirTI);
    ASSERT_NE(boton, nullptr);
    ASSERT_TRUE(boton->isVisible());

    s->imprimirTI->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->menuImpresion->isVisible(); }));
    // The point (0, height) is the first one below the button at its left edge, turned into screen
    // coordinates because a popup is a top-level window.
    EXPECT_EQ(s->menuImpresion->geometry().topLeft(), boton->mapToGlobal(QPoint(0, boton->height())));
    QStringList items;
    for (QAction* a : s->menuImpresion->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, QStringList({"Price List", "Price List of Available Works", "Artwork Card"}));
    guardarPantallazo("obras-menu-impresion.png");
    // An open popup grabs mouse and keyboard input, so it is closed before the test ends.
    s->menuImpresion->close();
}

// A collection with an available and a sold-out artwork, an artist's work outside it, and the
// price list each navigator mode and menu item prints, read back from the PDF.
TEST_F(Obras, ThePriceListFollowsTheNavigatorModeAndTheAvailableChoice) {
    KRMContactoMO* ana = artista("Ana");
    // The surname is set because the artist's list is titled with the full name, "Ana Paz".
    ana->setValue("apellido", "Paz");
    KRMColeccionMO* marinas = coleccion("Marinas");
    KRMObraMO* libre = obra("Harbour at dawn", marinas, ana);
    KRMObraMO* vendida = obra("Sold seascape", marinas);
    secciones_tests::agotar(app.context(), vendida);
    obra("Portrait of a cat", nullptr, ana);
    // Both ends of the availability rule are confirmed before printing: the untouched artwork has
    // 999999 copies available, the sold-out one less than 1. Without that difference the
    // disponiblesMI cases would prove nothing.
    ASSERT_EQ(libre->value("copiasDisponibles").toLongLong(), 999999);
    ASSERT_LT(vendida->value("copiasDisponibles").toLongLong(), 1);
    KRMObrasVCtr& s = seccion();

    // titulo must open the printed text, each name in impresas must occur in it, and none in
    // omitidas may.
    struct Caso {
        const char* modo;
        const char* item;
        const char* titulo;
        QStringList impresas, omitidas;
    };
    // The cases separate the two filters. Marinas holds two works, so its full list has both and
    // its available list drops the sold one, while the portrait is missing from both because it
    // has no collection. Ana's list crosses collections: it has the harbour and the portrait, but
    // not the seascape, which has no author.
    const Caso casos[] = {
        {"Colecciones",
         "todasMI",
         "Price list: Marinas",
         {"Harbour at dawn", "Sold seascape"},
         {"Portrait of a cat"}},
        {"Colecciones",
         "disponiblesMI",
         "Price list: Marinas",
         {"Harbour at dawn"},
         {"Sold seascape", "Portrait"}},
        {"Artistas",
         "todasMI",
         "Price list: Ana Paz",
         {"Harbour at dawn", "Portrait of a cat"},
         {"Sold seascape"}},
        {"Todas",
         "todasMI",
         "Price list: Artworks",
         {"Harbour at dawn", "Sold seascape", "Portrait of a cat"},
         {}},
        {"Todas",
         "disponiblesMI",
         "Price list: Artworks",
         {"Harbour at dawn", "Portrait of a cat"},
         {"Sold seascape"}},
    };
    // Numbers the files lista-0 to lista-4, so a case can't pass by reading the list printed by
    // the one before.
    int vez = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.item);
        // This mode has no navigator selection to make; the other two need a collection or an
        // artist selected, since that record decides the list and its title.
        if (QString(c.modo) == "Todas") {
            s.mostrarTodas();
        } else {
            s.mostrarNavegador(c.modo);
            if (QString(c.modo) == "Colecciones")
                s.matrizColecciones->setSelectedObjects({marinas});
            else
                s.matrizArtistas->setSelectedObjects({ana});
        }
        // A new object for each case keeps the dialog count at one. It has to be ready before the
        // trigger, because the dialog is answered while the item's action runs.
        Answers respuestas;
        const QString ruta = pdf(QStringLiteral("lista-%1").arg(vez++));
        respuestas.printTo(ruta);
        itemDeMenu(s, c.item)->trigger();
        // Without a dialog there would be no PDF to read, so the test stops here instead of going
        // on to the text.
        ASSERT_EQ(respuestas.shown(Answers::Step::Kind::PrintDialog).size(), 1u);
        // The pages are joined into one text, so a title is found on whichever page it was
        // printed.
        const QString texto = pdf_text::pages(ruta).join("\f");
        EXPECT_TRUE(texto.startsWith(c.titulo)) << texto.left(60).toStdString();
        for (const QString& t : c.impresas)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        for (const QString& t : c.omitidas)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
    }
}

TEST_F(Obras, TheCardPrintsTheSelectedArtworkAndPrintsEvenWithNone) {
    KRMObraMO* elegida = obra("Harbour at dawn");
    // The technique is a second field to look for, which shows that the card prints more than the
    // name.
    elegida->setValue("tecnica", "Oil on canvas");
    obra("Other work");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    s.matrizObras->setSelectedObjects({elegida});

    Answers respuestas;
    const QString ruta = pdf("tarjeta");
    respuestas.printTo(ruta);
    itemDeMenu(s, "tarjetaMI")->trigger();
    ASSERT_EQ(pdf_text::pageCount(ruta), 1);
    const QString texto = pdf_text::pages(ruta).join("\f");
    EXPECT_TRUE(texto.contains("Harbour at dawn"));
    EXPECT_TRUE(texto.contains("Oil on canvas"));
    EXPECT_FALSE(texto.contains("Other work"));

    // With nothing selected the print panel still comes.
    s.matrizObras->setSelectedObjects({});
    Answers otra;
    // Cancelling is enough here, as only the appearance of the dialog is checked and no file is
    // read.
    otra.cancel();
    itemDeMenu(s, "tarjetaMI")->trigger();
    EXPECT_EQ(otra.shown(Answers::Step::Kind::PrintDialog).size(), 1u);
}

TEST_F(Obras, ARowOfTheCollectionsTableOpensThatCollectionInItsSection) {
    KRMColeccionMO* marinas = coleccion("Marinas");
    coleccion("Retratos");
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->showWindow();
    KRMObrasVCtr* s = consola->obrasVCtr();
    s->mostrarPorColeccion();
    auto* pila = consola->window()->findChild<QStackedWidget*>("pila");
    const int filas = int(s->matrizColecciones->arrangedObjects().size());
    // These are the nearest rows outside the table, one before the first and one after the last.
    // Both must leave the artworks section on show; -1 is also what Qt gives as the row of an
    // invalid index.
    for (int fuera : {-1, filas}) {
        SCOPED_TRACE(fuera);
        s->abrirVistaColeccion(fuera);
        EXPECT_EQ(pila->currentWidget(), s->view());
    }
    // The program's seeded data and the table's sorting make the row unpredictable, so it is
    // looked up.
    const int fila = int(s->matrizColecciones->arrangedObjects().indexOf(marinas));
    ASSERT_GE(fila, 0);
    // Emitting the table's own signal, instead of calling abrirVistaColeccion, also covers the
    // connection between the two.
    emit s->tablaColecciones->doubleClicked(s->tablaColecciones->model()->index(fila, 0));
    KRMColeccionesVCtr* colecciones = consola->coleccionesVCtr();
    EXPECT_EQ(pila->currentWidget(), colecciones->view());
    EXPECT_EQ(colecciones->matrizColecciones->selectedObjects(), kit::data::ObjectList{marinas});
}

TEST_F(Obras, TheMuseumHangsTheArtworkSelectedInTheSection) {
    KRMObraMO* o = obra("Harbour at dawn");
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->showWindow();
    KRMObrasVCtr* s = consola->obrasVCtr();
    s->mostrarTodas();
    s->matrizObras->setSelectedObjects({o});
    s->museoTI->trigger();
    auto* pila = consola->window()->findChild<QStackedWidget*>("pila");
    EXPECT_EQ(pila->currentWidget(), consola->museoVCtr()->view());
    // The comparison is between pointers: the museum works on the section's own controller, so it
    // shares its selection instead of holding a copy.
    EXPECT_EQ(consola->museoVCtr()->matrizObras(), s->matrizObras);
}

TEST_F(Obras, TheInfoPaneReopensAtItsSmallestWidthAndOnlyTheSidePanesCollapse) {
    KRMObrasVCtr& s = seccion();
    kit::ui::SplitView* split = s.splitPrincipal;
    // Moving the second divider to the far right edge leaves no room for the info pane, which
    // collapses it.
    split->setPosition(split->width(), 1);
    ASSERT_TRUE(split->isSubviewCollapsed(2));
    s.mostrarHistoria();
    // Showing a tab of the info pane must first reopen the pane, here at 384 pixels. The second
    // call finds it open and changes the title.
    EXPECT_EQ(split->sizes().at(2), 384);
    EXPECT_EQ(s.tituloToolbarLb->text(), "History");
    s.mostrarDescripcion();
    EXPECT_EQ(s.tituloToolbarLb->text(), "Description");

    // A double click on a divider collapses the side pane beside it, and another opens it again
    // at the width it had; the grid never collapses.
    const QList<int> antes = split->sizes();
    for (int divisor : {0, 1}) {
        SCOPED_TRACE(divisor);
        // Divider 0 lies between panes 0 and 1, divider 1 between panes 1 and 2. The side pane is
        // therefore 0 for the first and 2 for the second, with the grid as pane 1 in both.
        const int panel = divisor == 0 ? 0 : 2;
        // QSplitter counts a hidden handle 0 before the first pane, so divider n is handle n + 1.
        QWidget* asa = split->handle(divisor + 1);
        QTest::mouseDClick(asa, Qt::LeftButton, {}, asa->rect().center());
        EXPECT_TRUE(split->isSubviewCollapsed(panel));
        EXPECT_FALSE(split->isSubviewCollapsed(1));
        QTest::mouseDClick(asa, Qt::LeftButton, {}, asa->rect().center());
        EXPECT_EQ(split->sizes().at(panel), antes.at(panel));
    }
    // The section's own answers for the grid are asked directly, since the double clicks above
    // show only the result of the two together.
    EXPECT_FALSE(s.splitViewCanCollapseSubview(split, 1));
    EXPECT_FALSE(s.splitViewShouldCollapseSubviewForDoubleClick(split, 1, 0));
    EXPECT_EQ(split->sizes(), antes);
}

TEST_F(Obras, ADoubleClickOnThePhotoWellOpensTheEditorOnTheSelectedArtwork) {
    KRMObraMO* o = obra("With photo");
    ASSERT_TRUE(o->importarImagenOriginalWithDesdeURL(QUrl::fromLocalFile(obras_tests::jpeg("foto.jpg"))));
    obra("Other");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    s.matrizObras->setSelectedObjects({o});
    // The well gets its picture some time after the selection changes, so the test waits for it
    // before opening the editor.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.cargador->imagenCG().isNull(); }));

    QTest::mouseDClick(s.cargador, Qt::LeftButton);
    KRMEditorWCtr* editor = app.delegado().editorWCtr();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
    // The editor works on the same controller as the section, which is how it finds the selected
    // artwork.
    EXPECT_EQ(editor->matrizDeFoto, s.matrizObras);
    EXPECT_FALSE(editor->imagenOriginalCI.isNull());

    // The same editor serves every later opening.
    QWidget* ventana = editor->window();
    QTest::mouseDClick(s.cargador, Qt::LeftButton);
    EXPECT_EQ(app.delegado().editorWCtr(), editor);
    EXPECT_EQ(editor->window(), ventana);
    editor->close();
}

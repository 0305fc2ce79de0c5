/*
 * Drives the artworks grid through real clicks, searches and key presses and compares it with the
 * section's controller, matrizObras. Each fixture test makes its records, opens the section and
 * calls mostrarTodas before it looks at cells. Selection is checked in both directions, since the
 * grid and the controller each update the other. Layout expectations come from
 * disposicionColumnas, whose arithmetic the first test pins down with fixed numbers. Thumbnails,
 * resizes and repaints finish later than the call that causes them, so those checks wait first.
 */
#include "ObrasFixture.h"
#include "PostedEvents.h"

#include "images/ItemCelda.h"
#include "images/KRMCargador.h"

#include "kit/bind/GridView.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using obras_tests::Obras;

TEST(ColumnasDeLaGrilla, FitWholeCellsCentredAndNeverLessThanOne) {
    struct Caso {
        double ancho, espacio, celda;
        int columnas, inset;
    };
    // In the first case three cells and two gaps take 3 * 300 + 2 * 10 = 920 of 1000, and half of
    // the 80 left over is the inset, 40. In the second, 6 * 150 + 5 * 10 = 950 leaves 25 a side. A
    // gap counts only between cells, so 310 holds a single cell of 300 with 5 on each side.
    const Caso casos[] = {
        {1000, 10, 300, 3, 40},
        {1000, 10, 150, 6, 25},
        {310, 10, 300, 1, 5},
        // Narrower than one cell: one column at the left, never a negative inset.
        {200, 10, 300, 1, 0},
        {0, 10, 150, 1, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ancho);
        const KRMObrasVCtr::Disposicion d = KRMObrasVCtr::disposicionColumnas(c.ancho, c.espacio, c.celda);
        EXPECT_EQ(d.columnas, c.columnas);
        EXPECT_EQ(d.inset, c.inset);
    }
}

TEST_F(Obras, TheGridCentresItsColumnsAsItsWidthAndCellSizeChange) {
    for (int i = 0; i < 8; ++i)
        obra(QStringLiteral("o%1").arg(i));
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    kit::bind::GridView* grilla = s.obrasCV;
    s.agrandarMiniaturas();
    // The viewport's width, not the window's: it is the space the columns are laid out in.
    const int ancho = grilla->viewport()->width();
    const KRMObrasVCtr::Disposicion grande = KRMObrasVCtr::disposicionColumnas(ancho, 10, 300);
    EXPECT_EQ(grilla->sectionInset(), QMargins(grande.inset, 8, grande.inset, 8));
    EXPECT_EQ(grilla->columnCount(), grande.columnas);
    EXPECT_EQ(grilla->visualRect(0).left(), grande.inset);
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1.
    EXPECT_EQ(grilla->visualRect(grande.columnas - 1).right(), ancho - grande.inset - 1);

    // The viewport keeps its width here, so only the cell size, 300 to 150, accounts for the new
    // columns.
    s.achicarMiniaturas();
    const KRMObrasVCtr::Disposicion chica = KRMObrasVCtr::disposicionColumnas(ancho, 10, 150);
    EXPECT_EQ(grilla->itemSize(), QSize(150, 228));
    EXPECT_EQ(grilla->sectionInset(), QMargins(chica.inset, 8, chica.inset, 8));
    EXPECT_EQ(grilla->columnCount(), chica.columnas);

    // A wider window widens only the grid, which lays its columns out again.
    const QList<int> antes = s.splitPrincipal->sizes();
    // 320 is twice a cell and its gap, 2 * (150 + 10), so the wider grid has room for exactly two
    // more columns.
    s.view()->resize(s.view()->width() + 320, s.view()->height());
    // The new size reaches the viewport through the splitter's layout, so wait for it before
    // reading any pane.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grilla->viewport()->width() == ancho + 320; }));
    EXPECT_EQ(s.splitPrincipal->sizes().at(0), antes.at(0));
    EXPECT_EQ(s.splitPrincipal->sizes().at(2), antes.at(2));
    EXPECT_EQ(grilla->columnCount(), KRMObrasVCtr::disposicionColumnas(ancho + 320, 10, 150).columnas);
}

TEST_F(Obras, GridAndControllerSelectionFollowEachOther) {
    KRMObraMO* primera = obra("primera");
    KRMObraMO* segunda = obra("segunda");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    kit::bind::GridView* grilla = s.obrasCV;
    // The newest artwork comes first: segunda is at index 0 and primera at index 1, which the
    // clicks and indexes below rely on.
    ASSERT_EQ(grilla->numberOfItems(), 2);

    // A click on a cell selects its record, so the info pane and the well show it.
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, grilla->visualRect(1).center());
    EXPECT_EQ(s.matrizObras->selectedObjects(), kit::data::ObjectList{primera});
    EXPECT_EQ(grilla->selectionIndexes(), QList<int>{1});

    // The other direction: the controller is set by code and the grid must follow without a click.
    s.matrizObras->setSelectedObjects({segunda});
    EXPECT_EQ(grilla->selectionIndexes(), QList<int>{0});

    // A click on empty space clears the grid, but the controller keeps one: the grid shows it.
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, QPoint(grilla->viewport()->width() - 2, 500));
    // Compared with the controller, not with a fixed index, since what matters is that both agree
    // after the click.
    EXPECT_EQ(grilla->selectionIndexes(), s.matrizObras->selectionIndexes());
}

TEST_F(Obras, AnEmptyGridDoesNotScrollAndANewArtworkTurnsScrollingBackOn) {
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    EXPECT_EQ(s.obrasCV->numberOfItems(), 0);
    EXPECT_FALSE(s.obrasCV->verticalScrollElasticity());
    // Added through the controller, not the grid, so the grid has to notice the change itself.
    s.matrizObras->add();
    EXPECT_EQ(s.obrasCV->numberOfItems(), 1);
    EXPECT_TRUE(s.obrasCV->verticalScrollElasticity());
}

TEST_F(Obras, CellsShowThePhotoDecodedAtTheirPixelSize) {
    KRMObraMO* conFoto = obra("con foto");
    ASSERT_TRUE(
        conFoto->importarImagenOriginalWithDesdeURL(QUrl::fromLocalFile(obras_tests::jpeg("rojo.jpg"))));
    obra("sin foto");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    kit::bind::GridView* grilla = s.obrasCV;
    ASSERT_EQ(grilla->numberOfItems(), 2);
    // Looked up so that the test does not depend on the order of the two records.
    const int indice = grilla->objectAt(0) == conFoto ? 0 : 1;
    // Painting is what asks for the thumbnail. The grab below paints once more, after decoding has
    // finished, so it can show the photo.
    grilla->viewport()->repaint();
    ASSERT_TRUE(s.celdaObra()->miniaturas().waitForDone(10000));

    const QImage vista = grilla->viewport()->grab().toImage();
    const QRect foto = ItemCelda::marcoFoto(grilla->visualRect(indice));
    // The photo (red left half, blue right half) fills the photo frame's width.
    const QColor izquierda = vista.pixelColor(foto.left() + foto.width() / 4, foto.center().y());
    const QColor derecha = vista.pixelColor(foto.right() - foto.width() / 4, foto.center().y());
    // Samples lie a quarter of the width in from each side, clear of the colour seam in the middle
    // and of the frame's edges. JPEG shifts colours a little, so these are thresholds and not
    // exact values.
    EXPECT_GT(izquierda.red(), 200);
    EXPECT_LT(izquierda.blue(), 60);
    EXPECT_GT(derecha.blue(), 200);
    EXPECT_LT(derecha.red(), 60);
    // Decoded for the cell, never the whole file.
    const QImage miniatura = s.celdaObra()->miniaturas().thumbnail(
        conFoto->fotoNormalRuta(), conFoto->versionImagen(),
        int(std::ceil(std::max(foto.width(), foto.height()) * grilla->devicePixelRatioF())));
    ASSERT_FALSE(miniatura.isNull());
    // The file is 640 pixels wide, so a decode of the whole of it would exceed the frame.
    EXPECT_LE(std::max(miniatura.width(), miniatura.height()), foto.width());

    // A new photo raises the record's image version, and the cell shows it.
    const qint64 antes = conFoto->versionImagen();
    ASSERT_TRUE(
        conFoto->importarImagenOriginalWithDesdeURL(QUrl::fromLocalFile(obras_tests::jpeg("otra.jpg"))));
    // The version is handed to thumbnail() beside the path, so a higher one makes a different
    // request even where the path stays the same.
    EXPECT_GT(conFoto->versionImagen(), antes);
}

TEST_F(Obras, ADoubleClickOnACellAsksForThePhotoEditorWithoutChangingTheSelection) {
    KRMObraMO* o = obra("con foto");
    ASSERT_TRUE(o->importarImagenOriginalWithDesdeURL(QUrl::fromLocalFile(obras_tests::jpeg("foto.jpg"))));
    obra("otra");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    kit::bind::GridView* grilla = s.obrasCV;
    const int indice = grilla->objectAt(0) == o ? 0 : 1;
    // The grid takes the double click, but the request is announced by the well, so the spy
    // listens there.
    QSignalSpy pedidos(s.cargador.data(), &KRMCargador::edicionPedida);
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, grilla->visualRect(indice).center());
    QTest::mouseDClick(grilla->viewport(), Qt::LeftButton, {}, grilla->visualRect(indice).center());
    // One request for the whole sequence: the single click that came first must only select.
    EXPECT_EQ(pedidos.count(), 1);
    EXPECT_EQ(s.matrizObras->selectedObjects(), kit::data::ObjectList{o});
}

// The list gets shorter before the selection is told: the grid must not pass on its indexes of before.
TEST_F(Obras, TheSelectedArtworkStaysSelectedThroughASearchAndARemovalSelectsItsNeighbour) {
    obra("Faro");
    KRMObraMO* mar = obra("Mar");
    obra("Puerto");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    kit::bind::GridView* grilla = s.obrasCV;
    // Newest first again, so Mar sits in the middle, with a neighbour on each side that a stale
    // index could pick by mistake.
    ASSERT_EQ(titulosEnGrilla(), (QStringList{"Puerto", "Mar", "Faro"}));
    auto* nombre = hijo<QLineEdit>("nombreTF");

    // The texts narrow, keep, widen and narrow the list again. By title, Mar is at index 0 for
    // "Ma" and "Mar", at 1 once the text is empty, and back at 0 for "a", where Faro follows it.
    for (const char* texto : {"Ma", "Mar", "", "a"}) {
        SCOPED_TRACE(texto);
        // This click happens under the previous round's search, so Mar's position is looked up
        // each time.
        QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {},
                          grilla->visualRect(int(s.matrizObras->arrangedObjects().indexOf(mar))).center());
        ASSERT_EQ(s.matrizObras->selectedObjects(), kit::data::ObjectList{mar});
        s.obrasSF->setText(QString::fromLatin1(texto));
        EXPECT_EQ(s.matrizObras->selectedObjects(), kit::data::ObjectList{mar});
        EXPECT_EQ(grilla->selectionIndexes(), s.matrizObras->selectionIndexes());
        // The title field shows the selected record, so a selection that slipped even to a
        // neighbour would appear here.
        EXPECT_EQ(nombre->text(), "Mar");
    }

    s.obrasSF->setText("ar");
    ASSERT_EQ(titulosEnGrilla(), (QStringList{"Mar", "Faro"}));
    s.obrasSF->clear();
    // With the search cleared, index 2 is Faro, the last item. Removing it leaves no item at that
    // index, so the selection has to move back to Mar at index 1.
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, grilla->visualRect(2).center());
    s.quitarObraTI->trigger();
    ASSERT_EQ(titulosEnGrilla(), (QStringList{"Puerto", "Mar"}));
    EXPECT_EQ(s.matrizObras->selectedObjects(), kit::data::ObjectList{mar});
    EXPECT_EQ(grilla->selectionIndexes(), QList<int>{1});
    EXPECT_EQ(nombre->text(), "Mar");
}

TEST_F(Obras, ACellRepaintsWhenItsTitleIsTyped) {
    KRMObraMO* mar = obra("Mar");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    s.matrizObras->setSelectedObjects({mar});
    QWidget* celdas = s.obrasCV->viewport();
    struct Pinturas : QObject {
        int veces = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // Adds one for a paint event and nothing for others. Returning false lets the viewport
            // still handle the event.
            veces += e->type() == QEvent::Paint;
            return false;
        }
    } pinturas;
    celdas->installEventFilter(&pinturas);
    // Paints already asked for are not the edit's.
    ASSERT_TRUE(testing_support::postedEventsDelivered());
    pinturas.veces = 0;

    auto* nombre = hijo<QLineEdit>("nombreTF");
    nombre->setFocus();
    nombre->selectAll();
    QTest::keyClicks(nombre, "Mareas");
    // Return ends the editing, and the record is expected to hold the new title right after it.
    QTest::keyClick(nombre, Qt::Key_Return);
    ASSERT_EQ(mar->value("nombre").toString(), "Mareas");
    // Qt delivers an update's paint from the event loop, so the count may still be zero here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pinturas.veces > 0; }));
    EXPECT_EQ(titulosEnGrilla(), QStringList{"Mareas"});
}

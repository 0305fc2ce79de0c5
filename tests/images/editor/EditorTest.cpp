/*
 * Drives the photo editor through its own widgets and compares what the controls and the preview
 * show with what the artwork's dictionary and the files on disk hold. The fixture supplies the
 * running program and one selected artwork; abrir stores a dictionary on it and opens the editor,
 * and can be called again and again on the same window. Settings go from the dictionary to the
 * sliders and the preview, and return to it only through the save button. The colour of the
 * picture's corners shows how far it was turned.
 */
#include "Editor.h"

#include "ImageFixtures.h"

#include "shell/KRMDelegado.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QDate>
#include <QTest>

using namespace editor_tests;
using image_fixtures::near;

namespace {

using EditorTest = Editor;

// What the user sees of a loaded photo: the picture's four corners tell its turn.
struct Esquinas {
    // The red marker starts at the top left, and a counter-clockwise quarter turn takes it to the
    // bottom left. After a clockwise quarter or a half turn both of these corners are blue, so
    // this pair cannot tell those two apart.
    QColor arribaIzquierda, abajoIzquierda;
};

// Samples ten pixels in from the edges, where blending at the border does not decide the colour.
// The picture must be at least 11 pixels wide and high, or the points fall outside it.
Esquinas esquinas(const QImage& imagen) {
    return {imagen.pixelColor(10, 10), imagen.pixelColor(10, imagen.height() - 11)};
}

// One stored dictionary and what the editor must show for it. The doubles are the sliders' own
// values and the turn in degrees; talle is the text of the width, height and percent fields.
struct CasoDeCarga {
    const char* caso;
    std::optional<QVariantMap> diccionario;
    double brillo, contraste, saturacion, exposicion, rotacion;
    QStringList talle;
};

// A key that is missing or holds no number falls back to its neutral value: 1 for contrast and
// saturation, 0 for the rest. Text is read as a number even with a space before it, so " -0.25"
// counts. A quarter turn either way swaps 1200 and 900. The brightness of the last case is written
// float(0.1f) because the stored float, widened to double, is not equal to 0.1; 0.5, 2 and 0 are
// exact in both types.
const CasoDeCarga kCargas[] = {
    {"no dictionary", std::nullopt, 0, 1, 1, 0, 0, {"1200", "900", "100"}},
    {"empty dictionary", QVariantMap(), 0, 1, 1, 0, 0, {"1200", "900", "100"}},
    {"turned", QVariantMap{{"rotacion", 90.0}}, 0, 1, 1, 0, 90, {"900", "1200", "100"}},
    {"numbers as text",
     QVariantMap{{"contraste", "1.5"}, {"brillo", " -0.25"}},
     -0.25,
     1.5,
     1,
     0,
     0,
     {"1200", "900", "100"}},
    {"not numbers",
     QVariantMap{{"saturacion", QDate(2020, 1, 1)}, {"exposicion", "abc"}, {"rotacion", "x"}},
     0,
     1,
     1,
     0,
     0,
     {"1200", "900", "100"}},
    {"all five",
     QVariantMap{{"exposicion", 0.5f},
                 {"brillo", 0.1f},
                 {"contraste", 2.0f},
                 {"saturacion", 0.0f},
                 {"rotacion", -90.0}},
     float(0.1f),
     2,
     0,
     0.5,
     -90,
     {"900", "1200", "100"}},
};

TEST_F(EditorTest, LoadsTheStoredSettings) {
    // The cases share one window, so each also checks that nothing is left of the one before:
    // "numbers as text" expects a turn of 0 right after "turned" has set 90.
    for (const CasoDeCarga& c : kCargas) {
        SCOPED_TRACE(c.caso);
        abrir(c.diccionario);
        EXPECT_DOUBLE_EQ(slider("brilloSlider")->floatValue(), c.brillo);
        EXPECT_DOUBLE_EQ(slider("contrasteSlider")->floatValue(), c.contraste);
        EXPECT_DOUBLE_EQ(slider("saturacionSlider")->floatValue(), c.saturacion);
        EXPECT_DOUBLE_EQ(slider("exposicionSlider")->floatValue(), c.exposicion);
        EXPECT_EQ(editor->rotacion, c.rotacion);
        EXPECT_EQ(talle(), c.talle);
        // Holds because the fixture's preview has room for the photo at full size; in a smaller
        // view the picture would be scaled down and the fields with it.
        EXPECT_EQ(vista()->contents().size(), QSize(c.talle[0].toInt(), c.talle[1].toInt()));
        for (const char* nombre : {"grabarBtn", "exportarBtn", "restaurarOriginalBtn", "rotarIzquierdaBtn"})
            EXPECT_TRUE(boton(nombre)->isEnabled()) << nombre;
    }
}

TEST_F(EditorTest, ShowsThePictureTurnedAsStored) {
    abrir();
    const Esquinas derecha = esquinas(vista()->contents());
    EXPECT_TRUE(near(derecha.arribaIzquierda.rgba(), kRojo, 40));
    EXPECT_TRUE(near(derecha.abajoIzquierda.rgba(), kAzul, 40));

    // A counter-clockwise quarter turn takes the top left corner to the bottom left.
    abrir(QVariantMap{{"rotacion", 90.0}});
    const Esquinas girada = esquinas(vista()->contents());
    EXPECT_TRUE(near(girada.arribaIzquierda.rgba(), kAzul, 40));
    EXPECT_TRUE(near(girada.abajoIzquierda.rgba(), kRojo, 40));
}

TEST_F(EditorTest, WithoutAPhotoEverythingIsClearedAndDisabled) {
    // The cleared state, shared by both ways of losing the photo: no picture, a size of 0 × 0 at
    // 100 percent, and controls that cannot be used.
    const auto esperarLimpio = [this] {
        EXPECT_TRUE(vista()->contents().isNull());
        EXPECT_EQ(talle(), (QStringList{"0", "0", "100"}));
        for (const char* nombre :
             {"grabarBtn", "exportarBtn", "restaurarOriginalBtn", "rotarIzquierdaBtn", "rotarDerechaBtn"})
            EXPECT_FALSE(boton(nombre)->isEnabled()) << nombre;
        for (const char* nombre : {"anchoTxt", "altoTxt", "porcentajeTalleTxt"})
            EXPECT_FALSE(campo(nombre)->isEnabled()) << nombre;
        EXPECT_FALSE(slider("brilloSlider")->isEnabled());
    };
    abrir();
    ASSERT_FALSE(vista()->contents().isNull());

    // The selection empties while the editor is open.
    app.delegado().matrizObrasMae()->setSelectedObjects({});
    esperarLimpio();

    // A record whose full-size file is gone.
    app.delegado().matrizObrasMae()->setSelectedObjects({obra});
    // Selecting the artwork again reloads it without a call to pedirEdicion. The check makes sure
    // that the second part starts from a loaded editor and does not pass on what the first part
    // left empty.
    ASSERT_FALSE(vista()->contents().isNull());
    ASSERT_TRUE(QFile::remove(obra->fotoOriginalRuta()));
    // The selection is the same as before, so the editor is asked by hand to load the photo again,
    // now that its file is gone.
    editor->pedirEdicion(app.delegado().matrizObrasMae());
    esperarLimpio();

    // Save with nothing loaded leaves the window open and changes nothing.
    const qint64 version = obra->versionImagen();
    // A save that goes through closes the window and raises versionImagen by one, so a visible
    // window and an equal number show that this one stopped early.
    editor->grabar();
    EXPECT_TRUE(editor->window()->isVisible());
    EXPECT_EQ(obra->versionImagen(), version);
}

TEST_F(EditorTest, AnotherSelectedRecordReloadsAndDropsUnsavedSettings) {
    abrir();
    slider("brilloSlider")->setValue(750);
    ASSERT_NE(slider("brilloSlider")->floatValue(), 0);

    // The second record gets its photo and its dictionary in one call. That dictionary has
    // saturation only, so the brightness moved above must drop to 0 and not carry over.
    auto* otra = dynamic_cast<KRMMO*>(app.context().insertNewObject(QStringLiteral("Obras")));
    const QImage foto = image_fixtures::marked({400, 600}, kAzul, QRect(0, 0, 10, 10), kRojo);
    ASSERT_TRUE(otra->generarYGrabarImagenOriginal(foto, {{"saturacion", 0.5f}}));
    app.delegado().matrizObrasMae()->setSelectedObjects({otra});
    EXPECT_EQ(slider("brilloSlider")->floatValue(), 0);
    EXPECT_DOUBLE_EQ(slider("saturacionSlider")->floatValue(), 0.5);
    EXPECT_EQ(talle(), (QStringList{"400", "600", "100"}));
    // Looks at the first record: changing the selection must not have saved the slider's move into
    // it on the way out.
    EXPECT_FALSE(obra->value("fotoFiltroDiccionario").toMap().contains("brillo"));
}

// A stored turn, the button pressed (0 is left, 1 is right) and the turn after it, all in degrees.
struct CasoDeGiro {
    double desde;
    int tag;
    double hasta;
};

// Left adds 90 and right subtracts 90, and a full circle in either direction becomes 0: 270 + 90 =
// 360 gives 0, and -270 - 90 = -360 gives 0 too. The sign is kept otherwise, so a right turn from
// 0 is -90 and not 270.
const CasoDeGiro kGiros[] = {
    {270, 0, 0}, {180, 0, 270}, {0, 0, 90}, {-270, 1, 0}, {0, 1, -90}, {-180, 1, -270}, {90, 1, 0},
};

TEST_F(EditorTest, TurnsByQuartersAndTheSizeFieldsFollow) {
    for (const CasoDeGiro& c : kGiros) {
        SCOPED_TRACE(c.desde);
        SCOPED_TRACE(c.tag);
        abrir(QVariantMap{{"rotacion", c.desde}});
        boton(c.tag == 0 ? "rotarIzquierdaBtn" : "rotarDerechaBtn")->click();
        EXPECT_EQ(editor->rotacion, c.hasta);
        // True when the picture lies as it was taken or upside down. fmod keeps the sign, -270
        // giving -90, which does no harm as only zero is asked for.
        const bool derecha = std::fmod(c.hasta, 180) == 0;
        EXPECT_EQ(talle(),
                  derecha ? QStringList({"1200", "900", "100"}) : QStringList({"900", "1200", "100"}));
    }

    // Four turns the same way come back to no turn; a typed size is replaced by the turned one.
    abrir();
    // If the turns merely swapped the typed size, four of them would end at 600 × 450; the fields
    // must show the full 1200 × 900 instead.
    escribir("anchoTxt", "600");
    for (int vuelta = 0; vuelta < 4; ++vuelta)
        boton("rotarIzquierdaBtn")->click();
    EXPECT_EQ(editor->rotacion, 0);
    EXPECT_EQ(talle(), (QStringList{"1200", "900", "100"}));
}

TEST_F(EditorTest, SaveStoresTheSettingsRewritesTheDerivedFilesAndUndoes) {
    abrir();
    // Taken after abrir, so these are the dictionary it stored and the files as they stood before
    // the save; the undo below must bring back exactly these.
    const QVariant anterior = obra->value("fotoFiltroDiccionario");
    const QByteArray mediaAntes = leer(obra->fotoNormalRuta());
    const QByteArray chicaAntes = leer(obra->fotoMiniaturaRuta());
    const QByteArray original = leer(obra->fotoOriginalRuta());
    const qint64 version = obra->versionImagen();

    slider("brilloSlider")->setValue(600);     // 0.2
    slider("saturacionSlider")->setValue(250); // 0.5
    boton("rotarIzquierdaBtn")->click();
    boton("grabarBtn")->click();

    const QVariantMap guardado = obra->value("fotoFiltroDiccionario").toMap();
    // QVariantMap sorts its keys, hence the alphabetical list. All five are stored, with contrast
    // and exposure at their neutral values though nobody moved them.
    EXPECT_EQ(guardado.keys(), (QStringList{"brillo", "contraste", "exposicion", "rotacion", "saturacion"}));
    EXPECT_FLOAT_EQ(guardado.value("brillo").toFloat(), 0.2f);
    EXPECT_FLOAT_EQ(guardado.value("saturacion").toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(guardado.value("contraste").toFloat(), 1.0f);
    EXPECT_FLOAT_EQ(guardado.value("exposicion").toFloat(), 0.0f);
    EXPECT_EQ(guardado.value("rotacion").toDouble(), 90.0);
    EXPECT_EQ(obra->versionImagen(), version + 1);
    EXPECT_FALSE(editor->window()->isVisible());
    EXPECT_EQ(editor->matrizDeFoto, nullptr);

    // Both derived files turned and lighter; the full-size photo untouched.
    EXPECT_EQ(leer(obra->fotoOriginalRuta()), original);
    const QImage media = decodificada(obra->fotoNormalRuta());
    const QImage chica = decodificada(obra->fotoMiniaturaRuta());
    // The turned photo is 900 × 1200. Bringing its longer side to 800 gives 900 × 800 / 1200 =
    // 600, and bringing it to 200 gives 150.
    EXPECT_EQ(media.size(), QSize(600, 800));
    EXPECT_EQ(chica.size(), QSize(150, 200));
    for (const QImage& derivada : {media, chica}) {
        const Esquinas girada = esquinas(derivada);
        // Compares channels with a margin instead of a fixed colour, since more brightness and
        // half the saturation move every channel and bring red and blue closer together.
        EXPECT_GT(girada.abajoIzquierda.red(), girada.abajoIzquierda.blue() + 60);
        EXPECT_GT(girada.arribaIzquierda.blue(), girada.arribaIzquierda.red() + 60);
        // Brightness lifts the black channels.
        EXPECT_GT(girada.arribaIzquierda.green(), 60);
    }

    // One undo puts back the dictionary and both files as they were.
    app.endEvent();
    kit::undo::UndoManager* deshacer = app.context().undoManager();
    ASSERT_TRUE(deshacer->canUndo());
    deshacer->undo();
    EXPECT_EQ(obra->value("fotoFiltroDiccionario"), anterior);
    // Byte for byte, so undo has to cover the files on disk as well as the record's value.
    EXPECT_EQ(leer(obra->fotoNormalRuta()), mediaAntes);
    EXPECT_EQ(leer(obra->fotoMiniaturaRuta()), chicaAntes);

    // Opening again after a redo shows the saved values.
    deshacer->redo();
    // The save hid the window and let go of the controller, so it must be shown and given the
    // controller again before it can load anything.
    editor->showWindow();
    editor->pedirEdicion(app.delegado().matrizObrasMae());
    EXPECT_FLOAT_EQ(float(slider("brilloSlider")->floatValue()), 0.2f);
    EXPECT_EQ(editor->rotacion, 90);
}

TEST_F(EditorTest, RestoreShowsThePhotoUnadjustedAndStoresNothingUntilSave) {
    const QVariantMap ajustes{{"brillo", 0.3f}, {"rotacion", 180.0}};
    abrir(ajustes);
    boton("restaurarOriginalBtn")->click();
    EXPECT_EQ(slider("brilloSlider")->floatValue(), 0);
    EXPECT_EQ(editor->rotacion, 0);
    // Under the stored half turn the red marker was at the bottom right; red at the top left shows
    // that the preview was redrawn and not only the sliders reset.
    EXPECT_TRUE(near(esquinas(vista()->contents()).arribaIzquierda.rgba(), kRojo, 40));
    // Closing without a save drops the restored values, and like a save it lets go of the
    // controller.
    editor->close();
    EXPECT_EQ(obra->value("fotoFiltroDiccionario").toMap(), ajustes);
    EXPECT_EQ(editor->matrizDeFoto, nullptr);

    editor->showWindow();
    editor->pedirEdicion(app.delegado().matrizObrasMae());
    boton("restaurarOriginalBtn")->click();
    boton("grabarBtn")->click();
    // Saving after a restore writes the neutral values out in full; it does not empty or remove
    // the dictionary.
    const QVariantMap neutro{
        {"exposicion", 0.0f}, {"brillo", 0.0f}, {"contraste", 1.0f}, {"saturacion", 1.0f}, {"rotacion", 0.0}};
    EXPECT_EQ(obra->value("fotoFiltroDiccionario").toMap(), neutro);
}

// The working image is the photo bounded by the preview's larger side, shown fitted and centred.
TEST_F(EditorTest, PreviewsTheAdjustedPhotoFittedIntoTheView) {
    // Lifts the size the fixture gave the preview, so that the window's layout decides it and the
    // photo no longer fits at full size.
    vista()->setMinimumSize(480, 360);
    vista()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    editor->window()->resize(1000, 640);
    // The new layout arrives through the event loop. It must be in place before abrir, because the
    // working image is bounded by the size the view has when the photo is loaded.
    QTRY_VERIFY(vista()->width() < 1000);
    abrir(QVariantMap{{"exposicion", 0.6f}, {"contraste", 1.4f}, {"saturacion", 1.5f}});
    const int lado = std::max(vista()->width(), vista()->height());
    const QImage mostrada = vista()->contents();
    EXPECT_EQ(std::max(mostrada.width(), mostrada.height()), lado);
    EXPECT_EQ(talle(),
              (QStringList{QString::number(mostrada.width()), QString::number(mostrada.height()), "100"}));
    const QRect dibujada = vista()->contentsRect();
    // The photo is 1200 × 900, so its drawn rectangle must keep 4 : 3 whatever the shape of the
    // view; the small margin covers rounding to whole pixels.
    EXPECT_NEAR(double(dibujada.width()) / dibujada.height(), 4.0 / 3.0, 0.01);
    // One pixel of slack, as an odd remainder cannot be split evenly between the two sides.
    EXPECT_NEAR(dibujada.center().x(), vista()->rect().center().x(), 1);
    EXPECT_NEAR(dibujada.center().y(), vista()->rect().center().y(), 1);
    fotografiar(QStringLiteral("editor"));
}

TEST_F(EditorTest, UndoInTheEditorWindowIsTheProgramsUndo) {
    EXPECT_EQ(editor->windowWillReturnUndoManager(), app.context().undoManager());
}

} // namespace

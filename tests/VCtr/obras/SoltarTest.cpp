/*
 * Sends synthetic drags to the artworks section and checks what each drop leaves in the data
 * context, in the grid's selection and on disk. Drops go to the grid's viewport or to the photo
 * well, and a count of "Obras" objects taken beforehand shows whether an artwork was added. The
 * selection of matrizObras is the shared state: a new artwork is read back as its first selected
 * object, and the well replaces that object's photo when there is one.
 */
#include "ObrasFixture.h"

#include "ImageFixtures.h"

#include "images/KRMCargador.h"

#include "kit/bind/GridView.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QDropEvent>
#include <QFile>
#include <QTest>

using obras_tests::Obras;

namespace {

// Drags the data over the widget and drops it there, as the platform does; true when the drop was
// taken.
bool soltar(QWidget* sobre, const QMimeData* datos, QPoint donde = {}) {
    // QPoint(0, 0) counts as null, so a drop aimed at the exact corner also lands in the centre.
    if (donde.isNull()) donde = sobre->rect().center();
    QDragEnterEvent entrar(donde, Qt::CopyAction, datos, Qt::LeftButton, {});
    QCoreApplication::sendEvent(sobre, &entrar);
    // A refused entry ends the drag without a drop event, so false can come from either phase.
    if (!entrar.isAccepted()) return false;
    QDropEvent soltado(QPointF(donde), Qt::CopyAction, datos, Qt::LeftButton, {});
    QCoreApplication::sendEvent(sobre, &soltado);
    return soltado.isAccepted();
}

// Counts in the context rather than in the grid, so the result does not depend on what the
// navigator currently lists.
int obrasEnContexto(testing_support::StudioApp& app) {
    return int(app.context().objects(QStringLiteral("Obras")).size());
}

// One row of the table: the navigator mode and the own contact's artist flag going in, the
// expected author and collection coming out. The flag has a third state, nullopt, which the trace
// prints as "none".
struct DropCase {
    const char* modo;
    std::optional<bool> yoArtista;
    enum Autor { Nadie, Yo, Elegido } autor;
    bool enColeccion;
};

// In "Artistas" the chosen artist is the author whatever the flag says. In the other two modes the
// own contact is the author only when the flag is true, and only "Colecciones" sets a collection.
// So {"Colecciones", true} expects yo() and marinas, while {"Todas", false} expects neither.
const DropCase kSoltadas[] = {
    {"Artistas", true, DropCase::Elegido, false},
    {"Artistas", false, DropCase::Elegido, false},
    {"Artistas", std::nullopt, DropCase::Elegido, false},
    {"Colecciones", true, DropCase::Yo, true},
    {"Colecciones", false, DropCase::Nadie, true},
    {"Colecciones", std::nullopt, DropCase::Nadie, true},
    {"Todas", true, DropCase::Yo, false},
    {"Todas", false, DropCase::Nadie, false},
    {"Todas", std::nullopt, DropCase::Nadie, false},
};

} // namespace

TEST_F(Obras, APhotoDroppedOnTheGridBecomesAnArtworkOfTheNavigatorsChoice) {
    KRMColeccionMO* marinas = coleccion("Marinas");
    KRMContactoMO* ana = artista("Ana", "Painting");
    const auto foto = obras_tests::arrastre({obras_tests::jpeg("mar.jpg")});
    for (const DropCase& c : kSoltadas) {
        SCOPED_TRACE(std::string(c.modo) + " / " +
                     (c.yoArtista ? (*c.yoArtista ? "artist" : "not artist") : "none"));
        ponerYo(c.yoArtista);
        KRMObrasVCtr& s = seccion();
        s.mostrarNavegador(QString::fromLatin1(c.modo));
        if (QLatin1String(c.modo) == "Todas") s.mostrarTodas();
        // Both navigators get a selection in every mode, so a drop that reads the wrong one shows
        // up: "Todas" must leave the collection null although marinas is selected.
        s.matrizColecciones->setSelectedObjects({marinas});
        s.matrizArtistas->setSelectedObjects({ana});
        // Taken anew for each row, because the artworks of earlier rows stay in the context.
        const int antes = obrasEnContexto(app);

        ASSERT_TRUE(soltar(s.obrasCV->viewport(), foto.get()));
        ASSERT_EQ(obrasEnContexto(app), antes + 1);
        // value(0) yields null for an empty selection, so a missing artwork stops at the assertion
        // below instead of being dereferenced.
        auto* nueva = dynamic_cast<KRMObraMO*>(s.matrizObras->selectedObjects().value(0));
        ASSERT_NE(nueva, nullptr);
        kit::data::Object* autor = c.autor == DropCase::Elegido ? ana
                                   : c.autor == DropCase::Yo    ? yo()
                                                                : nullptr;
        EXPECT_EQ(nueva->toOne("autor_rel"), autor);
        // The discipline comes from the author's primary one; without an author it must stay null.
        EXPECT_EQ(nueva->toOne("disciplina_rel"), autor ? autor->toOne("disciplinaPrimaria_rel") : nullptr);
        EXPECT_EQ(nueva->toOne("coleccion_rel"), c.enColeccion ? marinas : nullptr);
        EXPECT_TRUE(QFile::exists(nueva->fotoNormalRuta()));
        // Saved with its photo: the files on disk and the record in the store agree.
        EXPECT_FALSE(app.context().hasChanges());
        EXPECT_EQ(s.obrasCV->selectionIndexes(), s.matrizObras->selectionIndexes());
        app.endEvent();
    }
}

TEST_F(Obras, ThreeFilesDroppedAtOnceMakeOneArtwork) {
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    const auto fotos = obras_tests::arrastre(
        {obras_tests::jpeg("uno.jpg"), obras_tests::jpeg("dos.jpg"), obras_tests::jpeg("tres.jpg")});
    const int antes = obrasEnContexto(app);
    // The first drop of a new user lands on an empty grid, anywhere in it.
    ASSERT_EQ(s.obrasCV->numberOfItems(), 0);
    // The point is near the bottom left corner and is not null, so soltar keeps it instead of
    // moving it to the centre.
    EXPECT_TRUE(soltar(s.obrasCV->viewport(), fotos.get(), QPoint(5, s.obrasCV->viewport()->height() - 5)));
    EXPECT_EQ(obrasEnContexto(app), antes + 1);
    EXPECT_EQ(s.obrasCV->numberOfItems(), 1);
}

TEST_F(Obras, DropsThatCannotMakeAPhotoAreRefusedAndAddNothing) {
    QByteArray truncado = image_fixtures::encoded(QImage(400, 300, QImage::Format_RGB32), "JPEG", 90);
    // Half of the encoded bytes still start as a JPEG under a .jpg name, but the rest of the image
    // data is gone.
    truncado.chop(truncado.size() / 2);
    const QString roto = image_fixtures::saved("roto.jpg", truncado);
    const QString texto = image_fixtures::saved("notas.txt", "no es una foto");
    auto soloTexto = std::make_unique<QMimeData>();
    soloTexto->setText("just words");

    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    const int antes = obrasEnContexto(app);
    // The temporary data lives until the end of the full expression, so the pointer stays valid
    // through both events.
    EXPECT_FALSE(soltar(s.obrasCV->viewport(), obras_tests::arrastre({texto}).get()));
    EXPECT_FALSE(soltar(s.obrasCV->viewport(), soloTexto.get()));
    EXPECT_EQ(s.validateDrop(s.obrasCV, soloTexto.get(), nullptr), Qt::IgnoreAction);
    // A damaged photo passes the type test, but would leave an artwork without a photo.
    EXPECT_FALSE(soltar(s.obrasCV->viewport(), obras_tests::arrastre({roto}).get()));
    // A cell dragged from one of the program's grids is not a new photo.
    const auto foto = obras_tests::arrastre({obras_tests::jpeg("foto.jpg")});
    // The same photo is acceptable from outside, so only the source, the third argument, can cause
    // this refusal.
    EXPECT_EQ(s.validateDrop(s.obrasCV, foto.get(), s.obrasCV), Qt::IgnoreAction);
    EXPECT_FALSE(s.acceptDrop(s.obrasCV, foto.get(), s.obrasCV));
    EXPECT_EQ(s.cargador->draggingEntered(foto.get(), s.obrasCV), Qt::IgnoreAction);
    EXPECT_EQ(obrasEnContexto(app), antes);

    // No collection chosen: the works controller cannot add.
    s.mostrarPorColeccion();
    s.matrizColecciones->setSelectionIndexes({});
    // Establishes the premise: if the controller could add, the two refusals below would prove
    // nothing about it.
    ASSERT_FALSE(s.matrizObras->canAdd());
    EXPECT_FALSE(soltar(s.obrasCV->viewport(), foto.get()));
    EXPECT_FALSE(soltar(s.cargador, foto.get()));
    EXPECT_EQ(obrasEnContexto(app), antes);
}

TEST_F(Obras, UndoingAddArtworkRemovesTheArtworkAndItsPhotoFiles) {
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    ASSERT_TRUE(soltar(s.obrasCV->viewport(), obras_tests::arrastre({obras_tests::jpeg("foto.jpg")}).get()));
    auto* nueva = dynamic_cast<KRMObraMO*>(s.matrizObras->selectedObjects().value(0));
    ASSERT_NE(nueva, nullptr);
    // The paths are copied while the artwork exists, since the files are looked for again after
    // the undo.
    const QStringList archivos = {nueva->fotoOriginalRuta(), nueva->fotoNormalRuta(),
                                  nueva->fotoMiniaturaRuta()};
    for (const QString& archivo : archivos)
        EXPECT_TRUE(QFile::exists(archivo)) << archivo.toStdString();
    app.endEvent();

    kit::undo::UndoManager* deshacer = app.context().undoManager();
    EXPECT_EQ(deshacer->undoActionName(), "Add Artwork");
    deshacer->undo();
    // The pointer is used after the undo, so the test relies on the object staying allocated and
    // only being marked as deleted.
    EXPECT_TRUE(nueva->isDeleted());
    EXPECT_EQ(s.obrasCV->numberOfItems(), 0);
    for (const QString& archivo : archivos)
        EXPECT_FALSE(QFile::exists(archivo)) << archivo.toStdString();
}

TEST_F(Obras, ThePhotoWellReplacesTheSelectedPhotoOrAddsAnArtwork) {
    KRMObraMO* o = obra("con foto");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    s.matrizObras->setSelectedObjects({o});
    const int antes = obrasEnContexto(app);
    const auto foto = obras_tests::arrastre({obras_tests::jpeg("foto.jpg")});
    // The well's handlers are called by hand in the order of a real drag: entering turns the
    // highlight on and preparing turns it off before the photo is taken.
    EXPECT_EQ(s.cargador->draggingEntered(foto.get(), nullptr), Qt::CopyAction);
    EXPECT_TRUE(s.cargador->muestraHighlight());
    EXPECT_TRUE(s.cargador->prepareForDragOperation(foto.get()));
    EXPECT_FALSE(s.cargador->muestraHighlight());
    EXPECT_TRUE(s.cargador->performDragOperation(foto.get(), true));
    // An unchanged count shows that the photo went to the selected artwork and not to a new one.
    EXPECT_EQ(obrasEnContexto(app), antes);
    EXPECT_TRUE(QFile::exists(o->fotoNormalRuta()));
    EXPECT_DOUBLE_EQ(s.cargador->opacidad(), 1.0);

    // Nothing selected: the well adds an artwork first, through the section's rules.
    s.matrizObras->setAvoidsEmptySelection(false);
    s.matrizObras->setSelectionIndexes({});
    EXPECT_DOUBLE_EQ(s.cargador->opacidad(), 0.5);
    EXPECT_TRUE(soltar(s.cargador, foto.get()));
    EXPECT_EQ(obrasEnContexto(app), antes + 1);
    auto* nueva = dynamic_cast<KRMObraMO*>(s.matrizObras->selectedObjects().value(0));
    ASSERT_NE(nueva, nullptr);
    // This test never calls ponerYo, so the fixture's default own contact becomes the author, as
    // in the {"Todas", true} row above.
    EXPECT_EQ(nueva->toOne("autor_rel"), yo());
    EXPECT_FALSE(app.context().hasChanges());
}

/*
 * Checks how the array controller adds and deletes records together with their photo files, and
 * how undo and redo carry both. A test changes records through obras, calls app.endEvent to close
 * the undo step, then drives the context's undo manager and compares the files on disk byte for
 * byte. Backup names follow the counter punteroUndoImagenes, so tests read it before the action
 * and expect offsets from that value.
 */
#include "Fotos.h"

#include "ImageFixtures.h"

#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QFile>

using namespace photos_tests;
using namespace image_fixtures;

namespace {

class ControladorTest : public Fotos {
protected:
    void SetUp() override {
        Fotos::SetUp();
        obras.setEntityName(QStringLiteral("Obras"));
        obras.setManagedObjectContext(&app.context());
    }

    // Relies on add selecting the new record. The closing endEvent keeps this setup in a step of
    // its own, so a later undo takes back the test's action and not the photo. If the cast fails,
    // the expectation records it and null is returned.
    KRMMO* obraConFotos(const QSize& tamano) {
        obras.add();
        auto* obra = dynamic_cast<KRMMO*>(obras.selectedObjects().value(0));
        EXPECT_NE(obra, nullptr);
        if (obra) {
            EXPECT_TRUE(obra->generarYGrabarImagenOriginal(marcada(tamano), {}));
        }
        app.endEvent();
        return obra;
    }

    kit::undo::UndoManager& deshacer() { return *app.context().undoManager(); }

    // A member of the derived fixture, so it is destroyed before app, whose context it was given.
    KRMContrladorMatrizConFotos obras;
};

TEST_F(ControladorTest, AddsARecordAndNamesTheUndo) {
    obras.add();
    ASSERT_EQ(obras.selectedObjects().size(), 1);
    EXPECT_EQ(deshacer().undoActionName(), "Add Artwork");
    app.endEvent();
    kit::data::Object* obra = obras.selectedObjects().first();
    deshacer().undo();
    EXPECT_TRUE(obra->isDeleted());
}

TEST_F(ControladorTest, DeletingMovesThePhotosAsideAndUndoBringsThemBack) {
    KRMMO* obra = obraConFotos({500, 400});
    const QList<QByteArray> fotos = archivos(obra);
    const QString original = obra->fotoOriginalRuta();
    // If this is 3, the deletion's backups are numbered 4, 5 and 6, and the counter stands at 9
    // once the undo and the redo have run.
    const qint64 antes = app.delegado().punteroUndoImagenes();

    obras.setSelectedObjects({obra});
    obras.remove();
    EXPECT_EQ(deshacer().undoActionName(), "Delete Artwork");
    app.endEvent();
    EXPECT_TRUE(obra->isDeleted());
    EXPECT_FALSE(QFile::exists(original));
    // Small, mid-size and full-size, in that order, straight in the private folder.
    const QString privada = carpetaPrivada();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(leer(privada + QStringLiteral("/KRM_resguardo_%1.jpg").arg(antes + 1 + i)), fotos[i]) << i;

    deshacer().undo();
    EXPECT_FALSE(obra->isDeleted());
    EXPECT_TRUE(obras.arrangedObjects().contains(obra));
    EXPECT_EQ(archivos(obra), fotos);

    deshacer().redo();
    EXPECT_TRUE(obra->isDeleted());
    EXPECT_FALSE(QFile::exists(original));
    EXPECT_EQ(app.delegado().punteroUndoImagenes(), antes + 6);
    // The first undo moved the earlier backups back, so this one depends on those the redo made.
    deshacer().undo();
    EXPECT_EQ(archivos(obra), fotos);
}

TEST_F(ControladorTest, DeletingTwoRecordsIsOneUndo) {
    // The sizes differ so that the two records' files do too, and a restore to the wrong record
    // would show.
    KRMMO* una = obraConFotos({50, 40});
    KRMMO* otra = obraConFotos({40, 50});
    const QList<QByteArray> fotosUna = archivos(una);
    const QList<QByteArray> fotosOtra = archivos(otra);
    const qint64 antes = app.delegado().punteroUndoImagenes();
    obras.setSelectedObjects({una, otra});
    obras.remove();
    app.endEvent();
    EXPECT_EQ(app.delegado().punteroUndoImagenes(), antes + 6);
    // Three empty arrays stand for three missing files, since leer gives no bytes for a file it
    // cannot open.
    EXPECT_EQ(archivos(una), (QList<QByteArray>{{}, {}, {}}));

    deshacer().undo();
    EXPECT_FALSE(una->isDeleted());
    EXPECT_FALSE(otra->isDeleted());
    EXPECT_EQ(archivos(una), fotosUna);
    EXPECT_EQ(archivos(otra), fotosOtra);
}

TEST_F(ControladorTest, RemovesNothingWhenASelectedRecordCarriesNoPhoto) {
    // The fixture's controller is tied to Obras, so this entity needs its own.
    KRMContrladorMatrizConFotos disciplinas;
    disciplinas.setEntityName(QStringLiteral("Disciplina"));
    disciplinas.setManagedObjectContext(&app.context());
    kit::data::Object* disciplina = app.context().insertNewObject(QStringLiteral("Disciplina"));
    disciplinas.addObject(disciplina);
    disciplinas.setSelectedObjects({disciplina});
    disciplinas.remove();
    EXPECT_FALSE(disciplina->isDeleted());
}

// A photo whose move fails stays in place, and undoing the deletion does not take it away.
TEST_F(ControladorTest, APhotoThatCannotBeMovedStays) {
    KRMMO* obra = obraConFotos({50, 40});
    const QList<QByteArray> fotos = archivos(obra);
    // Open to everyone, the folder no longer counts as private, so the moves fail although it can
    // be written to. The record is deleted all the same.
    QFile::setPermissions(carpetaPrivada(), QFileDevice::Permissions(0x7777));
    obras.setSelectedObjects({obra});
    obras.remove();
    app.endEvent();
    EXPECT_TRUE(obra->isDeleted());
    EXPECT_EQ(archivos(obra), fotos);
    // With no backup to bring back, undo must not clear the files first. The folder is still open,
    // so the redo's moves fail too.
    deshacer().undo();
    EXPECT_EQ(archivos(obra), fotos);
    deshacer().redo();
    EXPECT_EQ(archivos(obra), fotos);
}

} // namespace

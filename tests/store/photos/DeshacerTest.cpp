#include "Fotos.h"

#include "ImageFixtures.h"
#include "TempHome.h"

#include "store/KRMResguardo.h"

#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace photos_tests;
using namespace image_fixtures;

namespace {

using DeshacerTest = Fotos;

const QList<QByteArray> kNinguno{{}, {}, {}};

kit::undo::UndoManager& deshacer(testing_support::StudioApp& app) {
    return *app.context().undoManager();
}

QUrl guardada(const char* nombre, const QImage& imagen) {
    return QUrl::fromLocalFile(saved(nombre, encoded(imagen, "jpeg")));
}

// The move every backup and restore rests on: it never replaces what is at the target, a dangling
// link included, and a move that fails leaves the file where it was.
TEST(Resguardo, NeverMovesOverAnotherFile) {
    QTemporaryDir carpeta;
    const QString desde = carpeta.filePath("desde.jpg");
    const QString hasta = carpeta.filePath("hasta.jpg");
    const auto escribir = [](const QString& ruta, const QByteArray& bytes) {
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(bytes);
    };

    escribir(desde, "nuevo");
    escribir(hasta, "viejo");
    EXPECT_FALSE(KRMResguardo::mover(desde, hasta, "ocupado", "mover"));
    EXPECT_EQ(leer(desde), "nuevo");
    EXPECT_EQ(leer(hasta), "viejo");

    QFile::remove(hasta);
    ASSERT_TRUE(QFile::link(carpeta.filePath("falta.jpg"), hasta));
    EXPECT_FALSE(KRMResguardo::mover(desde, hasta, "ocupado", "mover"));
    EXPECT_TRUE(QFileInfo(hasta).isSymLink());
    EXPECT_EQ(leer(desde), "nuevo");

    QFile::remove(hasta);
    EXPECT_TRUE(KRMResguardo::mover(desde, hasta, "ocupado", "mover"));
    EXPECT_FALSE(KRMResguardo::existe(desde));
    EXPECT_EQ(leer(hasta), "nuevo");
    // Nothing to move: nothing happens.
    EXPECT_TRUE(KRMResguardo::mover(desde, hasta, "ocupado", "mover"));
    EXPECT_EQ(leer(hasta), "nuevo");

    EXPECT_FALSE(KRMResguardo::mover(hasta, carpeta.filePath("no/existe.jpg"), "ocupado", "mover"));
    EXPECT_EQ(leer(hasta), "nuevo");
}

TEST_F(DeshacerTest, UndoAndRedoSwapTheThreeFilesByteForByte) {
    KRMMO* obra = nuevaObra();
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(guardada("primera.jpg", marcada({900, 600}))));
    app.endEvent();
    const QList<QByteArray> primera = archivos(obra);
    obra->setValue("fotoFiltroDiccionario", QVariantMap{{"brillo", 0.2f}});
    app.endEvent();
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(guardada("segunda.jpg", marcada({300, 500}))));
    app.endEvent();
    const QList<QByteArray> segunda = archivos(obra);
    ASSERT_NE(primera, segunda);

    const qint64 version = obra->versionImagen();
    deshacer(app).undo();
    EXPECT_EQ(archivos(obra), primera);
    EXPECT_EQ(obra->value("fotoFiltroDiccionario").toMap().value("brillo").toFloat(), 0.2f);
    EXPECT_EQ(obra->versionImagen(), version + 3);
    deshacer(app).redo();
    EXPECT_EQ(archivos(obra), segunda);
    EXPECT_TRUE(obra->value("fotoFiltroDiccionario").toMap().isEmpty());
    deshacer(app).undo();
    EXPECT_EQ(archivos(obra), primera);

    // Back to no photo at all, and forward again.
    deshacer(app).undo();
    deshacer(app).undo();
    EXPECT_EQ(archivos(obra), kNinguno);
    deshacer(app).redo();
    EXPECT_EQ(archivos(obra), primera);
}

TEST_F(DeshacerTest, BackupsAreNumberedOnceAndKeptInAPrivateFolder) {
    KRMMO* obra = nuevaObra();
    for (const char* nombre : {"a.jpg", "b.jpg", "c.jpg"}) {
        ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(guardada(nombre, marcada({40, 30}))));
        app.endEvent();
    }
    deshacer(app).undo();
    deshacer(app).redo();

    // Three numbers a step from 1 on, the first import's moving nothing; the backups that the undo
    // and the redo put back are gone from the folder.
    const QStringList esperados{"KRM_resguardo_4.jpg",  "KRM_resguardo_5.jpg",  "KRM_resguardo_6.jpg",
                                "KRM_resguardo_13.jpg", "KRM_resguardo_14.jpg", "KRM_resguardo_15.jpg"};
    EXPECT_EQ(respaldos(carpetaReemplazos()), esperados);
    EXPECT_EQ(app.delegado().punteroUndoImagenes(), 15);

    struct stat datos {};
    ASSERT_EQ(lstat(QFile::encodeName(carpetaPrivada()).constData(), &datos), 0);
    EXPECT_TRUE(S_ISDIR(datos.st_mode));
    EXPECT_EQ(datos.st_mode & 0777, 0700u);
    EXPECT_EQ(datos.st_uid, geteuid());
}

// A file under the number about to be used is never overwritten: the photo it would replace stays
// too, and so do the mid-size and small files when only their backup is blocked.
TEST_F(DeshacerTest, ABackupNeverOverwritesAnotherFile) {
    KRMMO* obra = nuevaObra();
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(guardada("a.jpg", marcada({40, 30}))));
    app.endEvent();
    const QList<QByteArray> primera = archivos(obra);
    for (const int cual : {0, 1, 2}) { // the full-size, mid-size or small file's backup
        SCOPED_TRACE(cual);
        const qint64 siguiente = app.delegado().punteroUndoImagenes() + 1;
        const QString ocupado =
            carpetaReemplazos() + QStringLiteral("/KRM_resguardo_%1.jpg").arg(siguiente + cual);
        QFile viejo(ocupado);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("from yesterday");
        viejo.close();

        kit::Error error;
        EXPECT_FALSE(obra->importarImagenOriginalWithDesdeURL(guardada("b.jpg", marcada({60, 30})), &error));
        EXPECT_FALSE(error.reason.isEmpty());
        EXPECT_EQ(leer(ocupado), "from yesterday");
        EXPECT_EQ(archivos(obra), primera);
        app.endEvent();
    }
    // None of the refused imports left a step: undo takes back the first import.
    deshacer(app).undo();
    EXPECT_EQ(archivos(obra), kNinguno);
}

// When the backups have nowhere safe to go, no photo is replaced: the import is refused and the old
// files stay as they were.
TEST_F(DeshacerTest, NoPhotoIsReplacedWithoutAPrivateBackupFolder) {
    KRMMO* obra = nuevaObra();
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(guardada("a.jpg", marcada({40, 30}))));
    app.endEvent();
    const QList<QByteArray> antes = archivos(obra);
    const QString privada = carpetaPrivada();

    struct Trampa {
        const char* que;
        std::function<void()> poner;
    };
    const QString otra = testing_support::currentHome().tempFolder() + "/otra";
    const Trampa trampas[] = {
        {"open to others", [&] { QFile::setPermissions(privada, QFileDevice::Permissions(0x7777)); }},
        {"a link to another folder",
         [&] {
             QDir(privada).removeRecursively();
             QDir().mkpath(otra);
             QFile::setPermissions(otra,
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
             QFile::link(otra, privada);
         }},
        {"a file",
         [&] {
             QFile::remove(privada);
             QFile archivo(privada);
             archivo.open(QIODevice::WriteOnly);
         }},
    };
    for (const Trampa& trampa : trampas) {
        SCOPED_TRACE(trampa.que);
        trampa.poner();
        // The import says why, in the words of its one failure.
        kit::Error error;
        EXPECT_FALSE(obra->importarImagenOriginalWithDesdeURL(guardada("b.jpg", marcada({60, 30})), &error));
        EXPECT_TRUE(error.reason.contains(privada)) << qPrintable(error.reason);
        EXPECT_EQ(error.reason.contains("is a link"), QString(trampa.que).contains("link"));
        EXPECT_FALSE(obra->generarYGrabarImagenOriginal(marcada({20, 20}), {}));
        obra->generarYGrabarImagenNormal();
        EXPECT_EQ(archivos(obra), antes);
        EXPECT_TRUE(QDir(otra).isEmpty());
    }
}

// A backup name held by a folder that cannot be removed makes every move aside fail, whoever runs
// the test: neither an import, nor a rewrite, nor an undo may then remove or replace a photo.
TEST_F(DeshacerTest, NoPhotoIsReplacedWhenItsBackupFails) {
    KRMMO* obra = nuevaObra();
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(guardada("a.jpg", marcada({40, 30}))));
    app.endEvent();
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(guardada("b.jpg", marcada({30, 40}))));
    app.endEvent();
    const QList<QByteArray> antes = archivos(obra);
    const qint64 siguiente = app.delegado().punteroUndoImagenes() + 1;
    for (qint64 n = siguiente; n < siguiente + 40; ++n) {
        const QString ocupado = carpetaReemplazos() + QStringLiteral("/KRM_resguardo_%1.jpg").arg(n);
        QDir().mkpath(ocupado);
        QFile(ocupado + "/dentro").open(QIODevice::WriteOnly);
    }

    EXPECT_FALSE(obra->importarImagenOriginalWithDesdeURL(guardada("c.jpg", marcada({50, 30}))));
    EXPECT_FALSE(obra->importarImagenOriginalWithDesdeURL(guardada("c.png", marcada({50, 30}))));
    EXPECT_FALSE(obra->generarYGrabarImagenOriginal(marcada({20, 20}), {}));
    obra->generarYGrabarImagenNormal();
    app.endEvent();
    EXPECT_EQ(archivos(obra), antes);
    deshacer(app).undo();
    EXPECT_EQ(archivos(obra), antes);
}

TEST_F(DeshacerTest, RewritingWithoutAFullSizePhotoPutsTheOldFileAside) {
    KRMMO* obra = nuevaObra();
    ASSERT_TRUE(obra->generarYGrabarImagenOriginal(marcada({40, 30}), {}));
    app.endEvent();
    const QByteArray mediana = leer(obra->fotoNormalRuta());
    QFile::remove(obra->fotoOriginalRuta());
    obra->generarYGrabarImagenNormal();
    app.endEvent();
    EXPECT_FALSE(QFile::exists(obra->fotoNormalRuta()));
    deshacer(app).undo();
    EXPECT_EQ(leer(obra->fotoNormalRuta()), mediana);
}

} // namespace

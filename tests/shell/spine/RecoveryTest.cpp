#include "FaultyVfs.h"
#include "StudioApp.h"
#include "TempHome.h"

#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMInicialDB.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMO.h"

#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <gtest/gtest.h>
#include <sqlite3.h>

using testing_support::currentHome;
using testing_support::StudioApp;

namespace {

QByteArray leer(const QString& ruta) {
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

QList<QByteArray> archivos(const KRMMO* registro) {
    return {leer(registro->fotoMiniaturaRuta()), leer(registro->fotoNormalRuta()),
            leer(registro->fotoOriginalRuta())};
}

QImage color(const QColor& c) {
    QImage imagen(120, 80, QImage::Format_RGB32);
    imagen.fill(c);
    return imagen;
}

KRMMO* obraConFoto(StudioApp& app, const QColor& c) {
    KRMContrladorMatrizConFotos* obras = app.delegado().matrizObrasMae();
    obras->add();
    auto* obra = dynamic_cast<KRMMO*>(obras->selectedObjects().value(0));
    EXPECT_NE(obra, nullptr);
    if (obra) {
        EXPECT_TRUE(obra->generarYGrabarImagenOriginal(color(c), {}));
    }
    app.endEvent();
    return obra;
}

// A first run, then an artwork added and saved without a photo.
KRMMO* obraGuardadaSinFoto(StudioApp& app) {
    app.launchAndSeed();
    app.endEvent();
    KRMContrladorMatrizConFotos* obras = app.delegado().matrizObrasMae();
    obras->add();
    app.endEvent();
    app.delegado().saveAction();
    return dynamic_cast<KRMMO*>(obras->selectedObjects().value(0));
}

KRMMO* obraNumero(StudioApp& app, qint64 registroId) {
    for (kit::data::Object* objeto : app.context().objects("Obras"))
        if (objeto->value("registroId").toLongLong() == registroId) return dynamic_cast<KRMMO*>(objeto);
    return nullptr;
}

QStringList respaldos() {
    const QString carpeta = currentHome().dataFolder() + "/resguardos";
    QStringList todos = QDir(carpeta).entryList({"KRM_resguardo_*", "indice"}, QDir::Files);
    for (const QString& nombre : QDir(carpeta + "/Quirelo").entryList({"KRM_resguardo_*"}, QDir::Files))
        todos << "Quirelo/" + nombre;
    return todos;
}

void ejecutar(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(currentHome().dataFolder() + "/Quirelo.krmrdb").constData(), &db),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

// The run ends (a crash: no save, no quit) after a deletion: the store still holds the record, and
// the next start brings its photo files back. Backups of the crashed run are never overwritten and
// go once the next quit has saved.
TEST(Recovery, ADeletedRecordsPhotosComeBackWhenItsDeletionWasNeverSaved) {
    qint64 numero = 0;
    QList<QByteArray> fotos;
    QByteArray reemplazada;
    {
        StudioApp app;
        app.launchAndSeed();
        app.endEvent();
        KRMMO* obra = obraConFoto(app, Qt::red);
        reemplazada = leer(obra->fotoOriginalRuta());
        ASSERT_TRUE(obra->generarYGrabarImagenOriginal(color(Qt::green), {}));
        app.endEvent();
        app.delegado().saveAction();
        numero = obra->value("registroId").toLongLong();
        fotos = archivos(obra);

        KRMContrladorMatrizConFotos* obras = app.delegado().matrizObrasMae();
        obras->setSelectedObjects({obra});
        obras->remove();
        app.endEvent();
        ASSERT_FALSE(
            QFile::exists(currentHome().dataFolder() + QString("/imagenes/krm %1 original.jpg").arg(numero)));
    }
    const QStringList dejados = respaldos();
    ASSERT_FALSE(dejados.isEmpty());

    StudioApp app;
    app.launch();
    KRMMO* obra = obraNumero(app, numero);
    ASSERT_NE(obra, nullptr);
    EXPECT_EQ(archivos(obra), fotos);

    // The red photo put aside when the green one came stays as it is through this run's backups.
    const QString rojo = currentHome().dataFolder() + "/resguardos/Quirelo/KRM_resguardo_4.jpg";
    ASSERT_EQ(leer(rojo), reemplazada);
    for (const QColor& c : {QColor(Qt::blue), QColor(Qt::yellow)}) {
        ASSERT_TRUE(obra->generarYGrabarImagenOriginal(color(c), {}));
        app.endEvent();
    }
    EXPECT_EQ(leer(rojo), reemplazada);
    EXPECT_EQ(app.delegado().punteroUndoImagenes(), 12);

    EXPECT_EQ(app.delegado().applicationShouldTerminate(), kit::ui::TerminateReply::TerminateNow);
    EXPECT_EQ(respaldos(), QStringList{});
}

// However the counter was left (absent, not a number, behind), the next record takes a number no
// record has.
TEST(Recovery, ThePhotoCounterIsNeverBehindTheRecords) {
    const char* const casos[] = {
        "UPDATE \"Configuracion\" SET \"punteroFotos\" = NULL",
        "UPDATE \"Configuracion\" SET \"punteroFotos\" = 'many'",
        "UPDATE \"Configuracion\" SET \"punteroFotos\" = 2",
    };
    qint64 mayor = 0;
    {
        StudioApp app;
        app.launchAndSeed();
        app.endEvent();
        for (int i = 0; i < 3; ++i)
            mayor = obraConFoto(app, Qt::red)->value("registroId").toLongLong();
        app.delegado().saveAction();
    }
    for (const char* caso : casos) {
        SCOPED_TRACE(caso);
        ejecutar(caso);
        StudioApp app;
        app.launch();
        KRMMO* nueva = obraConFoto(app, Qt::blue);
        EXPECT_EQ(nueva->value("registroId").toLongLong(), mayor + 1);
        EXPECT_EQ(leer(obraNumero(app, mayor)->fotoNormalRuta()).isEmpty(), false);
        EXPECT_FALSE(app.context().undoManager()->canUndo() &&
                     app.context().undoManager()->undoActionName().isEmpty());
        app.context().undoManager()->undo(); // the new record goes; the repair stays
        app.delegado().saveAction();
    }
}

// The disk fills up while the store's log is written back after a save that succeeded: the next
// launch opens the store with everything saved.
TEST(Recovery, AFullDiskAfterASuccessfulSaveLeavesANormalNextLaunch) {
    int obras = 0;
    {
        testing_support::FaultyVfs disco;
        StudioApp app;
        app.launchAndSeed();
        app.endEvent();
        for (int i = 0; i < 200; ++i) {
            kit::data::Object* obra = app.context().insertNewObject("Obras");
            obra->setValue("nombre", QStringLiteral("Obra %1").arg(i));
            obra->setValue("descripcion", QString(500, u'x'));
        }
        app.delegado().saveAction();
        obras = app.context().objects("Obras").size();
        ASSERT_EQ(obras, 200);
        disco.failWritesAfter(4096);
        EXPECT_EQ(app.delegado().applicationShouldTerminate(), kit::ui::TerminateReply::TerminateNow);
    }
    ASSERT_GT(QFileInfo(currentHome().dataFolder() + "/Quirelo.krmrdb-wal").size(), 0);

    StudioApp app;
    app.launch();
    EXPECT_TRUE(app.delegado().consolaWCtr()->window()->isVisible());
    EXPECT_EQ(app.context().objects("Obras").size(), obras);
}

// An import undone before the run ended left the record without a photo on purpose: the next start
// does not bring the undone photo back.
TEST(Recovery, AnUndoneImportStaysUndoneAfterACrash) {
    qint64 numero = 0;
    {
        StudioApp app;
        KRMMO* obra = obraGuardadaSinFoto(app);
        ASSERT_NE(obra, nullptr);
        numero = obra->value("registroId").toLongLong();
        ASSERT_TRUE(obra->generarYGrabarImagenOriginal(color(Qt::red), {}));
        app.endEvent();
        app.context().undoManager()->undo();
        ASSERT_EQ(archivos(obra), (QList<QByteArray>{{}, {}, {}}));
    }
    StudioApp app;
    app.launch();
    KRMMO* obra = obraNumero(app, numero);
    ASSERT_NE(obra, nullptr);
    EXPECT_EQ(archivos(obra), (QList<QByteArray>{{}, {}, {}}));
}

namespace {

// The files put aside in the data folder of `casa`.
QMap<QString, QByteArray> apartadas(const testing_support::TempHome& casa = currentHome()) {
    const QString carpeta = casa.dataFolder() + "/resguardos/apartadas";
    QMap<QString, QByteArray> todas;
    for (const QString& nombre : QDir(carpeta).entryList(QDir::Files))
        todas.insert(nombre, leer(carpeta + u'/' + nombre));
    return todas;
}

} // namespace

// Whatever happened to a record's photo since its last save, a run that ends before the next save
// leaves the record with the files of that save; a file written after it is put aside, whole.
TEST(Recovery, APhotoChangedAfterTheLastSaveGivesWayToTheSavedOne) {
    // 'r', 'g', 'b': a photo of that colour comes; 's': save; 'u': undo; 'd': redo.
    const struct {
        const char* que;
        const char* pasos;
    } casos[] = {
        {"a replaced photo", "rsg"},
        {"a photo on a record saved without one", "sg"},
        {"a photo replaced twice", "rsgb"},
        {"a replacement saved", "rsgs"},
        {"a saved replacement undone", "rsgsu"},
        {"an undone and redone replacement", "rsgud"},
        {"an undone replacement of a photo saved after another", "rgsbu"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        testing_support::TempHome casa;
        qint64 numero = 0;
        QList<QByteArray> guardados;
        QList<QByteArray> despues;
        {
            StudioApp app;
            KRMMO* obra = obraGuardadaSinFoto(app);
            ASSERT_NE(obra, nullptr);
            numero = obra->value("registroId").toLongLong();
            guardados = archivos(obra);
            for (const char* paso = caso.pasos; *paso; ++paso) {
                kit::undo::UndoManager* deshacer = app.context().undoManager();
                switch (*paso) {
                case 's':
                    app.delegado().saveAction();
                    guardados = archivos(obra);
                    break;
                case 'u':
                    deshacer->undo();
                    break;
                case 'd':
                    deshacer->redo();
                    break;
                default:
                    const QColor c = *paso == 'r'   ? QColor(Qt::red)
                                     : *paso == 'g' ? QColor(Qt::green)
                                                    : QColor(Qt::blue);
                    ASSERT_TRUE(obra->generarYGrabarImagenOriginal(color(c), {}));
                }
                app.endEvent();
            }
            despues = archivos(obra);
        }
        {
            StudioApp app;
            app.launch();
            KRMMO* obra = obraNumero(app, numero);
            ASSERT_NE(obra, nullptr);
            EXPECT_EQ(archivos(obra), guardados);
            if (despues != guardados) {
                const QString nombre = QString("krm %1 original.jpg").arg(numero);
                EXPECT_EQ(apartadas(casa).value(nombre), despues[2]);
            }
            EXPECT_EQ(app.delegado().applicationShouldTerminate(), kit::ui::TerminateReply::TerminateNow);
        }
        // The quit's cleaning keeps the saved files, and what was put aside.
        StudioApp app;
        app.launch();
        EXPECT_EQ(archivos(obraNumero(app, numero)), guardados);
        EXPECT_EQ(apartadas(casa).isEmpty(), despues == guardados);
    }
}

// A record added and given a photo, and then never saved, is gone after the crash; its photo files
// are put aside, and the next new record takes a number of its own and shows no photo.
TEST(Recovery, TheUnsavedRecordsPhotoIsPutAsideAndItsNumberIsNotGivenAgain) {
    qint64 numero = 0;
    QList<QByteArray> fotos;
    {
        StudioApp app;
        app.launchAndSeed();
        app.endEvent();
        KRMMO* obra = obraConFoto(app, Qt::red);
        ASSERT_NE(obra, nullptr);
        numero = obra->value("registroId").toLongLong();
        fotos = archivos(obra);
        ASSERT_FALSE(fotos[2].isEmpty());
    }
    StudioApp app;
    app.launch();
    EXPECT_EQ(obraNumero(app, numero), nullptr);
    for (const char* final : {" original.jpg", " mid.jpg", " low.jpg"})
        EXPECT_FALSE(
            QFile::exists(currentHome().dataFolder() + QString("/imagenes/krm %1").arg(numero) + final));
    const QMap<QString, QByteArray> puestas = apartadas();
    EXPECT_EQ(puestas.value(QString("krm %1 low.jpg").arg(numero)), fotos[0]);
    EXPECT_EQ(puestas.value(QString("krm %1 mid.jpg").arg(numero)), fotos[1]);
    EXPECT_EQ(puestas.value(QString("krm %1 original.jpg").arg(numero)), fotos[2]);

    KRMContrladorMatrizConFotos* obras = app.delegado().matrizObrasMae();
    obras->add();
    auto* nueva = dynamic_cast<KRMMO*>(obras->selectedObjects().value(0));
    ASSERT_NE(nueva, nullptr);
    EXPECT_GT(nueva->value("registroId").toLongLong(), numero);
    EXPECT_EQ(archivos(nueva), (QList<QByteArray>{{}, {}, {}}));
}

// A store whose settings row is gone still holds a studio: it opens in the console with new
// settings, without the first run's seeding, and new records take numbers past the old ones.
TEST(Recovery, AStoreWithRecordsButNoSettingsGetsNewSettingsAndNoSecondStudio) {
    QMap<QString, int> cuentas;
    qint64 mayorFoto = 0;
    qint64 mayorObra = 0;
    {
        StudioApp app;
        app.launchAndSeed();
        app.endEvent();
        for (int i = 0; i < 3; ++i) {
            KRMMO* obra = obraConFoto(app, Qt::red);
            mayorFoto = obra->value("registroId").toLongLong();
            mayorObra = obra->value("codigoNumerico").toLongLong();
        }
        app.delegado().saveAction();
        for (const char* entidad : {"Obras", "Contactos", "Disciplina", "Tipo_pago", "Fletes", "Colecciones"})
            cuentas.insert(entidad, app.context().objects(entidad).size());
    }
    ejecutar("DELETE FROM \"Configuracion\"");

    {
        StudioApp app;
        app.launch();
        EXPECT_EQ(app.delegado().inicialDB()->bienvenidaWCtr(), nullptr);
        EXPECT_TRUE(app.delegado().consolaWCtr()->window()->isVisible());
        EXPECT_EQ(app.context().objects("Configuracion").size(), 1);
        EXPECT_FALSE(app.context().hasChanges()) << "the new settings are saved at once";
        for (auto cuenta = cuentas.cbegin(); cuenta != cuentas.cend(); ++cuenta)
            EXPECT_EQ(app.context().objects(cuenta.key()).size(), cuenta.value()) << qPrintable(cuenta.key());
        KRMMO* nueva = obraConFoto(app, Qt::blue);
        EXPECT_GT(nueva->value("registroId").toLongLong(), mayorFoto);
        EXPECT_GT(nueva->value("codigoNumerico").toLongLong(), mayorObra);
        app.delegado().saveAction();
    }
    StudioApp app;
    app.launch();
    EXPECT_EQ(app.context().objects("Configuracion").size(), 1);
}

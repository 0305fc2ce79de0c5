/*
 * Fills a studio with linked records, saves them, then opens eight console sections in turn and
 * waits until each one's list shows at least one row. The locale and clock are fixed before the
 * program starts, so dates and formats do not depend on the machine. Records go in through the
 * data context, while the sections are opened through the console, so the test covers the path
 * from store to screen. The same walk can leave a screenshot of each section.
 */
#include "StudioApp.h"

#include "shell/KRMConsolaWCtr.h"
#include "store/KRMContactoMO.h"

#include "kit/bind/GridView.h"
#include "kit/core/Clock.h"
#include "kit/data/Context.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QLocale>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kit::data::Object;

// How many records the open section shows in its list of that name.
int mostrados(QWidget* seccion, const char* lista) {
    const QString nombre = QString::fromLatin1(lista);
    // A section may list its records in a grid or in a table, so the grid is tried first.
    if (auto* grilla = seccion->findChild<kit::bind::GridView*>(nombre)) return grilla->numberOfItems();
    auto* tabla = seccion->findChild<QTableView*>(nombre);
    // -1 means there is no such list or it has no model yet, which sets it apart from an empty
    // list, whose count is 0.
    return tabla && tabla->model() ? tabla->model()->rowCount() : -1;
}

} // namespace

// A studio with a record of every kind: each section of the console, opened from the console as the
// user does, lists its own.
TEST(Recorrido, EverySectionOfTheConsoleShowsItsRecords) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    kit::Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(10, 30)));
    testing_support::StudioApp app;
    app.launchAndSeed();
    kit::data::Context& contexto = app.context();
    // Inserts straight into the context, with no section open; nothing is stored until the save
    // below.
    const auto nuevo = [&](const char* entidad) {
        return contexto.insertNewObject(QString::fromLatin1(entidad));
    };
    // The studio's own artist, whom the artworks section starts with.
    Object* artista = app.delegado().registroSoyYo();
    ASSERT_NE(artista, nullptr);
    Object* coleccion = nuevo("Colecciones");
    coleccion->setValue("nombre", "Marinas");
    Object* obra = nuevo("Obras");
    obra->setValue("nombre", "Ola");
    obra->setToOne("autor_rel", artista);
    obra->setToOne("coleccion_rel", coleccion);
    nuevo("Muestras_enc")->setValue("nombre", "Mareas");
    Object* premio = nuevo("Premios");
    premio->setValue("nombre", "Bienal");
    premio->setToOne("obra_rel", obra);
    nuevo("Prensa")->setValue("nombre", "Reseña");
    Object* contrato = nuevo("Contratos");
    contrato->setValue("titulo", "Representación");
    contrato->setToOne("contacto_rel", artista);
    Object* venta = nuevo("Operacion_enc");
    venta->setValue("numero_comprobante", 1);
    venta->setValue("fecha", kit::Clock::now());
    // Everything is saved in one go once the relations are set; if the save fails, the test stops
    // before blaming the sections.
    ASSERT_TRUE(contexto.save());
    app.endEvent();

    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    QWidget* ventana = consola->window();
    ventana->resize(1280, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
    // The name labels failures and screenshot files, and lista is the object name of the view that
    // mostrados looks for.
    struct Seccion {
        const char* nombre;
        std::function<void()> mostrar;
        const char* lista;
    };
    const Seccion secciones[] = {
        {"artworks",
         [&] {
             consola->mostrarObras();
             ventana->findChild<QAction*>("navegadorTodasTI")->trigger(); // every artwork
         },
         "obrasCV"},
        {"collections", [&] { consola->mostrarColecciones(); }, "coleccionesTV"},
        {"contacts", [&] { consola->mostrarContactos(); }, "contactosTV"},
        {"contests", [&] { consola->mostrarConcursos(); }, "concursosTV"},
        {"exhibitions", [&] { consola->mostrarMuestras(); }, "muestrasTV"},
        {"press", [&] { consola->mostrarPrensa(); }, "prensaTV"},
        {"contracts", [&] { consola->mostrarContratos(); }, "contratosTV"},
        {"sales", [&] { consola->mostrarVentas(); }, "ventasTableView"},
    };
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    for (const Seccion& s : secciones) {
        SCOPED_TRACE(s.nombre);
        s.mostrar();
        // Read after the section is opened, because the stack's current page changes with it.
        // Searching only this page keeps a list of another section from being counted.
        QWidget* abierta = consola->pila->currentWidget();
        ASSERT_NE(abierta, nullptr);
        // A list may fill after its section opens, so this keeps processing events for up to 5
        // seconds and goes on as soon as one record shows. At least one is asked for, not an exact
        // number, because seeded records may be listed as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mostrados(abierta, s.lista) >= 1; }, 5000))
            << mostrados(abierta, s.lista);
        if (!carpeta.isEmpty()) {
            QDir().mkpath(carpeta);
            // The press section, for example, is saved as recorrido-press.png.
            ventana->grab().save(carpeta +
                                 QStringLiteral("/recorrido-%1.png").arg(QString::fromLatin1(s.nombre)));
        }
    }
    // Drops the pinned time, which would otherwise stay set for the tests that follow.
    kit::Clock::setNow(QDateTime());
}

/*
 * Walks through the console's sections in a seeded studio and checks what each one shows. Both
 * tests fill the store through the app's data context, save it, and pass a visitor to recorrer,
 * which opens one section after another and gives the visitor the page and the object name of its
 * list. The first visitor counts rows with mostrados; the second gathers dates with fechasDe. The
 * default locale and, in the first test, the clock are process-wide settings, so they are set
 * before the app is built.
 */
#include "StudioApp.h"

#include "shell/KRMConsolaWCtr.h"
#include "store/KRMContactoMO.h"

#include "kit/bind/GridView.h"
#include "kit/core/Clock.h"
#include "kit/data/Context.h"
#include "kit/format/DateStyle.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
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
    // A section's list is either a grid or a table, so the grid is looked for first and the table
    // only if there is none.
    if (auto* grilla = seccion->findChild<kit::bind::GridView*>(nombre)) return grilla->numberOfItems();
    auto* tabla = seccion->findChild<QTableView*>(nombre);
    // -1 means that no such list, or no model behind it, was found, which keeps that case apart
    // from an empty list's 0.
    return tabla && tabla->model() ? tabla->model()->rowCount() : -1;
}

// Opens the console as the user sees it and shows each of its sections from the sidebar's routine,
// handing the open one to `visitar` with the name of its list.
void recorrer(testing_support::StudioApp& app,
              const std::function<void(const char* nombre, const char* lista, QWidget* abierta)>& visitar) {
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    QWidget* ventana = consola->window();
    ventana->resize(1280, 800);
    // A failed ASSERT returns from the function it stands in, which is why this helper returns
    // void; the calling test carries on after it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
    struct Seccion {
        const char* nombre;
        std::function<void()> mostrar;
        // The object name of the list widget, looked up among the page's children, so it must
        // match the name set in the interface.
        const char* lista;
    };
    // Sections are visited in this order. The lambdas capture consola and ventana by reference and
    // run only inside this function.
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
    // Pictures are written only when this variable names a folder; unset or empty, the walk just
    // runs the checks.
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    for (const Seccion& s : secciones) {
        SCOPED_TRACE(s.nombre);
        s.mostrar();
        app.endEvent();
        // The page is read after the switch and the end of the event, so the visitor gets the
        // section just opened.
        QWidget* abierta = consola->pila->currentWidget();
        ASSERT_NE(abierta, nullptr);
        visitar(s.nombre, s.lista, abierta);
        if (!carpeta.isEmpty()) {
            QDir().mkpath(carpeta);
            // The grab comes after the visitor, so it includes whatever the visitor opened in the
            // page.
            ventana->grab().save(carpeta +
                                 QStringLiteral("/recorrido-%1.png").arg(QString::fromLatin1(s.nombre)));
        }
    }
}

// What a date in another style looks like: "1/5/27", "2027-01-05", "05.01.2027".
const QRegularExpression kOtraForma(QStringLiteral("\\b\\d{1,4}[/.-]\\d{1,2}[/.-]\\d{2,4}\\b"));

// The tally for one section: the texts that break the style, and how often the expected day was
// seen. The counts prove that dates were there to check, since an empty fueraDeEstilo alone would
// also come from a page without dates.
struct Vistos {
    QStringList fueraDeEstilo;
    int campos = 0; // date fields that show the day
    int celdas = 0; // table cells that show it
};

// Every date field and every table cell of an open section.
Vistos fechasDe(QWidget* seccion, const QString& dia) {
    Vistos vistos;
    for (QDateEdit* campo : seccion->findChildren<QDateEdit*>()) {
        const QString texto = campo->text();
        if (texto == dia) ++vistos.campos;
        // The field's format is compared rather than its text, so a field showing some other day
        // is still checked for style though it isn't counted.
        const bool enEstilo = campo->displayFormat() == kit::mediumDateFormat();
        if (!enEstilo) vistos.fueraDeEstilo << campo->objectName() + QStringLiteral(": ") + texto;
    }
    for (QTableView* tabla : seccion->findChildren<QTableView*>()) {
        const QAbstractItemModel* modelo = tabla->model();
        if (!modelo) continue;
        for (int fila = 0; fila < modelo->rowCount(); ++fila)
            for (int columna = 0; columna < modelo->columnCount(); ++columna) {
                const QString texto = modelo->index(fila, columna).data().toString();
                if (texto == dia) ++vistos.celdas;
                // The pattern is searched for anywhere in the text: "12/31/99" matches as 12, 31
                // and 99, while "Dec 31, 9999" has no separator between digits and passes.
                if (kOtraForma.match(texto).hasMatch())
                    vistos.fueraDeEstilo << tabla->objectName() + QStringLiteral(": ") + texto;
            }
    }
    return vistos;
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
    // Takes the moment fixed above, so the sale's date doesn't depend on the day the test runs.
    venta->setValue("fecha", kit::Clock::now());
    ASSERT_TRUE(contexto.save());
    app.endEvent();

    recorrer(app, [](const char*, const char* lista, QWidget* abierta) {
        // Polls for up to 5000 ms, so a list that fills late still passes. On failure the message
        // gives the count: 0 for an empty list, -1 for one not found.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mostrados(abierta, lista) >= 1; }, 5000))
            << mostrados(abierta, lista);
    });
    kit::Clock::setNow(QDateTime());
}

// A studio whose every dated record carries the last day a date can have: each section shows it
// in its tables and date fields in the one medium style, with the whole year.
TEST(Recorrido, EverySectionShowsItsDatesInOneStyleWithTheWholeYear) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    testing_support::StudioApp app;
    app.launchAndSeed();
    kit::data::Context& contexto = app.context();
    // A four-digit year shows whether the year is cut: a two-digit style would give 99.
    const QDateTime ultimo = QDate(9999, 12, 31).startOfDay();
    // Must be exactly what the medium style gives in the US English locale set above, because
    // fechasDe counts only equal texts.
    const QString dia = QStringLiteral("Dec 31, 9999");
    // Inserts a record and sets each named date to the same last day; an empty list leaves the
    // record without dates.
    const auto nuevo = [&](const char* entidad, std::initializer_list<const char*> fechas) {
        Object* registro = contexto.insertNewObject(QString::fromLatin1(entidad));
        for (const char* clave : fechas)
            registro->setValue(QString::fromLatin1(clave), ultimo);
        return registro;
    };
    Object* yo = app.delegado().registroSoyYo();
    ASSERT_NE(yo, nullptr);
    Object* coleccion = nuevo("Colecciones", {"iniciada", "completada"});
    coleccion->setValue("nombre", "Marinas");
    Object* obra = nuevo("Obras", {"fecha_realizacion", "fecha_incorporacion"});
    obra->setValue("nombre", "Ola");
    obra->setToOne("autor_rel", yo);
    obra->setToOne("coleccion_rel", coleccion);
    Object* muestra = nuevo("Muestras_enc", {"fecha"});
    muestra->setValue("nombre", "Mareas");
    Object* expuesta = nuevo("Muestras_det_obras", {});
    expuesta->setToOne("muestra_enc_rel", muestra);
    expuesta->setToOne("obra_rel", obra);
    Object* premio = nuevo("Premios", {"fecha"});
    premio->setValue("nombre", "Bienal");
    premio->setToOne("obra_rel", obra);
    // The award, press item, contract and sale are all tied to this contact, as the contacts
    // section too must show the day in a table cell.
    premio->setToOne("contacto_rel", yo);
    Object* resena = nuevo("Prensa", {"fecha"});
    resena->setValue("nombre", "Reseña");
    resena->setToOne("contacto_rel", yo);
    Object* contrato = nuevo("Contratos", {"fecha_firma", "fecha_vencimiento"});
    contrato->setValue("titulo", "Representación");
    contrato->setToOne("contacto_rel", yo);
    Object* venta = nuevo("Operacion_enc", {"fecha", "vencimiento"});
    venta->setValue("numero_comprobante", 1);
    venta->setToOne("destino_rel", yo);
    Object* linea = nuevo("Operacion_det", {});
    linea->setToOne("operacion_enc_rel", venta);
    linea->setToOne("obra_rel", obra);
    nuevo("Pagos", {"fecha"})->setToOne("operacion_enc_rel", venta);
    // The seeded records too: a section may select one of them first.
    const std::pair<const char*, QStringList> sembrados[] = {
        {"Colecciones", {QStringLiteral("iniciada"), QStringLiteral("completada")}},
        {"Obras", {QStringLiteral("fecha_realizacion"), QStringLiteral("fecha_incorporacion")}}};
    for (const auto& [entidad, claves] : sembrados) {
        kit::data::FetchRequest todos;
        todos.entityName = QString::fromLatin1(entidad);
        // The request sets only the entity, so the records made above come back as well and simply
        // receive the same value again.
        for (Object* registro : contexto.fetch(todos))
            for (const QString& clave : claves)
                registro->setValue(clave, ultimo);
    }
    ASSERT_TRUE(contexto.save());
    app.endEvent();

    recorrer(app, [&](const char* nombre, const char*, QWidget* abierta) {
        const QString seccion = QString::fromLatin1(nombre);
        if (seccion == u"sales") { // the invoice's own fields
            auto* lista = abierta->findChild<QTableView*>("ventasTableView");
            // The row's rectangle is in viewport coordinates, so the double click is sent to the
            // viewport and not to the table itself.
            QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {},
                               lista->visualRect(lista->model()->index(0, 0)).center());
            // Comes before the dates are gathered, so that fechasDe sees the page as the double
            // click left it.
            app.endEvent();
        }
        const Vistos vistos = fechasDe(abierta, dia);
        // On failure, lists each offender on its own line as object name and text.
        EXPECT_TRUE(vistos.fueraDeEstilo.isEmpty()) << vistos.fueraDeEstilo.join(u'\n').toStdString();
        EXPECT_GE(vistos.celdas, 1);
        if (seccion != u"contacts") { // the one section without date fields of its own
            EXPECT_GE(vistos.campos, 1);
        }
    });
    // Puts the C locale back as the default, so US English doesn't carry over into tests run later
    // in the same process.
    QLocale::setDefault(QLocale::c());
}

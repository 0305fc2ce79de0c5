/*
 * Tests the collections section through its table, grid, form, toolbar and print menu. Records go
 * straight into the fixture's context with coleccion() and obra(), mostly before the first
 * seccion() call, which makes and shows the view; filas() and celdas() then read back what the
 * table and the grid present. app.endEvent() ends one user action, so the undo() after it takes
 * back that action and not the setup before it. The printing and console tests also use the
 * console's own section, which is a different object from the fixture's.
 */
#include "Answers.h"
#include "PdfText.h"
#include "TempHome.h"
#include "VCtr/SeccionFixture.h"

#include "VCtr/KRMColeccionesVCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "store/KRMColeccionMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMObraMO.h"

#include "kit/bind/GridView.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using testing_support::Answers;

namespace {

class Colecciones : public secciones_tests::SeccionFixture<KRMColeccionesVCtr> {
protected:
    // Touches only the context, so a test can call it before seccion() makes the view, or
    // afterwards to see the view follow.
    KRMColeccionMO* coleccion(const QString& nombre) {
        auto* c = dynamic_cast<KRMColeccionMO*>(app.context().insertNewObject("Colecciones"));
        c->setValue("nombre", nombre);
        return c;
    }
    KRMObraMO* obra(const QString& nombre, KRMColeccionMO* en) {
        auto* o = dynamic_cast<KRMObraMO*>(app.context().insertNewObject("Obras"));
        o->setValue("nombre", nombre);
        o->setToOne("coleccion_rel", en);
        return o;
    }
    // The names of the table's rows and of the grid's items, in order.
    QStringList filas() {
        QStringList nombres;
        // Asks the model the table shows, so the names come in displayed order, whatever the order
        // of insertion.
        QAbstractItemModel* modelo = seccion().coleccionesTV->model();
        for (int i = 0; i < modelo->rowCount(); ++i)
            nombres << modelo->index(i, 0).data().toString();
        return nombres;
    }
    QStringList celdas() {
        QStringList nombres;
        kit::bind::GridView* grilla = seccion().coleccionesCV;
        for (int i = 0; i < grilla->numberOfItems(); ++i)
            nombres << grilla->objectAt(i)->value("nombre").toString();
        return nombres;
    }
    QString pdf(const char* nombre) {
        // Named after the menu item, so the two printing cases write separate files.
        return testing_support::currentHome().tempFolder() + "/" + nombre + ".pdf";
    }
};

} // namespace

TEST_F(Colecciones, TheTableAndTheGridListTheNewestCollectionFirst) {
    // The first run made one collection without a name; these come after it.
    coleccion("Older");
    coleccion("Newer");
    KRMColeccionesVCtr& s = seccion();
    EXPECT_EQ(filas(), QStringList({"Newer", "Older", ""}));
    EXPECT_EQ(celdas(), filas());
    EXPECT_EQ(s.numberOfRowsInTableView(nullptr), 3);
    EXPECT_EQ(s.collectionViewNumberOfItemsInSection(s.coleccionesCV, 0), 3);
    // Another grid gets nothing; any table gets the same rows.
    kit::bind::GridView otra;
    EXPECT_EQ(s.collectionViewNumberOfItemsInSection(&otra, 0), 0);
    EXPECT_EQ(s.collectionViewItemForRepresentedObjectAtIndexPath(&otra, 0), nullptr);
    // Three items have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(s.collectionViewItemForRepresentedObjectAtIndexPath(s.coleccionesCV, 3), nullptr);
    EXPECT_EQ(s.tableViewObjectValueForRow(nullptr, 0).value<kit::data::Object*>()->value("nombre"), "Newer");

    // The records above were there when the section was made; this one has to reach a table and a
    // grid already on screen.
    coleccion("Newest");
    app.context().processPendingChanges();
    EXPECT_EQ(filas().first(), "Newest");
    EXPECT_EQ(celdas().first(), "Newest");
}

TEST_F(Colecciones, AddingAndRemovingUndoUnderTheirNamesAndTheGridFollows) {
    coleccion("Marinas");
    coleccion("Retratos");
    app.context().processPendingChanges();
    KRMColeccionesVCtr& s = seccion();
    // Closes the group holding the two inserts, so the undo below takes back the added collection
    // and leaves these.
    app.endEvent();
    // This is 3, the two collections above and the first run's unnamed one. Adding makes it 4,
    // undo 3 again, removing 2, and the last undo 3.
    const int antes = enContexto("Colecciones");

    accion("agregarColeccionTI")->trigger();
    EXPECT_EQ(enContexto("Colecciones"), antes + 1);
    EXPECT_EQ(deshacer()->undoActionName(), "Add Collection");
    EXPECT_EQ(s.coleccionesCV->numberOfItems(), antes + 1);
    app.endEvent();
    deshacer()->undo();
    EXPECT_EQ(enContexto("Colecciones"), antes);
    EXPECT_EQ(s.coleccionesCV->numberOfItems(), antes);
    app.endEvent();

    // The last cell selected, then its collection removed: the grid loads again and reads no
    // index past its end.
    const int ultima = s.coleccionesCV->numberOfItems() - 1;
    s.coleccionesCV->setSelectionIndexes({ultima});
    kit::data::Object* quitada = s.matrizColecciones->selectedObjects().value(0);
    // An assertion that ends the test, since the pointer is read further down.
    ASSERT_NE(quitada, nullptr);
    accion("removerColeccionTI")->trigger();
    EXPECT_EQ(deshacer()->undoActionName(), "Delete Collection");
    EXPECT_EQ(enContexto("Colecciones"), antes - 1);
    EXPECT_EQ(s.coleccionesCV->numberOfItems(), antes - 1);
    EXPECT_EQ(celdas(), filas());
    EXPECT_FALSE(celdas().contains(quitada->value("nombre").toString()) && quitada->value("nombre") != "");
    for (int i : s.coleccionesCV->selectionIndexes())
        EXPECT_LT(i, s.coleccionesCV->numberOfItems());
    // ultima was 2 and two items are left, with indexes 0 and 1, so the old last index must now
    // give null.
    EXPECT_EQ(s.collectionViewItemForRepresentedObjectAtIndexPath(s.coleccionesCV, ultima), nullptr);
    // The picture is thrown away: taking it makes the grid paint, and so read its items, right
    // after the removal.
    s.coleccionesCV->grab();
    app.endEvent();
    deshacer()->undo();
    EXPECT_EQ(enContexto("Colecciones"), antes);
    EXPECT_EQ(s.coleccionesCV->numberOfItems(), antes);
}

TEST_F(Colecciones, SelectingCellsSelectsThoseCollectionsButADeselectionAloneDoesNot) {
    coleccion("Marinas");
    coleccion("Retratos");
    app.context().processPendingChanges();
    KRMColeccionesVCtr& s = seccion();
    kit::bind::GridView* grilla = s.coleccionesCV;
    grilla->setSelectionIndexes({0, 1});
    EXPECT_EQ(s.matrizColecciones->selectionIndexes(), QList<int>({0, 1}));
    // Going from {0, 1} to {1} only takes a cell away, so the controller keeps both collections.
    // {2} below brings in a new cell, and then the grid's selection replaces the old one whole.
    grilla->setSelectionIndexes({1});
    EXPECT_EQ(s.matrizColecciones->selectionIndexes(), QList<int>({0, 1}));
    grilla->setSelectionIndexes({2});
    EXPECT_EQ(s.matrizColecciones->selectionIndexes(), QList<int>({2}));
    // A click on a cell selects as a user would.
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, grilla->visualRect(0).center());
    EXPECT_EQ(s.matrizColecciones->selectionIndexes(), QList<int>({0}));
}

TEST_F(Colecciones, TheFormEditsEveryFieldThroughTheCollectionAndUndoes) {
    KRMColeccionMO* padre = coleccion("Mar");
    KRMColeccionMO* c = coleccion("Antes");
    app.context().processPendingChanges();
    KRMColeccionesVCtr& s = seccion();
    // The form shows the selected collection, so the edits below reach c and not its later parent.
    s.matrizColecciones->setSelectedObjects({c});
    app.endEvent();

    auto* nombre = hijo<QLineEdit>("nombreTF");
    nombre->setFocus();
    // With the text selected, typing replaces "Antes" instead of adding to it; Return then
    // finishes the edit.
    nombre->selectAll();
    QTest::keyClicks(nombre, "Marinas");
    QTest::keyClick(nombre, Qt::Key_Return);
    EXPECT_EQ(c->value("nombre"), "Marinas");
    // c was inserted last and the newest comes first, so its row is 0.
    EXPECT_EQ(filas().at(0), "Marinas");
    app.endEvent();
    deshacer()->undo();
    EXPECT_EQ(c->value("nombre"), "Antes");
    app.endEvent();

    const std::pair<const char*, const char*> fechas[] = {{"iniciadaDE", "iniciada"},
                                                          {"completadaDE", "completada"}};
    for (const auto& [campo, clave] : fechas) {
        SCOPED_TRACE(campo);
        auto* fecha = hijo<QDateEdit>(campo);
        fecha->setFocus();
        fecha->setDate(QDate(2020, 4, 1));
        // Setting a date from code does not emit editingFinished, which Qt sends when the user
        // presses Return or leaves the field, so the test sends it.
        emit fecha->editingFinished();
        EXPECT_EQ(c->value(clave).toDateTime().date(), QDate(2020, 4, 1));
    }
    hijo<QCheckBox>("completaCB")->click();
    EXPECT_TRUE(c->value("completa").toBool());
    hijo<QCheckBox>("valuadaCB")->click();
    EXPECT_TRUE(c->value("valuada").toBool());
    app.endEvent();
    deshacer()->undo();
    EXPECT_FALSE(c->value("valuada").toBool());

    auto* padres = hijo<QComboBox>("padreCB");
    const int elegido = padres->findText("Mar");
    // findText gives -1 when the name is missing, and choosing that index would clear the combo
    // box.
    ASSERT_GE(elegido, 0);
    padres->setCurrentIndex(elegido);
    // setCurrentIndex does not emit activated, the signal for a choice made by the user, so it is
    // sent by hand.
    emit padres->activated(elegido);
    EXPECT_EQ(c->toOne("padre_rel"), padre);
    // Only the child's side was set through the form; the parent's list of children has to follow.
    EXPECT_TRUE(padre->toMany("hijos_rel").contains(c));

    auto* descripcion = hijo<QTextEdit>("descripcionTV");
    descripcion->setFocus();
    descripcion->setHtml("<p>Works of the <b>sea</b></p>");
    // Stands in for leaving the field. The text is then compared without its markup, so the bold
    // word reads as plain text.
    EXPECT_TRUE(app.context().commitEditing());
    EXPECT_EQ(c->value("descripcion").value<kit::AttributedText>().string(), "Works of the sea");

    obra("Harbour", c);
    obra("Cliff", c);
    app.context().processPendingChanges();
    EXPECT_EQ(hijo<QLabel>("cantidadObrasLb")->text(), "2");
}

TEST_F(Colecciones, ThePrintMenuPrintsTheSelectedCollectionsWorksAllOrOnlyTheAvailable) {
    KRMColeccionMO* marinas = coleccion("Marinas");
    obra("Harbour at dawn", marinas);
    KRMObraMO* vendida = obra("Sold seascape", marinas);
    // One copy for sale and one sold leave 0, so todasMI prints this work and disponiblesMI leaves
    // it out.
    secciones_tests::agotar(app.context(), vendida);
    // Belongs to a collection that is not selected, so it must be missing from both lists.
    obra("Portrait of a cat", coleccion("Retratos"));
    app.context().processPendingChanges();
    KRMColeccionesVCtr& s = seccion();
    s.matrizColecciones->setSelectedObjects({marinas});

    // The menu opens below its button, with its top left corner at the button's bottom left corner.
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->showWindow();
    consola->mostrarColecciones();
    // Used only to check where the menu opens, inside the real console window. The printing below
    // goes back to s, where Marinas is selected.
    KRMColeccionesVCtr* enConsola = consola->coleccionesVCtr();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(consola->window()));
    QWidget* boton = enConsola->barraTool->widgetForAction(enConsola->imprimirTI);
    enConsola->imprimirTI->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return enConsola->menuImpresion->isVisible(); }));
    // A popup's geometry is in screen coordinates, so the button's corner is mapped to the screen
    // before the two are compared.
    EXPECT_EQ(enConsola->menuImpresion->geometry().topLeft(), boton->mapToGlobal(QPoint(0, boton->height())));
    enConsola->menuImpresion->close();

    struct Caso {
        const char* item;
        QStringList impresas, omitidas;
    };
    const Caso casos[] = {
        {"todasMI", {"Harbour at dawn", "Sold seascape"}, {"Portrait of a cat"}},
        {"disponiblesMI", {"Harbour at dawn"}, {"Sold seascape", "Portrait of a cat"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        // Made anew for each item, so the single print dialog expected below is this item's own.
        Answers respuestas;
        const QString ruta = pdf(c.item);
        respuestas.printTo(ruta);
        s.menuImpresion->findChild<QAction*>(c.item)->trigger();
        ASSERT_EQ(respuestas.shown(Answers::Step::Kind::PrintDialog).size(), 1u);
        if (const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS"); !carpeta.isEmpty()) {
            QDir().mkpath(carpeta);
            // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
            QFile::remove(carpeta + "/" + c.item + ".pdf");
            QFile::copy(ruta, carpeta + "/" + c.item + ".pdf");
        }
        // The pages are joined into one text, so a title counts wherever it was printed, and an
        // omitted one must be on no page.
        const QString texto = pdf_text::pages(ruta).join("\f");
        EXPECT_TRUE(texto.startsWith("Price list: Marinas")) << texto.left(60).toStdString();
        for (const QString& t : c.impresas)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        for (const QString& t : c.omitidas)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
    }
}

// With QUIRELO_SHOTS set, the section with records in the console, to look at.
TEST_F(Colecciones, TheConsoleShowsTheSectionWithItsRecords) {
    for (const char* nombre : {"Marinas", "Retratos", "Paisajes", "Naturalezas muertas"}) {
        KRMColeccionMO* c = coleccion(nombre);
        c->setValue("iniciada", QDateTime(QDate(2019, 3, 1), QTime(12, 0)));
        obra(QString("In %1").arg(nombre), c);
    }
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->showWindow();
    consola->mostrarColecciones();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(consola->window()));
    KRMColeccionesVCtr* s = consola->coleccionesVCtr();
    // With the newest first, 0 is "Naturalezas muertas" and 1 is "Paisajes", the name expected in
    // the form. The first run's unnamed collection comes last and makes the count 5.
    s->matrizColecciones->setSelectionIndexes({1});
    EXPECT_EQ(s->coleccionesTV->model()->rowCount(), 5);
    EXPECT_EQ(s->coleccionesCV->numberOfItems(), 5);
    EXPECT_EQ(s->view()->findChild<QLineEdit*>("nombreTF")->text(), "Paisajes");
    if (const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS"); !carpeta.isEmpty()) {
        QDir().mkpath(carpeta);
        // Lets the event loop run for a moment, so pending layout and painting are done before the
        // picture is taken.
        QTest::qWait(50);
        consola->window()->grab().save(carpeta + "/colecciones.png");
    }
}

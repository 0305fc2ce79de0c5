/*
 * Edits an artwork through its info pane and checks the record behind it, then the history tab,
 * the console's menu items and the mouse wheel. Most tests insert a record, open the section and
 * select that record in matrizObras, after which the pane's controls read and write it. Controls
 * are found by object name through hijo. Undo works on what was done up to the last
 * app.endEvent(), so the tests end the event before they undo or read the action's name.
 */
#include "ObrasFixture.h"

#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include "kit/ui/TabStack.h"
#include "shell/KRMConsolaWCtr.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

using obras_tests::Obras;

namespace {

void teclear(QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    // Selecting everything makes the typed text replace the old value instead of joining it.
    campo->selectAll();
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
}

} // namespace

TEST_F(Obras, InfoPaneEditsWriteThroughTheArtworkAndUndo) {
    KRMObraMO* o = obra("Antes");
    app.context().save();
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    s.matrizObras->setSelectedObjects({o});
    // Keeps the insertion and the selection out of the first edit's undo step; undoing the title
    // must not take the artwork with it.
    app.endEvent();
    kit::undo::UndoManager* deshacer = app.context().undoManager();

    // A control's object name, the text typed into it, the record's key and the value expected
    // there.
    struct Caso {
        const char* campo;
        QString tecleado;
        const char* clave;
        QVariant guardado;
    };
    const Caso casos[] = {
        {"nombreTF", "Despues", "nombre", QString("Despues")},
        {"tecnicaTF", "oleo", "tecnica", QString("oleo")},
        {"codigoIdTF", "A-12", "codigoParticular", QString("A-12")},
        {"anchoUnidadTF", "in", "anchoUnidad", QString("in")},
        {"pesoUnidadTF", "lb", "pesoUnidad", QString("lb")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        // Read from the record, so a field that starts with a value is tested like one that starts
        // empty. A missing value gives an empty string, which is what the control must show after
        // the undo.
        const QVariant antes = o->value(c.clave);
        teclear(hijo<QLineEdit>(c.campo), c.tecleado);
        EXPECT_EQ(o->value(c.clave), c.guardado);
        // Closes the edit as a step of its own. Each round undoes its edit, so the next one starts
        // from the same record.
        app.endEvent();
        ASSERT_TRUE(deshacer->canUndo());
        deshacer->undo();
        EXPECT_EQ(o->value(c.clave), antes);
        EXPECT_EQ(hijo<QLineEdit>(c.campo)->text(), antes.toString());
    }

    // Numbers, rich text and choices.
    auto* ancho = hijo<QDoubleSpinBox>("anchoSB");
    // Setting a spin box from code still emits valueChanged, so no typing is needed here.
    ancho->setValue(50.5);
    EXPECT_DOUBLE_EQ(o->value("ancho").toDouble(), 50.5);
    hijo<QSpinBox>("copiasSB")->setValue(7);
    EXPECT_EQ(o->value("copias").toLongLong(), 7);

    KRMColeccionMO* marinas = coleccion("Marinas");
    app.context().processPendingChanges();
    // Separates the new collection from the choice made below, so that the undo takes back only
    // the choice.
    app.endEvent();
    auto* colecciones = hijo<QComboBox>("coleccionCB");
    // The choices follow the new collection once the event loop turns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colecciones->findText("Marinas") >= 0; }));
    const int elegida = colecciones->findText("Marinas");
    colecciones->setCurrentIndex(elegida);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it.
    emit colecciones->activated(elegida);
    EXPECT_EQ(o->toOne("coleccion_rel"), marinas);
    app.endEvent();
    deshacer->undo();
    EXPECT_EQ(o->toOne("coleccion_rel"), nullptr);
    // The undo has to reach the control as well as the record: without a collection the list reads
    // "None".
    EXPECT_EQ(colecciones->currentText(), "None");

    auto* descripcion = hijo<QTextEdit>("descripcionTV");
    descripcion->setFocus();
    descripcion->setHtml("<p>A <b>bold</b> study</p>");
    // Text set by code has no Return to end it, so the open edit is committed through the context.
    EXPECT_TRUE(app.context().commitEditing());
    // string() gives the text without its markup, while html() must keep the bold, which Qt writes
    // as a font-weight style.
    EXPECT_EQ(o->value("descripcion").value<kit::AttributedText>().string(), "A bold study");
    EXPECT_TRUE(o->value("descripcion").value<kit::AttributedText>().html().contains("font-weight"));
}

TEST_F(Obras, APriceTypedInTheUsersLocaleIsStoredAsItsNumber) {
    // A default-constructed QLocale copies the current default, kept here to be put back at the
    // end.
    const QLocale antes;
    // Set before the section is made, so its fields are built under the German locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    KRMObraMO* o = obra("Precio");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    s.matrizObras->setSelectedObjects({o});
    // In German the dot groups thousands and the comma marks decimals: "1.234,50" is 1234.5, where
    // an English reading would stop at the dot.
    const std::pair<const char*, double> casos[] = {{"1.234,50", 1234.5}, {"99", 99.0}, {"0,75", 0.75}};
    for (const auto& [tecleado, numero] : casos) {
        SCOPED_TRACE(tecleado);
        teclear(hijo<QLineEdit>("precioTF"), QString::fromLatin1(tecleado));
        EXPECT_DOUBLE_EQ(o->value("precio").toDouble(), numero);
    }
    // Shown back as currency in the same locale.
    EXPECT_TRUE(hijo<QLineEdit>("precioTF")->text().contains("0,75"));
    // The default locale belongs to the whole process, so later tests would inherit the German
    // one.
    QLocale::setDefault(antes);
}

TEST_F(Obras, TheHistoryTabListsSalesExhibitionsAndContestsReadOnly) {
    KRMObraMO* o = obra("Vendida");
    kit::data::Object* premio = app.context().insertNewObject("Premios");
    premio->setValue("nombre", "Bienal");
    premio->setToOne("obra_rel", o);
    kit::data::Object* muestra = app.context().insertNewObject("Muestras_enc");
    muestra->setValue("nombre", "Salón");
    // An artwork is not linked to an exhibition directly: this record joins the two, and the table
    // has to follow it to reach the name.
    kit::data::Object* enMuestra = app.context().insertNewObject("Muestras_det_obras");
    enMuestra->setToOne("muestra_enc_rel", muestra);
    enMuestra->setToOne("obra_rel", o);
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    s.matrizObras->setSelectedObjects({o});
    s.mostrarHistoria();
    EXPECT_EQ(s.panelObraInfo->selectedIdentifier().toString(), "historia");
    auto* concursos = hijo<QTableView>("tablaConcursos");
    ASSERT_EQ(concursos->model()->rowCount(), 1);
    // Column 1 holds the name in both the contests and the exhibitions table.
    const QModelIndex celda = concursos->model()->index(0, 1);
    EXPECT_EQ(celda.data().toString(), "Bienal");
    EXPECT_FALSE(concursos->model()->flags(celda) & Qt::ItemIsEditable);
    EXPECT_EQ(hijo<QTableView>("tablaMuestras")->model()->index(0, 1).data().toString(), "Salón");
    // No sale was recorded, so this table stays empty while the other two have a row.
    EXPECT_EQ(hijo<QTableView>("tablaOperaciones")->model()->rowCount(), 0);
}

TEST_F(Obras, TheConsoleShowsTheSectionWithItsToolbarAndEditMenuItems) {
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    // The console's own section, not the one the fixture makes in seccion().
    KRMObrasVCtr* seccionConsola = consola->obrasVCtr();
    consola->mostrarObras();
    consola->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(consola->window()));
    EXPECT_TRUE(seccionConsola->agregarObraMenu->isVisible());
    ASSERT_FALSE(seccionConsola->agregarObraMenu->associatedObjects().isEmpty());
    // The action knows the widgets it was added to; the first is expected to be the menu.
    auto* menu = qobject_cast<QMenu*>(seccionConsola->agregarObraMenu->associatedObjects().first());
    ASSERT_NE(menu, nullptr);
    // An ampersand in a menu title marks its shortcut letter and is not part of the name.
    EXPECT_EQ(menu->title().remove('&'), "Edit");

    seccionConsola->mostrarTodas();
    const int antes = seccionConsola->obrasCV->numberOfItems();
    seccionConsola->agregarObraMenu->trigger();
    EXPECT_EQ(seccionConsola->obrasCV->numberOfItems(), antes + 1);
    app.endEvent();
    EXPECT_EQ(app.context().undoManager()->undoActionName(), "Add Artwork");
    // Removes the selected artwork, the one just added, so the count returns to where it began.
    seccionConsola->quitarObraMenu->trigger();
    EXPECT_EQ(seccionConsola->obrasCV->numberOfItems(), antes);
    app.endEvent();
    EXPECT_EQ(app.context().undoManager()->undoActionName(), "Delete Artwork");

    consola->mostrarColecciones();
    // The console's sections share the menu bar, so this item must hide when another section is
    // shown.
    EXPECT_FALSE(seccionConsola->agregarObraMenu->isVisible());
}

// Scrolling the specifications over a list or a number moves neither the artwork to another
// collection nor its size.
TEST_F(Obras, TheWheelOverAnUnfocusedSpecificationChangesNothing) {
    KRMColeccionMO* paisajes = coleccion("Landscapes");
    // A second collection gives the wheel somewhere to move the choice to; with one alone the test
    // could pass by chance.
    coleccion("Portraits");
    KRMObraMO* o = obra("Harbour", paisajes);
    o->setValue("ancho", 40.0);
    app.endEvent();
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    s.matrizObras->setSelectedObjects({o});
    app.endEvent();
    auto* titulo = hijo<QLineEdit>("nombreTF");
    // Focus rests on the title, so neither control under the wheel has it.
    titulo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([titulo] { return titulo->hasFocus(); }));

    for (QWidget* control : {static_cast<QWidget*>(hijo<QComboBox>("coleccionCB")),
                             static_cast<QWidget*>(hijo<QDoubleSpinBox>("anchoSB"))}) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QPointF centro = QRectF(control->rect()).center();
        // One notch of an ordinary wheel, which Qt reports as 120, turned downwards.
        QWheelEvent muesca(centro, control->mapToGlobal(centro), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent straight to the control, wherever the real pointer is.
        QApplication::sendEvent(control, &muesca);
        app.endEvent();
        // Both values are checked after each notch, so a change to either one is caught under the
        // control that caused it.
        EXPECT_EQ(o->toOne("coleccion_rel"), paisajes);
        EXPECT_EQ(o->value("ancho").toDouble(), 40.0);
    }
}

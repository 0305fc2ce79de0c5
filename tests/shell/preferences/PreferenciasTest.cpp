/*
 * Drives the preferences window as a user would, with clicks and typed text, and checks the
 * records, settings and messages that result. Helpers find panes, cells and actions by identifier,
 * text or object name, and the tests then compare the widgets with the records in the program's
 * context. Where saving matters, a first StudioApp edits and saves inside a block, and a second
 * one started after it must find the result. Tests that expect a message or a file dialog set up
 * an Answers object before the step that opens it.
 */
#include "StudioApp.h"

#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMPreferenciasWCtr.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "Answers.h"

#include "kit/contacts/AddressBook.h"
#include "kit/data/Decimal.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::Answers;
using testing_support::StudioApp;

namespace {

QWidget* abrirPreferencias(StudioApp& app) {
    app.delegado().abrirVentanaPreferencias();
    QWidget* ventana = app.delegado().preferenciasWCtr()->window();
    // Only recorded on failure, since a function with a return value cannot use ASSERT.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana));
    return ventana;
}

// Clicks the tab of the pane, as the user does.
void elegirPanel(QWidget* ventana, const QString& identificador) {
    // The pane is found by its "identifier" property, so neither the order of the tabs nor their
    // titles matter. ASSERT and FAIL in here leave only this helper: the calling test goes on with
    // the failure recorded.
    auto* panel = ventana->findChild<QTabWidget*>("panel");
    for (int i = 0; i < panel->count(); ++i) {
        if (panel->widget(i)->property("identifier") == identificador) {
            QTest::mouseClick(panel->tabBar(), Qt::LeftButton, {}, panel->tabBar()->tabRect(i).center());
            // Confirms that the click reached the tab and the pane really changed.
            ASSERT_EQ(panel->currentIndex(), i);
            return;
        }
    }
    FAIL() << "no pane " << identificador.toStdString();
}

// Reads the same property that elegirPanel searches by, so the two can be compared directly.
QString textoPanelActual(QWidget* ventana) {
    auto* panel = ventana->findChild<QTabWidget*>("panel");
    return panel->currentWidget()->property("identifier").toString();
}

// Gives the first row whose shown text is exactly this, or -1 if there is none. Rows are those of
// the view's own model, so the result can be used for clicks in that table.
int fila(QTableView* tabla, const QString& texto, int columna = 0) {
    for (int f = 0; f < tabla->model()->rowCount(); ++f)
        if (tabla->model()->index(f, columna).data().toString() == texto) return f;
    return -1;
}

// The texts keep the order of the rows, so comparing the list checks the sorting as well as the
// contents.
QStringList columnaDe(QTableView* tabla, int columna = 0) {
    QStringList textos;
    for (int f = 0; f < tabla->model()->rowCount(); ++f)
        textos << tabla->model()->index(f, columna).data().toString();
    return textos;
}

// Double-clicks the cell, types the text over what it holds and presses Return; the view commits
// the editor on its next turn.
void escribirEnCelda(QTableView* tabla, int f, int columna, const QString& texto) {
    const QModelIndex celda = tabla->model()->index(f, columna);
    // A cell scrolled out of view has a rectangle outside the viewport, and the clicks would miss
    // it.
    tabla->scrollTo(celda);
    const QPoint centro = tabla->visualRect(celda).center();
    QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(tabla->viewport(), Qt::LeftButton, {}, centro);
    // While a cell is being edited, indexWidget gives its editor. It is null if the double click
    // opened none, as for a cell that cannot be edited.
    auto* editor = qobject_cast<QLineEdit*>(tabla->indexWidget(celda));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, texto);
    QTest::keyClick(editor, Qt::Key_Return);
    // Gives the view the turn it needs; without it callers would read the value from before the
    // edit.
    QCoreApplication::processEvents();
}

// Replaces the whole text and confirms with Return. No turn of the event loop follows, so callers
// that read the record next also check that the field passes its value on at once.
void escribirEnCampo(QLineEdit* campo, const QString& texto) {
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
}

QAction* accion(QWidget* ventana, const char* nombre) {
    auto* encontrada = ventana->findChild<QAction*>(nombre);
    // Names the missing action in the output; the null pointer is still returned.
    EXPECT_NE(encontrada, nullptr) << nombre;
    return encontrada;
}

// Gives the first record of the entity with this name, or null. Tests use the null to show that a
// name is gone, for example after a rename.
kit::data::Object* registroLlamado(StudioApp& app, const QString& entidad, const QString& nombre) {
    for (kit::data::Object* registro : app.context().objects(entidad))
        if (registro->value("nombre") == nombre) return registro;
    return nullptr;
}

// One row ties together the ways to reach a pane and what must then be seen: the identifier for
// its tab, the controller method that shows it, the window's title and the control to look for.
struct PanelCase {
    const char* identificador;
    void (KRMPreferenciasWCtr::*accion)();
    const char* titulo;
    const char* control; // the pane's main control
};
// Title and identifier are separate: "personal" puts "Preferences" in the title bar, and "pagos"
// puts "Payment Methods".
const PanelCase kPaneles[] = {
    {"software", &KRMPreferenciasWCtr::mostrarSoftware, "Software", "autoactualizaBtn"},
    {"personal", &KRMPreferenciasWCtr::mostrarPersonal, "Preferences", "nombreTF"},
    {"unidades", &KRMPreferenciasWCtr::mostrarUnidades, "Units", "cmBtn"},
    {"disciplinas", &KRMPreferenciasWCtr::mostrarDisciplinas, "Disciplines", "disciplinasTV"},
    {"impuestos", &KRMPreferenciasWCtr::mostrarImpuestos, "Taxes", "impuestosTV"},
    {"fletes", &KRMPreferenciasWCtr::mostrarFletes, "Courriers", "fletesTV"},
    {"pagos", &KRMPreferenciasWCtr::mostrarTipoPagos, "Payment Methods", "pagosTV"},
};

// Whether the part of a picture a widget covers holds more than one colour, that is, it was drawn.
bool dibujado(const QImage& imagen, const QRect& zona) {
    // Pixels outside the picture cannot be read, so the area is cut to it first. A control wholly
    // outside leaves an empty area and counts as not drawn.
    const QRect dentro = zona.intersected(imagen.rect());
    if (dentro.isEmpty()) return false;
    // The first pixel is the reference, and the search ends at the first one that differs. A plain
    // area of one colour gives false.
    const QRgb primero = imagen.pixel(dentro.topLeft());
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x)
            if (imagen.pixel(x, y) != primero) return true;
    return false;
}

} // namespace

TEST(Preferences, EachPaneNamesTheWindow) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    KRMPreferenciasWCtr* preferencias = app.delegado().preferenciasWCtr();
    // Checked before any click: the window opens with the software pane's title already set.
    EXPECT_EQ(ventana->windowTitle(), "Software");

    for (const PanelCase& c : kPaneles) {
        SCOPED_TRACE(c.identificador);
        elegirPanel(ventana, c.identificador);
        EXPECT_EQ(ventana->windowTitle(), c.titulo);
    }
    // The same panes again, now through the controller's methods. The clicks ended on "pagos", so
    // even the first call has to change the pane.
    for (const PanelCase& c : kPaneles) {
        SCOPED_TRACE(c.identificador);
        (preferencias->*c.accion)();
        EXPECT_EQ(textoPanelActual(ventana), c.identificador);
        EXPECT_EQ(ventana->windowTitle(), c.titulo);
    }
}

TEST(Preferences, ListsAreSortedByName) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    // The tables are found and read without opening their panes, since their models are filled
    // while hidden.
    EXPECT_EQ(columnaDe(ventana->findChild<QTableView*>("fletesTV")),
              QStringList({"Federal Express", "Other", "UPS"}));
    EXPECT_EQ(columnaDe(ventana->findChild<QTableView*>("pagosTV")),
              QStringList({"American Express", "Cash", "Check", "Master Card", "Other", "Paypal", "Visa"}));
}

TEST(Preferences, ACarrierRenamedInTheTableIsThereAfterSavingAndReopening) {
    {
        StudioApp app;
        app.launchAndSeed();
        QWidget* ventana = abrirPreferencias(app);
        elegirPanel(ventana, "fletes");
        auto* tabla = ventana->findChild<QTableView*>("fletesTV");
        escribirEnCelda(tabla, fila(tabla, "UPS"), 0, "DHL Express");
        // The renamed row stays third, although "DHL Express" would sort first: an edit does not
        // move the row under the user.
        EXPECT_EQ(columnaDe(tabla), QStringList({"Federal Express", "Other", "DHL Express"}));
        accion(ventana, "actionGuardar")->trigger();
        EXPECT_FALSE(app.context().hasChanges());
    }
    StudioApp app;
    // The first program and its context are gone, so the names found here come from what was
    // saved.
    app.launch();
    EXPECT_NE(registroLlamado(app, "Fletes", "DHL Express"), nullptr);
    // Together with the check above this shows a rename, and not a second carrier beside the old
    // one.
    EXPECT_EQ(registroLlamado(app, "Fletes", "UPS"), nullptr);
}

TEST(Preferences, UndoInThePreferencesUndoesTheLastEditAnywhere) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    elegirPanel(ventana, "fletes");
    auto* tabla = ventana->findChild<QTableView*>("fletesTV");
    QAction* deshacer = accion(ventana, "actionDeshacer");
    QAction* rehacer = accion(ventana, "actionRehacer");
    // Seeding must leave nothing to undo, or the undo below could take back more than the edit
    // made here.
    EXPECT_FALSE(deshacer->isEnabled());

    escribirEnCelda(tabla, fila(tabla, "UPS"), 0, "DHL");
    app.endEvent();
    ASSERT_TRUE(deshacer->isEnabled());
    deshacer->trigger();
    // The carriers are Federal Express, Other and UPS in rows 0 to 2. The edited row keeps its
    // place through edit, undo and redo, so the fixed row 2 is right each time.
    EXPECT_EQ(tabla->model()->index(2, 0).data().toString(), "UPS");
    EXPECT_NE(registroLlamado(app, "Fletes", "UPS"), nullptr);
    EXPECT_TRUE(rehacer->isEnabled());
    rehacer->trigger();
    EXPECT_EQ(tabla->model()->index(2, 0).data().toString(), "DHL");

    // An edit made elsewhere in the program is undone from here too: one undo manager.
    KRMContactoMO* yo = app.delegado().registroSoyYo();
    yo->setValue("ciudad", QStringLiteral("Oaxaca"));
    app.endEvent();
    deshacer->trigger();
    // The city had no value before, so undo brings back an invalid QVariant and not an empty text.
    EXPECT_FALSE(yo->value("ciudad").isValid());
    // Only the newest edit was undone; the carrier's redone name stays.
    EXPECT_EQ(tabla->model()->index(2, 0).data().toString(), "DHL");
    EXPECT_EQ(app.delegado().preferenciasWCtr()->windowWillReturnUndoManager(), app.context().undoManager());
}

TEST(Preferences, AddingACarrierOpensItsNameForTypingAndUndoTakesItAway) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    elegirPanel(ventana, "fletes");
    auto* tabla = ventana->findChild<QTableView*>("fletesTV");
    app.endEvent();

    ventana->findChild<QPushButton*>("fletesAgregarBtn")->click();
    // The three seeded carriers fill rows 0 to 2, so the new one is expected at the end, in row 3,
    // even though its name is still empty.
    const QModelIndex nombre = tabla->model()->index(3, 0);
    // Nothing has clicked the cell: the editor must have been opened by the add button itself.
    auto* editor = qobject_cast<QLineEdit*>(tabla->indexWidget(nombre));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "DHL");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_NE(registroLlamado(app, "Fletes", "DHL"), nullptr);
    app.endEvent();

    // Adding and naming are two steps. The first undo empties the name and leaves the row; the
    // second takes the row away.
    accion(ventana, "actionDeshacer")->trigger();
    EXPECT_EQ(tabla->model()->index(3, 0).data().toString(), "");
    accion(ventana, "actionDeshacer")->trigger();
    EXPECT_EQ(tabla->model()->rowCount(), 3);
    // The table is checked above and the context here, so a record that was merely hidden from the
    // list would be noticed.
    EXPECT_EQ(app.context().objects("Fletes").size(), 3);
}

TEST(Preferences, RemovingAPaymentTypeInUseLeavesThePaymentWithoutAType) {
    {
        StudioApp app;
        app.launchAndSeed();
        kit::data::Object* visa = registroLlamado(app, "Tipo_pago", "Visa");
        kit::data::Object* pago = app.context().insertNewObject("Pagos");
        pago->setValue("importe", 250.0);
        pago->setToOne("tipo_pago_rel", visa);
        // Saved before the removal, so the type is taken from a payment that is already stored
        // with it.
        app.delegado().saveAction();
        app.endEvent();

        QWidget* ventana = abrirPreferencias(app);
        elegirPanel(ventana, "pagos");
        auto* tabla = ventana->findChild<QTableView*>("pagosTV");
        const QModelIndex celda = tabla->model()->index(fila(tabla, "Visa"), 0);
        QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {}, tabla->visualRect(celda).center());
        // Shows that the click in the table reached the controller's selection, and that it holds
        // Visa alone, before the remove button is pressed.
        EXPECT_EQ(app.delegado().matrizTipoPagoMae()->selectedObjects(), kit::data::ObjectList{visa});
        ventana->findChild<QPushButton*>("pagosQuitarBtn")->click();

        EXPECT_EQ(fila(tabla, "Visa"), -1);
        // The payment's pointer is read again after the removal: the payment stays, and only its
        // link to the type becomes null.
        EXPECT_EQ(pago->toOne("tipo_pago_rel"), nullptr);
        accion(ventana, "actionGuardar")->trigger();
        EXPECT_FALSE(app.context().hasChanges());
    }
    StudioApp app;
    app.launch();
    const QList<kit::data::Object*> pagos = app.context().objects("Pagos");
    // Exactly one payment shows that removing the type did not remove the payment with it. It also
    // guards first(), which must not be called on an empty list.
    ASSERT_EQ(pagos.size(), 1);
    EXPECT_EQ(pagos.first()->toOne("tipo_pago_rel"), nullptr);
    EXPECT_EQ(registroLlamado(app, "Tipo_pago", "Visa"), nullptr);
}

// A rate is typed and shown as a percentage, as in the invoice, and stored as the fraction it was.
TEST(Preferences, ARateIsAPercentageAndOneThatIsNotANumberIsRefused) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    elegirPanel(ventana, "impuestos");
    auto* tabla = ventana->findChild<QTableView*>("impuestosTV");
    kit::data::Object* impuesto = registroLlamado(app, "Tipo_impuesto", "Tax");
    const int f = fila(tabla, "Tax");

    // The percent sign may be typed or left out: "21" and "16%" are both divided by 100, to 0.21
    // and 0.16. The cell always shows the sign.
    for (const auto& [tecleado, guardada, vista] :
         {std::tuple{"21", "0.21", "21%"}, std::tuple{"10.5%", "0.105", "10.5%"},
          std::tuple{"16%", "0.16", "16%"}}) {
        SCOPED_TRACE(tecleado);
        escribirEnCelda(tabla, f, 1, tecleado);
        // Compared as decimals built from text, because a fraction such as 0.21 has no exact
        // binary form.
        EXPECT_EQ(impuesto->value("tasa").value<kit::data::Decimal>(),
                  kit::data::Decimal::fromString(guardada));
        EXPECT_EQ(tabla->model()->index(f, 1).data().toString(), vista);
    }

    // Ready before the typing, because the message may already open during the event turn at the
    // end of escribirEnCelda.
    Answers answers;
    answers.pressButton("OK");
    escribirEnCelda(tabla, f, 1, "abc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.shown().empty(); }));
    EXPECT_EQ(answers.shown().front().message, "The value “abc” is invalid.");
    // 0.16 is what the last row of the loop above stored, so the refused text has changed neither
    // the record nor the model.
    EXPECT_EQ(impuesto->value("tasa").value<kit::data::Decimal>(), kit::data::Decimal::fromString("0.16"));
    EXPECT_EQ(tabla->model()->index(f, 1).data().toString(), "16%");
    // What was typed comes back in the cell, for the user to correct.
    auto* editor = qobject_cast<QLineEdit*>(tabla->indexWidget(tabla->model()->index(f, 1)));
    // Still open, or open again, after the message was closed; a null here would mean the user's
    // text was lost.
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "abc");
}

// Each window carries its own menu bar; the commands that work from anywhere are in each of them.
TEST(Preferences, EveryWindowsMenuBarHasQuitPreferencesAndHelp) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* preferencias = abrirPreferencias(app);
    QWidget* consola = app.delegado().consolaWCtr()->window();
    for (QWidget* ventana : {consola, preferencias}) {
        SCOPED_TRACE(ventana->objectName().toStdString());
        auto* barra = qobject_cast<QMainWindow*>(ventana)->menuBar();
        // Keyed by the full text, so the lookups below need the "&" of the mnemonic and the single
        // "…" character exactly as in the menus.
        QHash<QString, QAction*> acciones;
        // findChildren searches all levels, so actions inside the menus are found along with the
        // menus' own.
        for (QAction* a : barra->findChildren<QAction*>())
            acciones.insert(a->text(), a);
        for (const char* texto : {"&Quit Quirelo", "Preferences…", "Console", "Quirelo Web Page",
                                  "Quirelo on Facebook", "Send Feedback…", "Check for Updates…"}) {
            ASSERT_TRUE(acciones.contains(texto)) << texto;
            EXPECT_TRUE(acciones.value(texto)->isEnabled()) << texto;
        }
        // An action can have several shortcuts; Ctrl+Q only has to be among them.
        EXPECT_TRUE(acciones.value("&Quit Quirelo")->shortcuts().contains(QKeySequence("Ctrl+Q")));
    }

    // Ctrl+Q with the preferences in front asks to quit, which saves the pending change.
    app.delegado().registroSoyYo()->setValue("nombre", QStringLiteral("Ana"));
    preferencias->activateWindow();
    // Qt gives a window's shortcuts only to the active window, so the key press must wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(preferencias));
    QTest::keyClick(preferencias, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(app.context().hasChanges());
}

// The default number of copies is a count: a fraction or a negative number is refused aloud and the
// old count stays.
TEST(Preferences, DefaultCopiesTakeOnlyWholeNumbersFromZero) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    elegirPanel(ventana, "disciplinas");
    auto* tabla = ventana->findChild<QTableView*>("disciplinasTV");
    // The first row will do, whichever discipline it holds: the record is looked up by the name
    // shown there.
    const int f = 0;
    kit::data::Object* disciplina =
        registroLlamado(app, "Disciplina", tabla->model()->index(f, 0).data().toString());
    ASSERT_NE(disciplina, nullptr);

    // A valid count first, so that there is a known old value, 3, for the refusals below to leave
    // alone.
    escribirEnCelda(tabla, f, 1, "3");
    EXPECT_EQ(disciplina->value("copiasDefault").toLongLong(), 3);
    struct Case {
        const char* typed;
        const char* reason;
    };
    // The two inputs break different rules: 2.5 is not whole, while -2 is whole but below zero.
    // Each must give its own reason.
    for (const Case& c :
         {Case{"2.5", "Please enter a whole number."}, Case{"-2", "Please enter a number of at least 0."}}) {
        SCOPED_TRACE(c.typed);
        // Each case has its own Answers, which ends with the turn of the loop, so the message read
        // below belongs to this input.
        Answers answers;
        answers.pressButton("OK");
        escribirEnCelda(tabla, f, 1, c.typed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.shown().empty(); }));
        EXPECT_EQ(answers.shown().front().message, QStringLiteral("The value “%1” is invalid.").arg(c.typed));
        EXPECT_EQ(answers.shown().front().informative, c.reason);
        EXPECT_EQ(disciplina->value("copiasDefault").toLongLong(), 3);
        // The reopened editor goes, as the user's Escape would.
        if (QWidget* editor = tabla->indexWidget(tabla->model()->index(f, 1)))
            QTest::keyClick(editor, Qt::Key_Escape);
        // Lets the closing of the editor finish before the next case double-clicks the same cell.
        QCoreApplication::processEvents();
    }
}

TEST(Preferences, TheOwnContactAndTheUnitsAreEditedInTheirPanes) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    KRMContactoMO* yo = app.delegado().registroSoyYo();

    elegirPanel(ventana, "personal");
    auto* nombre = ventana->findChild<QLineEdit*>("nombreTF");
    EXPECT_EQ(nombre->text(), "My first name");
    escribirEnCampo(nombre, "Ana");
    escribirEnCampo(ventana->findChild<QLineEdit*>("emailTF"), "ana@example.org");
    EXPECT_EQ(yo->value("nombre"), "Ana");
    EXPECT_EQ(yo->value("email"), "ana@example.org");
    // Changed elsewhere, the field follows.
    yo->setValue("apellido", QStringLiteral("Pérez"));
    // No event turn lies between the change and this check, so the field must follow the record
    // immediately.
    EXPECT_EQ(ventana->findChild<QLineEdit*>("apellidoTF")->text(), "Pérez");

    elegirPanel(ventana, "unidades");
    // The test starts from whichever unit is set and picks the other one, because clicking a
    // button already chosen would change nothing. From "cm" it clicks inBtn and lbBtn and expects
    // "in" and "lb". The weight follows the length's unit and is not looked up separately.
    const bool metrico = app.delegado().unidadMedida() == "cm";
    ventana->findChild<QRadioButton*>(metrico ? "inBtn" : "cmBtn")->click();
    ventana->findChild<QRadioButton*>(metrico ? "lbBtn" : "kgBtn")->click();
    EXPECT_EQ(app.delegado().unidadMedida(), metrico ? "in" : "cm");
    EXPECT_EQ(app.delegado().unidadPeso(), metrico ? "lb" : "kg");

    elegirPanel(ventana, "software");
    auto* automatica = ventana->findChild<QCheckBox*>("autoactualizaBtn");
    automatica->click();
    // Compared with the box and not with a fixed value, so the starting state does not matter.
    EXPECT_EQ(app.delegado().matrizConfiguracion()->selectionValue("autoactualiza").toBool(),
              automatica->isChecked());
}

// Each pane shows its own main control, drawn; with QUIRELO_SHOTS set to a folder, each pane is
// also saved there as a picture to look at.
TEST(Preferences, EveryPaneDraws) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (!carpeta.isEmpty()) QDir().mkpath(carpeta);
    for (const PanelCase& c : kPaneles) {
        SCOPED_TRACE(c.identificador);
        elegirPanel(ventana, c.identificador);
        // Only the chosen pane's main control shows, inside the window and drawn.
        for (const PanelCase& otro : kPaneles) {
            auto* control = ventana->findChild<QWidget*>(otro.control);
            ASSERT_NE(control, nullptr) << otro.control;
            // Both loops run over the same array, so equal addresses mean the same row: the
            // control must be visible for its own pane and hidden for the others.
            EXPECT_EQ(control->isVisible(), &otro == &c) << otro.control;
        }
        auto* control = ventana->findChild<QWidget*>(c.control);
        const QRect zona(control->mapTo(ventana, QPoint()), control->size());
        EXPECT_TRUE(ventana->rect().contains(zona)) << c.control;
        if (auto* tabla = qobject_cast<QTableView*>(control)) {
            // An empty table would still draw its header and pass the colour check, so its rows
            // are checked separately.
            EXPECT_GT(tabla->model()->rowCount(), 0);
        }
        const QImage imagen = ventana->grab().toImage();
        ASSERT_FALSE(imagen.isNull());
        // On a scaled screen the picture has more pixels than the window has units. With a ratio
        // of 2, a control at 10,20 of size 100 × 30 covers 20,40 and 200 × 60 in the picture.
        const qreal escala = imagen.devicePixelRatio();
        const QRect zonaImagen(zona.topLeft() * escala, zona.size() * escala);
        EXPECT_TRUE(dibujado(imagen, zonaImagen)) << c.control;
        if (!carpeta.isEmpty()) {
            EXPECT_TRUE(imagen.save(carpeta + "/" + c.identificador + ".png"));
        }
    }
}

namespace {

// The address book's consent, given at its first read, and its folder are changed here.
TEST(Preferencias, LaAgendaSePermiteONoYTomaLaCarpetaElegida) {
    using kit::contacts::AddressBook;
    using kit::contacts::AuthorizationStatus;
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    elegirPanel(ventana, "software");
    auto* permiso = ventana->findChild<QCheckBox*>("agendaPermisoBtn");
    auto* carpeta = ventana->findChild<QLineEdit*>("agendaCarpetaTF");
    ASSERT_TRUE(permiso && carpeta);
    // Consent must not be assumed: before the first click the box is clear.
    EXPECT_FALSE(permiso->isChecked());
    EXPECT_TRUE(permiso->isVisible());
    if (!qEnvironmentVariableIsEmpty("QUIRELO_SHOTS"))
        ventana->grab().save(qEnvironmentVariable("QUIRELO_SHOTS") + "/preferencias-software.png");
    // AddressBook gives the path with forward slashes and the field shows it in the platform's
    // form, so the expected text is converted as well.
    EXPECT_EQ(carpeta->text(), QDir::toNativeSeparators(AddressBook::folder()));

    permiso->click();
    EXPECT_EQ(AddressBook::authorizationStatus(), AuthorizationStatus::Authorized);
    // Clearing the box must be stored as a refusal, which is why the status is checked and not
    // just the box.
    permiso->click();
    EXPECT_EQ(AddressBook::authorizationStatus(), AuthorizationStatus::Denied);

    const QString elegida = QDir::tempPath() + "/tarjetas";
    Answers respuestas;
    // The choice is prepared before the click, since the button opens a file dialog that would
    // otherwise wait for a user.
    respuestas.openFiles({elegida});
    QTest::mouseClick(ventana->findChild<QPushButton*>("agendaCarpetaBtn"), Qt::LeftButton);
    // The choice must reach both places: the address book's folder, as given, and the field, in
    // native form.
    EXPECT_EQ(AddressBook::folder(), elegida);
    EXPECT_EQ(carpeta->text(), QDir::toNativeSeparators(elegida));
}

} // namespace

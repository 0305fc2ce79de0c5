/*
 * Checks the contracts section through its widgets, its array controller and the undo manager:
 * order of the list, adding and removing, editing each field of the form, printing to a PDF, and
 * showing it in the console. Contracts are inserted straight into the context, then selected
 * through matrizContratos, which decides what the form shows and what gets printed. Edits are
 * checked in the record as well as on screen. The undo checks call endEvent first, so that one
 * undo takes back one step.
 */
#include "Answers.h"
#include "PdfText.h"
#include "TempHome.h"
#include "VCtr/SeccionFixture.h"

#include "VCtr/KRMContratosVCtr.h"
#include "shell/KRMConsolaWCtr.h"

#include "kit/controllers/ArrayController.h"
#include "kit/core/Clock.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

using secciones_tests::kAhora;

// Helpers that make records with only the attributes a test needs; what they leave out matters
// below, where undo has to bring back a missing value.
class Contratos : public secciones_tests::SeccionFixture<KRMContratosVCtr> {
protected:
    // The signature is stored as a date and time, at the start of the day. The record is only
    // inserted; a test that needs it saved does that itself.
    kit::data::Object* contrato(const QString& titulo, const QDate& firma) {
        kit::data::Object* c = app.context().insertNewObject(QStringLiteral("Contratos"));
        c->setValue("titulo", titulo);
        c->setValue("fecha_firma", firma.startOfDay());
        return c;
    }
    kit::data::Object* contacto(const QString& nombre, const QString& apellido) {
        kit::data::Object* c = app.context().insertNewObject(QStringLiteral("Contactos"));
        c->setValue("nombre", nombre);
        c->setValue("apellido", apellido);
        return c;
    }
    // Titles in the order the rows are shown, so comparing the list also checks the sorting.
    // Column 1 is the title; 0 is the signature date and 2 the contact.
    QStringList titulosEnTabla() {
        QTableView* tabla = hijo<QTableView>("contratosTV");
        QStringList titulos;
        for (int fila = 0; fila < tabla->model()->rowCount(); ++fila)
            titulos << tabla->model()->index(fila, 1).data().toString();
        return titulos;
    }
    int contratosEnContexto() { return enContexto("Contratos"); }
};

TEST_F(Contratos, ContractsAreListedLatestSignatureFirst) {
    contrato("March", QDate(2019, 3, 1));
    contrato("June", QDate(2020, 6, 15));
    contrato("January", QDate(2018, 1, 10));
    // The contracts were inserted in another order, so this one can only come from sorting by
    // date.
    EXPECT_EQ(titulosEnTabla(), (QStringList{"June", "March", "January"}));
    EXPECT_EQ(seccion().numberOfRowsInTableView(seccion().contratosTV), 3);
    // The row alone decides the answer here, as no table is given. Rows run from 0 to 2, so asking
    // for row 3 below gives an invalid value and not a crash.
    EXPECT_EQ(seccion().tableViewObjectValueForRow(nullptr, 0).value<kit::data::Object*>()->value("titulo"),
              "June");
    EXPECT_FALSE(seccion().tableViewObjectValueForRow(nullptr, 3).isValid());
    // The table's dates are the signature dates, as a reader writes them.
    EXPECT_EQ(hijo<QTableView>("contratosTV")->model()->index(0, 0).data().toString(), "Jun 15, 2020");

    // A new one signed later goes to the top; editing a signature date moves it.
    kit::data::Object* ultimo = contrato("Latest", QDate(2021, 1, 1));
    // The insertion is processed first, so that the controller has the new contract when it sorts
    // again.
    app.context().processPendingChanges();
    seccion().matrizContratos->rearrangeObjects();
    EXPECT_EQ(titulosEnTabla().value(0), "Latest");
    // 2017 is older than January 2018, the oldest so far, so the contract drops from the first row
    // to the last.
    ultimo->setValue("fecha_firma", QDate(2017, 1, 1).startOfDay());
    seccion().matrizContratos->rearrangeObjects();
    EXPECT_EQ(titulosEnTabla(), (QStringList{"June", "March", "January", "Latest"}));
}

TEST_F(Contratos, AddAndRemoveNameTheirUndoAndRedo) {
    KRMContratosVCtr& s = seccion();
    accion("agregarContratoTI")->trigger();
    ASSERT_EQ(contratosEnContexto(), 1);
    kit::data::Object* nuevo = s.matrizContratos->selectedObjects().value(0);
    ASSERT_NE(nuevo, nullptr);
    // Compared to the exact instant, which works because the program's clock stands at kAhora.
    // Both dates start out equal.
    EXPECT_EQ(nuevo->value("fecha_firma").toDateTime(), kAhora);
    EXPECT_EQ(nuevo->value("fecha_vencimiento").toDateTime(), kAhora);
    EXPECT_EQ(nuevo->toOne("contacto_rel"), nullptr);
    EXPECT_EQ(hijo<QTableView>("contratosTV")->model()->rowCount(), 1);
    // The new contract's form is the one shown.
    EXPECT_EQ(hijo<QDateEdit>("fechaFirmaDE")->date(), kAhora.date());
    // Closes the step before the undo manager is asked for its name.
    app.endEvent();

    EXPECT_EQ(deshacer()->undoActionName(), "Add Contract");
    deshacer()->undo();
    EXPECT_EQ(contratosEnContexto(), 0);
    EXPECT_EQ(hijo<QTableView>("contratosTV")->model()->rowCount(), 0);
    EXPECT_EQ(deshacer()->redoActionName(), "Add Contract");
    deshacer()->redo();
    ASSERT_EQ(contratosEnContexto(), 1);
    app.endEvent();

    // Fetched again from the context after the undo and redo, instead of trusting the pointer from
    // before them.
    kit::data::Object* guardado = app.context().objects(QStringLiteral("Contratos")).first();
    guardado->setValue("titulo", "Kept");
    // Makes the new title a step of its own. Without it the undo of the removal could take the
    // title back too, and "Kept" would not be found below.
    app.endEvent();
    s.matrizContratos->setSelectedObjects({guardado});
    accion("removerContratoTI")->trigger();
    EXPECT_EQ(contratosEnContexto(), 0);
    app.endEvent();
    EXPECT_EQ(deshacer()->undoActionName(), "Remove Contract");
    deshacer()->undo();
    ASSERT_EQ(contratosEnContexto(), 1);
    EXPECT_EQ(titulosEnTabla(), QStringList{"Kept"});
    EXPECT_EQ(deshacer()->redoActionName(), "Remove Contract");
    deshacer()->redo();
    EXPECT_EQ(contratosEnContexto(), 0);
    // Nothing left to remove.
    EXPECT_FALSE(accion("removerContratoTI")->isEnabled());
}

TEST_F(Contratos, TheFormEditsEveryAttributeAndEachEditUndoes) {
    kit::data::Object* c = contrato("Before", QDate(2019, 3, 1));
    kit::data::Object* ana = contacto("Ana", "Paz");
    contacto("Bruno", "Alba");
    // The records are saved and the event is ended before the first edit, so the undos below take
    // back edits and not the making of the contract.
    app.context().save();
    KRMContratosVCtr& s = seccion();
    s.matrizContratos->setSelectedObjects({c});
    app.endEvent();

    // Pairs a line edit with the attribute it writes and the text to type.
    struct Texto {
        const char* campo;
        const char* clave;
        QString tecleado;
    };
    for (const Texto& t :
         {Texto{"tituloTF", "titulo", "Representation"}, Texto{"tipoTF", "tipo", "Exclusive"}}) {
        SCOPED_TRACE(t.campo);
        const QVariant antes = c->value(t.clave);
        auto* campo = hijo<QLineEdit>(t.campo);
        campo->setFocus();
        // Typing replaces the selected text; without this the title would end up holding "Before"
        // as well.
        campo->selectAll();
        QTest::keyClicks(campo, t.tecleado);
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_EQ(c->value(t.clave).toString(), t.tecleado);
        app.endEvent();
        deshacer()->undo();
        EXPECT_EQ(c->value(t.clave), antes);
        // The type was never set, so its old value is invalid; as text that is empty, which is
        // what the field must show again.
        EXPECT_EQ(campo->text(), antes.toString());
    }

    // A number, a flag, both dates, the contact, and the rich body and notes.
    const auto deshecho = [this](const std::function<void()>& editar, const std::function<bool()>& escrito,
                                 const std::function<bool()>& como) {
        editar();
        EXPECT_TRUE(app.context().commitEditing());
        EXPECT_TRUE(escrito());
        app.endEvent();
        deshacer()->undo();
        EXPECT_TRUE(como());
    };
    deshecho([this] { hijo<QSpinBox>("numeroContratoSB")->setValue(42); },
             [c] { return c->value("numeroContrato").toLongLong() == 42; },
             [c] { return c->value("numeroContrato").isNull(); });
    deshecho([this] { hijo<QCheckBox>("exclusividadCB")->click(); },
             [c] { return c->value("exclusividad").toBool(); },
             [c] { return !c->value("exclusividad").toBool(); });
    for (const char* campo : {"fechaFirmaDE", "fechaVencimientoDE"}) {
        SCOPED_TRACE(campo);
        const QString clave =
            QString::fromLatin1(campo) == u"fechaFirmaDE" ? "fecha_firma" : "fecha_vencimiento";
        const QVariant antes = c->value(clave);
        // Both date fields go through the same steps; only the attribute differs, chosen above
        // from the widget's name.
        auto* fecha = hijo<QDateEdit>(campo);
        deshecho(
            [fecha] {
                // setDate alone doesn't send editingFinished, which Qt emits when a person leaves
                // the field, so it is sent by hand. The date is a leap day, which exists in 2024.
                fecha->setFocus();
                fecha->setDate(QDate(2024, 2, 29));
                emit fecha->editingFinished();
            },
            [c, clave] { return c->value(clave).toDateTime().date() == QDate(2024, 2, 29); },
            [c, clave, antes] { return c->value(clave) == antes; });
    }
    auto* contactos = hijo<QComboBox>("contactoCB");
    // None first, then by full name.
    ASSERT_GE(contactos->count(), 3);
    // "None" is a real entry, so a contract can be left without a contact.
    EXPECT_EQ(contactos->itemText(0), "None");
    EXPECT_LT(contactos->findText("Alba, Bruno"), contactos->findText("Paz, Ana"));
    deshecho(
        [contactos] {
            // Setting the index from code doesn't send activated, the signal for a choice made by
            // the user, so it follows by hand.
            const int elegido = contactos->findText("Paz, Ana");
            contactos->setCurrentIndex(elegido);
            emit contactos->activated(elegido);
        },
        [c, ana] { return c->toOne("contacto_rel") == ana; },
        [c] { return c->toOne("contacto_rel") == nullptr; });
    // The undo has to reach the box too, not only the relation.
    EXPECT_EQ(contactos->currentText(), "None");
    for (const char* campo : {"cuerpoTV", "notasTV"}) {
        SCOPED_TRACE(campo);
        const QString clave = QString::fromLatin1(campo) == u"cuerpoTV" ? "cuerpo" : "notas";
        auto* texto = hijo<QTextEdit>(campo);
        deshecho(
            [texto] {
                // Bold text is used on purpose: the plain string shows that the words arrived, and
                // "font-weight" in the stored HTML shows that the format did.
                texto->setFocus();
                texto->setHtml("<p>The <b>artist</b> grants</p>");
            },
            [c, clave] {
                const auto guardado = c->value(clave).value<kit::AttributedText>();
                return guardado.string() == "The artist grants" && guardado.html().contains("font-weight");
            },
            [c, clave] { return c->value(clave).value<kit::AttributedText>().isEmpty(); });
    }
    // The table shows the contact once chosen.
    c->setToOne("contacto_rel", ana);
    // Column 2 follows the relation as soon as it is set, with no rearranging.
    EXPECT_EQ(hijo<QTableView>("contratosTV")->model()->index(0, 2).data().toString(), "Paz, Ana");
}

TEST_F(Contratos, PrintingPrintsTheFirstSelectedContractOnly) {
    kit::data::Object* primero = contrato("First contract", QDate(2020, 6, 15));
    primero->setValue("cuerpo",
                      QVariant::fromValue(kit::AttributedText::fromPlainText("Terms of the first")));
    contrato("Second contract", QDate(2019, 3, 1));
    KRMContratosVCtr& s = seccion();
    // Row 0 is the first contract, because 2020 sorts ahead of 2019.
    s.matrizContratos->setSelectionIndexes({0, 1});

    testing_support::Answers respuestas;
    const QString ruta = testing_support::currentHome().tempFolder() + "/contrato.pdf";
    // The answer to the print dialog has to be ready before the action runs, since the dialog
    // opens inside trigger().
    respuestas.printTo(ruta);
    accion("imprimirTI")->trigger();
    ASSERT_EQ(respuestas.shown(testing_support::Answers::Step::Kind::PrintDialog).size(), 1u);
    // All the pages are searched as one text, so the absence of the second contract holds for the
    // whole document.
    const QString texto = pdf_text::pages(ruta).join("\f");
    EXPECT_TRUE(texto.contains("First contract"));
    // contrato() gives only the signature, so the end date printed here is not one that this test
    // sets.
    EXPECT_TRUE(texto.contains("Valid from: Jun 15, 2020 to: Mar 14, 2026"));
    EXPECT_TRUE(texto.contains("Terms of the first"));
    EXPECT_FALSE(texto.contains("Second contract"));
}

TEST_F(Contratos, PrintingPrintsTheBodyStillBeingTyped) {
    kit::data::Object* c = contrato("Typed contract", QDate(2020, 6, 15));
    seccion().matrizContratos->setSelectedObjects({c});
    auto* cuerpo = hijo<QTextEdit>("cuerpoTV");
    // Keyboard focus needs a window that is really on screen, so the test waits for it before
    // typing.
    cuerpo->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cuerpo->window()));
    cuerpo->setFocus();
    QTest::keyClicks(cuerpo, "Terms typed just now");
    // The edit must still be open when printing starts; if the focus had been lost, the text might
    // have been committed already and the test would prove nothing.
    ASSERT_TRUE(cuerpo->hasFocus());

    testing_support::Answers respuestas;
    const QString ruta = testing_support::currentHome().tempFolder() + "/escrito.pdf";
    respuestas.printTo(ruta);
    // Nothing commits the text before this, so printing has to do it. The last check confirms that
    // the text also reached the record, not just the paper.
    accion("imprimirTI")->trigger();
    ASSERT_EQ(respuestas.shown(testing_support::Answers::Step::Kind::PrintDialog).size(), 1u);
    // The job is named after the contract, and so is the file the dialog proposes.
    EXPECT_EQ(respuestas.shown(testing_support::Answers::Step::Kind::PrintDialog)[0].title, "Typed contract");
    EXPECT_TRUE(pdf_text::pages(ruta).join("\f").contains("Terms typed just now"));
    EXPECT_EQ(c->value("cuerpo").value<kit::AttributedText>().string(), "Terms typed just now");
}

TEST_F(Contratos, TheConsoleShowsTheSectionWithItsToolbar) {
    kit::data::Object* mostrado = contrato("Shown", QDate(2020, 1, 1));
    mostrado->setToOne("contacto_rel", contacto("Ana", "Paz"));
    mostrado->setValue("cuerpo", QVariant::fromValue(kit::AttributedText::fromPlainText(
                                     "The gallery represents the artist.")));
    contrato("Older", QDate(2018, 5, 2))->setToOne("contacto_rel", contacto("Bruno", "Alba"));
    contrato("Oldest", QDate(2015, 9, 30));
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->window()->resize(1280, 800);
    consola->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(consola->window()));
    consola->mostrarContratos();
    // The console gives out a more general type, and the members used below belong to this
    // section; a wrong type gives null and stops at the assertion.
    auto* seccion = dynamic_cast<KRMContratosVCtr*>(consola->contratosVCtr());
    ASSERT_NE(seccion, nullptr);
    EXPECT_EQ(consola->contratosVCtr(), seccion);
    EXPECT_TRUE(seccion->view()->isVisible());
    // While the section is shown, its toolbar belongs to the console's window and not to the
    // section's own view.
    EXPECT_EQ(seccion->barraTool->parentWidget(), consola->window());
    // The contacts section's jump: select one contract, and the form shows it.
    seccion->matrizContratos->setSelectedObjects({mostrado});
    EXPECT_EQ(seccion->view()->findChild<QLineEdit*>("tituloTF")->text(), "Shown");

    // Pictures are kept only when the variable names a folder, and the checks above don't depend
    // on it.
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (!carpeta.isEmpty()) {
        QDir().mkpath(carpeta);
        consola->window()->grab().save(carpeta + "/contratos.png");
    }
}

} // namespace

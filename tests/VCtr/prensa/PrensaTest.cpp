/*
 * Works the press section through its form, toolbar actions, photo well and table, and compares
 * what they show with the records in the data context. The selection of matrizPrensa ties the
 * parts together: the form, the well and the remove and print actions all work on it, so tests set
 * it before they act. Tests that undo keep the order edit, app.endEvent(), undo. The last test
 * opens the same section inside the console window instead of on its own.
 */
#include "Answers.h"
#include "ImageFixtures.h"
#include "PdfText.h"
#include "TempHome.h"
#include "VCtr/SeccionFixture.h"

#include "VCtr/KRMPrensaVCtr.h"
#include "images/KRMCargador.h"
#include "shell/KRMConsolaWCtr.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMPrensaMO.h"

#include "kit/core/Clock.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

using secciones_tests::kAhora;

class Prensa : public secciones_tests::SeccionFixture<KRMPrensaVCtr> {
protected:
    // Inserts a review into the app's context and returns a pointer that the caller does not own.
    // The date is stored as a date and time at the start of that day, so reviews of one day tie on
    // it.
    KRMPrensaMO* resena(const QString& nombre, const QString& medio, const QDate& fecha) {
        auto* r = dynamic_cast<KRMPrensaMO*>(app.context().insertNewObject(QStringLiteral("Prensa")));
        r->setValue("nombre", nombre);
        r->setValue("medio", medio);
        r->setValue("fecha", fecha.startOfDay());
        return r;
    }
    // Reads the names through the table's model, so the list has the order on display. Column 2
    // holds the name; a change in the column order breaks this helper.
    QStringList nombresEnTabla() {
        QTableView* tabla = hijo<QTableView>("prensaTV");
        QStringList nombres;
        for (int fila = 0; fila < tabla->model()->rowCount(); ++fila)
            nombres << tabla->model()->index(fila, 2).data().toString();
        return nombres;
    }
    int resenasEnContexto() { return enContexto("Prensa"); }

    // A JPEG red on its left half and blue on its right, dragged as a file.
    static std::unique_ptr<QMimeData> recorte(const QSize& tamano) {
        // Blue fills the image and red covers the left half: at 640 x 480 the red rectangle is 320
        // x 480.
        const QImage imagen = image_fixtures::marked(
            tamano, QColor(0, 0, 255), QRect(0, 0, tamano.width() / 2, tamano.height()), Qt::red);
        const QString ruta =
            image_fixtures::saved("recorte.jpg", image_fixtures::encoded(imagen, "JPEG", 90));
        auto datos = std::make_unique<QMimeData>();
        // The data carries only the file's URL, so the saved file must still exist when the drop
        // is handled.
        datos->setUrls({QUrl::fromLocalFile(ruta)});
        return datos;
    }
};

TEST_F(Prensa, ReviewsAreListedByDateThenMediumAndEditsTakeTheirPlace) {
    resena("Second", "B", QDate(2020, 5, 1));
    resena("First", "A", QDate(2020, 5, 1));
    KRMPrensaMO* ultima = resena("Latest", "C", QDate(2021, 1, 1));
    KRMPrensaVCtr& s = seccion();
    // The newest date comes first. The two reviews of 1 May 2020 tie, and the medium decides: "A"
    // puts "First" ahead of "Second", although it was inserted later.
    EXPECT_EQ(nombresEnTabla(), (QStringList{"Latest", "First", "Second"}));
    EXPECT_EQ(s.numberOfRowsInTableView(s.prensaTV), 3);
    EXPECT_EQ(s.tableViewObjectValueForRow(nullptr, 0).value<kit::data::Object*>(), ultima);
    // Row -1 must give an invalid value rather than a record. The table argument may be null, as
    // the call above shows.
    EXPECT_FALSE(s.tableViewObjectValueForRow(nullptr, -1).isValid());

    // A new date typed in the form moves the review once it is confirmed.
    s.matrizPrensa->setSelectedObjects({ultima});
    auto* fecha = hijo<QDateEdit>("fechaDE");
    fecha->setFocus();
    fecha->setDate(QDate(2019, 1, 1));
    // Setting the date from code does not emit editingFinished, so the signal that confirms a
    // typed date is sent by hand.
    emit fecha->editingFinished();
    EXPECT_EQ(ultima->value("fecha").toDateTime().date(), QDate(2019, 1, 1));
    EXPECT_EQ(nombresEnTabla(), (QStringList{"First", "Second", "Latest"}));
    // So does a medium: on the same day "A" goes before "B".
    s.matrizPrensa->setSelectedObjects({s.matrizPrensa->arrangedObjects().at(0)});
    auto* medio = hijo<QLineEdit>("medioTF");
    medio->setFocus();
    // Selecting the old text makes the typed "Z" replace "A" instead of joining it.
    medio->selectAll();
    QTest::keyClicks(medio, "Z");
    QTest::keyClick(medio, Qt::Key_Return);
    // "First" now has medium "Z", which sorts after the "B" of "Second"; "Latest" stays last with
    // its 2019 date.
    EXPECT_EQ(nombresEnTabla(), (QStringList{"Second", "First", "Latest"}));

    // A change of selection alone does not reload the table.
    const int recargas = s.recargasTabla();
    s.matrizPrensa->setSelectionIndexes({2});
    s.matrizPrensa->setSelectionIndexes({0});
    EXPECT_EQ(s.recargasTabla(), recargas);
}

TEST_F(Prensa, AddAndRemoveAreTheControllersOwnWithTheirUndoNames) {
    KRMPrensaVCtr& s = seccion();
    accion("agregarPrensaTI")->trigger();
    ASSERT_EQ(resenasEnContexto(), 1);
    kit::data::Object* nueva = s.matrizPrensa->selectedObjects().value(0);
    ASSERT_NE(nueva, nullptr);
    // The new review takes the full date and time of the test's clock, while the form's editor is
    // compared by date alone.
    EXPECT_EQ(nueva->value("fecha").toDateTime(), kAhora);
    EXPECT_EQ(hijo<QDateEdit>("fechaDE")->date(), kAhora.date());
    app.endEvent();
    EXPECT_EQ(deshacer()->undoActionName(), "Add Review");
    deshacer()->undo();
    EXPECT_EQ(resenasEnContexto(), 0);
    EXPECT_EQ(hijo<QTableView>("prensaTV")->model()->rowCount(), 0);
    EXPECT_EQ(deshacer()->redoActionName(), "Add Review");
    deshacer()->redo();
    ASSERT_EQ(resenasEnContexto(), 1);
    app.endEvent();

    // Removing takes the clipping's photo files away, and undoing brings them back.
    kit::data::Object* guardada = app.context().objects(QStringLiteral("Prensa")).first();
    // The record was fetched from the context again, so the test does not depend on the redo
    // bringing back the object behind nueva.
    guardada->setValue("nombre", "Kept");
    app.endEvent();
    s.matrizPrensa->setSelectedObjects({guardada});
    const auto datos = recorte(QSize(400, 300));
    ASSERT_TRUE(s.cargador->performDragOperation(datos.get(), true));
    // The path is kept as a string because it is needed after the review has been removed.
    const QString foto = dynamic_cast<KRMPrensaMO*>(guardada)->fotoNormalRuta();
    ASSERT_TRUE(QFile::exists(foto));
    app.endEvent();
    accion("quitarPrensaTI")->trigger();
    EXPECT_EQ(resenasEnContexto(), 0);
    // The file is gone as soon as the action returns, before the event ends.
    EXPECT_FALSE(QFile::exists(foto));
    app.endEvent();
    EXPECT_EQ(deshacer()->undoActionName(), "Delete Review");
    deshacer()->undo();
    ASSERT_EQ(resenasEnContexto(), 1);
    EXPECT_EQ(nombresEnTabla(), QStringList{"Kept"});
    EXPECT_TRUE(QFile::exists(foto));
    EXPECT_EQ(deshacer()->redoActionName(), "Delete Review");
    deshacer()->redo();
    EXPECT_EQ(resenasEnContexto(), 0);
    // With the last review removed there is nothing to select, so the remove action must be
    // disabled.
    EXPECT_FALSE(accion("quitarPrensaTI")->isEnabled());
}

TEST_F(Prensa, TheFormEditsEveryAttributeAndEachEditUndoes) {
    KRMPrensaMO* r = resena("Before", "Daily", QDate(2020, 5, 1));
    kit::data::Object* ana = app.context().insertNewObject(QStringLiteral("Contactos"));
    ana->setValue("nombre", "Ana");
    ana->setValue("apellido", "Paz");
    app.context().save();
    KRMPrensaVCtr& s = seccion();
    s.matrizPrensa->setSelectedObjects({r});
    // Ends the event of the setup, so that the first undo below takes back the typed text and not
    // the inserted records.
    app.endEvent();

    // One text field to try: the widget's object name, the record's key behind it, and the text to
    // type.
    struct Texto {
        const char* campo;
        const char* clave;
        QString tecleado;
    };
    for (const Texto& t : {Texto{"nombreTF", "nombre", "A bold show"}, Texto{"medioTF", "medio", "Weekly"},
                           Texto{"autorTF", "autor", "J. Critic"}}) {
        SCOPED_TRACE(t.campo);
        // Kept as a QVariant and not as text, because resena never sets "autor": the undo must
        // restore the unset value itself, while the field is compared with its text form.
        const QVariant antes = r->value(t.clave);
        auto* campo = hijo<QLineEdit>(t.campo);
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, t.tecleado);
        // Return confirms the field; the record is checked only after it.
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_EQ(r->value(t.clave).toString(), t.tecleado);
        app.endEvent();
        deshacer()->undo();
        EXPECT_EQ(r->value(t.clave), antes);
        EXPECT_EQ(campo->text(), antes.toString());
    }

    auto* contactos = hijo<QComboBox>("contactoCB");
    EXPECT_EQ(contactos->itemText(0), "None");
    const int elegido = contactos->findText("Paz, Ana");
    // findText gives -1 when the contact is missing, and 0 is "None", so anything above 0 is a
    // real contact.
    ASSERT_GT(elegido, 0);
    contactos->setCurrentIndex(elegido);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the test
    // emits it.
    emit contactos->activated(elegido);
    EXPECT_EQ(r->toOne("contacto_rel"), ana);
    // Column 3 shows the contact as surname, then first name, and must follow the choice made in
    // the form.
    EXPECT_EQ(hijo<QTableView>("prensaTV")->model()->index(0, 3).data().toString(), "Paz, Ana");
    app.endEvent();
    deshacer()->undo();
    EXPECT_EQ(r->toOne("contacto_rel"), nullptr);
    EXPECT_EQ(contactos->currentText(), "None");

    for (const char* campo : {"cuerpoTV", "notasTV"}) {
        SCOPED_TRACE(campo);
        const QString clave = QString::fromLatin1(campo) == u"cuerpoTV" ? "cuerpo" : "notas";
        auto* texto = hijo<QTextEdit>(campo);
        texto->setFocus();
        texto->setHtml("<p>A <i>fine</i> review</p>");
        // Setting the HTML leaves the edit open in the text view; committing through the context
        // writes it to the record without moving the focus.
        EXPECT_TRUE(app.context().commitEditing());
        const auto guardado = r->value(clave).value<kit::AttributedText>();
        EXPECT_EQ(guardado.string(), "A fine review");
        // The formatting must survive along with the words: the plain string drops the tags, the
        // HTML keeps the italic style.
        EXPECT_TRUE(guardado.html().contains("font-style:italic"));
        app.endEvent();
        deshacer()->undo();
        EXPECT_TRUE(r->value(clave).value<kit::AttributedText>().isEmpty());
    }
}

TEST_F(Prensa, ThePhotoWellShowsAndTakesTheSelectedReviewsClipping) {
    KRMPrensaMO* con = resena("With clipping", "Daily", QDate(2021, 1, 1));
    KRMPrensaMO* sin = resena("Without", "Daily", QDate(2020, 1, 1));
    KRMPrensaVCtr& s = seccion();
    s.matrizPrensa->setSelectedObjects({con});
    // Taken before any clipping exists, this is the placeholder that the review without a photo is
    // compared with later.
    const QImage vacia = s.cargador->imagenCG();

    const auto datos = recorte(QSize(640, 480));
    EXPECT_EQ(s.cargador->draggingEntered(datos.get(), nullptr), Qt::CopyAction);
    ASSERT_TRUE(s.cargador->performDragOperation(datos.get(), true));
    // Still the two reviews inserted above: with one selected, the well fills its photo and adds
    // no record.
    EXPECT_EQ(resenasEnContexto(), 2);
    EXPECT_TRUE(QFile::exists(con->fotoNormalRuta()));
    // The well shows the clipping: red on the left, blue on the right.
    const QImage mostrada = s.cargador->imagenCG();
    ASSERT_FALSE(mostrada.isNull());
    // Samples at a quarter and three quarters of the width stay clear of the colour edge in the
    // middle. The tolerance of 40 allows for the loss in JPEG encoding.
    EXPECT_TRUE(
        image_fixtures::near(mostrada.pixel(mostrada.width() / 4, mostrada.height() / 2), Qt::red, 40));
    EXPECT_TRUE(
        image_fixtures::near(mostrada.pixel(mostrada.width() * 3 / 4, mostrada.height() / 2), Qt::blue, 40));

    // Another review without a photo shows the placeholder again; back, the clipping.
    s.matrizPrensa->setSelectedObjects({sin});
    EXPECT_EQ(s.cargador->imagenCG(), vacia);
    s.matrizPrensa->setSelectedObjects({con});
    EXPECT_EQ(s.cargador->imagenCG(), mostrada);
}

TEST_F(Prensa, PrintingPrintsTheFirstSelectedReviewOnly) {
    KRMPrensaMO* primera = resena("First review", "Daily News", QDate(2021, 1, 1));
    primera->setValue("cuerpo", QVariant::fromValue(kit::AttributedText::fromPlainText("A fine show")));
    resena("Second review", "Weekly", QDate(2020, 1, 1));
    KRMPrensaVCtr& s = seccion();
    // Row 0 is the 2021 review, since newer dates sort first, so "First review" is the one that
    // must be printed.
    s.matrizPrensa->setSelectionIndexes({0, 1});

    testing_support::Answers respuestas;
    const QString ruta = testing_support::currentHome().tempFolder() + "/resena.pdf";
    // The answer has to be prepared before the action is triggered, because the print dialog opens
    // during that call.
    respuestas.printTo(ruta);
    accion("imprimirTI")->trigger();
    ASSERT_EQ(respuestas.shown(testing_support::Answers::Step::Kind::PrintDialog).size(), 1u);
    // The pages are joined into one text, so the checks below, above all the one for the absent
    // second review, cover the whole document.
    const QString texto = pdf_text::pages(ruta).join("\f");
    for (const char* visto : {"First review", "Daily News", "Jan 1, 2021", "A fine show"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(visto))) << visto;
    EXPECT_FALSE(texto.contains("Second review"));
}

TEST_F(Prensa, TheConsoleShowsTheSectionWithItsRecords) {
    KRMPrensaMO* mostrada = resena("Light and matter", "Daily News", QDate(2021, 4, 12));
    mostrada->setValue("autor", "J. Critic");
    mostrada->setValue("cuerpo", QVariant::fromValue(kit::AttributedText::fromPlainText(
                                     "The show brings together twenty new works on paper.")));
    kit::data::Object* ana = app.context().insertNewObject(QStringLiteral("Contactos"));
    ana->setValue("nombre", "Ana");
    ana->setValue("apellido", "Paz");
    mostrada->setToOne("contacto_rel", ana);
    resena("Studio visit", "Art Weekly", QDate(2020, 11, 3));
    resena("New voices", "Radio Uno", QDate(2019, 6, 20));
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->window()->resize(1280, 800);
    consola->window()->show();
    // Waits for the window to be on screen, since the section's view counts as visible only inside
    // a shown window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(consola->window()));
    consola->mostrarPrensa();
    // This is the console's own section and not the fixture's; the local name hides the fixture's
    // seccion().
    auto* seccion = dynamic_cast<KRMPrensaVCtr*>(consola->prensaVCtr());
    ASSERT_NE(seccion, nullptr);
    EXPECT_TRUE(seccion->view()->isVisible());
    seccion->matrizPrensa->setSelectedObjects({mostrada});
    const auto datos = recorte(QSize(500, 640));
    ASSERT_TRUE(seccion->cargador->performDragOperation(datos.get(), true));
    EXPECT_EQ(seccion->view()->findChild<QLineEdit*>("nombreTF")->text(), "Light and matter");

    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    // A picture is saved only when the environment variable names a folder, which is created if
    // needed. The result of saving is not checked, so it cannot change the outcome of the test.
    if (!carpeta.isEmpty()) {
        QDir().mkpath(carpeta);
        consola->window()->grab().save(carpeta + "/prensa.png");
    }
}

} // namespace

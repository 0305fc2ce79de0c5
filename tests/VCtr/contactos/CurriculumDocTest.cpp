/*
 * Checks the file name suggested for a contact's CV, the saving of that CV through a save panel,
 * and the printing of the card and the CV to PDF. The saving tests share a fixture that makes one
 * contact with a long biography, selects it and picks a destination path. Answers has to be loaded
 * before an action runs, because it stands in for the user when a panel, alert or print dialog
 * comes up. Results are then read from the outside: the panels and alerts that Answers recorded,
 * the bytes on disk, and the text that pdftotext finds in the printed pages.
 */
#include "ContactosFixture.h"

#include "Answers.h"
#include "DiskLimit.h"
#include "TempHome.h"

#include "kit/data/AttributedText.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QToolBar>

namespace contactos_tests {

namespace {

using testing_support::Answers;

// One row: the values given to a new contact and the whole file name they must lead to. The first
// field only labels a failure.
struct Nombre {
    const char* caso;
    QVariantMap valores;
    const char* archivo;
};

// Slashes, backslashes and control characters each become a hyphen, while dots stay: AC/DC with x,
// tab, y gives AC-DC x-y. With esEmpresa set, empresaNombre is used even though nombre is filled
// in. Without a name the separating space goes too, which leaves Curriculum.doc.
const Nombre kNombres[] = {
    {"a person", {{"nombre", "Ana"}, {"apellido", "Paz"}}, "Curriculum Ana Paz.doc"},
    {"a company", {{"nombre", "Ana"}, {"empresaNombre", "Acme"}, {"esEmpresa", true}}, "Curriculum Acme.doc"},
    {"a slash and a control character",
     {{"nombre", "AC/DC"}, {"apellido", "x\ty"}},
     "Curriculum AC-DC x-y.doc"},
    {"a backslash and dots", {{"nombre", "..\\..\\etc"}}, "Curriculum ..-..-etc.doc"},
    {"no name", {{"pais", "Chile"}}, "Curriculum.doc"},
};

TEST_F(ContactosFixture, ElNombreSugeridoDelCurriculum) {
    for (const Nombre& c : kNombres) {
        SCOPED_TRACE(c.caso);
        kit::data::Object* contacto = nuevo("Contactos", c.valores);
        app.endEvent();
        // Contacts from earlier rows are still in the context, so each row selects its own.
        seccion()->matrizContactos->setSelectedObjects({contacto});
        EXPECT_EQ(seccion()->nombreArchivoCurriculum().toStdString(), c.archivo);
    }
    // Of several selected contacts, the first listed names the file.
    kit::data::Object* zoe = nuevo("Contactos", {{"nombre", "Zoe"}});
    kit::data::Object* ana = nuevo("Contactos", {{"nombre", "Ana"}, {"apellido", "Aguirre"}});
    app.endEvent();
    seccion()->matrizContactos->setSelectedObjects(kit::data::ObjectList{zoe, ana});
    // The selection is read back because its order is the controller's, not that of the list
    // passed in. The expected name follows whichever contact comes first.
    const kit::data::ObjectList elegidos = seccion()->matrizContactos->selectedObjects();
    ASSERT_EQ(elegidos.size(), 2);
    EXPECT_EQ(seccion()->nombreArchivoCurriculum(),
              elegidos.first() == ana ? "Curriculum Ana Aguirre.doc" : "Curriculum Zoe.doc");
    // An empty selection gives the same bare name as a contact without a name.
    seccion()->matrizContactos->setSelectedObjects({});
    EXPECT_EQ(seccion()->nombreArchivoCurriculum(), "Curriculum.doc");
}

class Guardar : public ContactosFixture {
protected:
    void SetUp() override {
        ContactosFixture::SetUp();
        ana = nuevo("Contactos", {{"nombre", "Ana"}, {"apellido", "Paz"}});
        // 25 characters repeated 400 times make 10,000, so the document is far larger than the 64
        // bytes allowed in the failing save below.
        ana->setValue("biografia", QVariant::fromValue(kit::AttributedText::fromPlainText(
                                       QString(QStringLiteral("A long life of painting. ")).repeated(400))));
        app.endEvent();
        seccion();
        elegir(ana);
        ruta = testing_support::currentHome().tempFolder() + QStringLiteral("/cv.doc");
    }

    // Saves through the toolbar's action into `ruta`.
    void guardar(Answers& respuestas, bool falla = false) {
        // Both answers are queued before the export starts. With falla, the OK press comes second,
        // for the alert that follows the save panel.
        respuestas.saveTo(ruta);
        if (falla) respuestas.pressButton(QStringLiteral("OK"));
        seccion()->exportarCurriculum();
        // The sheet may come up after the call has returned, so it is waited for. The condition
        // wants exactly one, so each Answers object serves a single save.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return respuestas.shown(Answers::Step::Kind::SavePanelSheet).size() == 1; }));
        QCoreApplication::processEvents();
    }

    kit::data::Object* ana = nullptr;
    QString ruta;
};

TEST_F(Guardar, GuardaElCurriculumComoDocumento) {
    Answers respuestas;
    guardar(respuestas);
    const auto paneles = respuestas.shown(Answers::Step::Kind::SavePanelSheet);
    ASSERT_EQ(paneles.size(), 1u);
    EXPECT_EQ(paneles[0].suggestedName, "Curriculum Ana Paz.doc");
    // The file can appear later than the panel's answer, so wait before opening it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ruta); }));
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray datos = archivo.readAll();
    // The document is RTF under a .doc extension, and its plain runs can be searched as bytes.
    EXPECT_TRUE(datos.startsWith("{\\rtf1"));
    EXPECT_TRUE(datos.contains("Ana Paz"));
    EXPECT_TRUE(datos.contains("Curriculum"));
    EXPECT_TRUE(respuestas.shown(Answers::Step::Kind::AlertSheet).empty());
    EXPECT_TRUE(respuestas.shown(Answers::Step::Kind::Alert).empty());
}

TEST_F(Guardar, UnaEscrituraFallidaAvisaYDejaElArchivoAnterior) {
    {
        // The inner scope destroys the QFile, which flushes and closes it before the export
        // targets the same path.
        QFile viejo(ruta);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("the CV saved last week");
    }
    Answers respuestas;
    {
        // The disk fills up after a few bytes of the new document.
        testing_support::DiskLimit disco(64);
        guardar(respuestas, true);
        // The wait stays inside the scope of disco, so the write has already failed when the limit
        // object is destroyed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !respuestas.shown(Answers::Step::Kind::Alert).empty(); }));
    }
    const auto alertas = respuestas.shown(Answers::Step::Kind::Alert);
    ASSERT_EQ(alertas.size(), 1u);
    EXPECT_EQ(alertas[0].message, "The CV could not be saved.");
    EXPECT_TRUE(alertas[0].informative.contains(ruta));
    // Opening the target itself for writing would have truncated it, so finding the old bytes
    // shows that the failed save left it alone.
    QFile viejo(ruta);
    ASSERT_TRUE(viejo.open(QIODevice::ReadOnly));
    EXPECT_EQ(viejo.readAll(), "the CV saved last week");
}

TEST_F(Guardar, CancelarNoEscribeNada) {
    Answers respuestas;
    respuestas.cancel();
    seccion()->exportarCurriculum();
    // Pending events run first, so a write queued behind the cancelled panel would be caught by
    // the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(ruta));
}

} // namespace

} // namespace contactos_tests

namespace contactos_tests {

namespace {

// The toolbar prints the card and the CV of the first selected contact.
TEST_F(ContactosFixture, LaBarraImprimeLaTarjetaYElCurriculumDelElegido) {
    kit::data::Object* ana = nuevo(
        "Contactos", {{"nombre", "Ana"}, {"apellido", "Paz"}, {"calle", "Defensa 1200"}, {"artista", true}});
    app.endEvent();
    seccion();
    elegir(ana);
    const QString tarjeta = testing_support::currentHome().tempFolder() + "/tarjeta.pdf";
    const QString curriculum = testing_support::currentHome().tempFolder() + "/curriculum.pdf";
    Answers respuestas;
    // The answers are used in order, so the card must be printed before the CV for each PDF to
    // land under its own name.
    respuestas.printTo(tarjeta).printTo(curriculum);
    const QList<QAction*> acciones = seccion()->barraTool->actions();
    // Finds an action by its visible text. The fatal ASSERT macros return void and cannot be used
    // in a lambda that returns a value, hence ADD_FAILURE.
    const auto accion = [&](const char* texto) {
        for (QAction* a : acciones)
            if (a->text() == QLatin1String(texto)) return a;
        ADD_FAILURE() << texto;
        return static_cast<QAction*>(nullptr);
    };
    accion("Print Card")->trigger();
    accion("Print CV")->trigger();
    ASSERT_EQ(respuestas.shown(Answers::Step::Kind::PrintDialog).size(), 2u);
    QProcess texto;
    // The dash sends the extracted text to standard output. The process must have finished before
    // it is read, and before the same QProcess is started again for the CV.
    texto.start("pdftotext", {tarjeta, "-"});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString deTarjeta = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(deTarjeta.contains("Ana Paz"));
    EXPECT_TRUE(deTarjeta.contains("Artist"));
    EXPECT_TRUE(deTarjeta.contains("Defensa 1200"));
    texto.start("pdftotext", {curriculum, "-"});
    ASSERT_TRUE(texto.waitForFinished(60000));
    const QString deCurriculum = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(deCurriculum.contains("Ana Paz"));
    EXPECT_TRUE(deCurriculum.contains("Curriculum"));
}

} // namespace

} // namespace contactos_tests

/*
 * Builds the shared setting for the photo editor tests and offers shortcuts to its controls. Setup
 * imports a marked photo into a new artwork, selects it in the program's own controller and only
 * then creates the editor window. A test calls abrir() to store filter values and load the
 * artwork, then finds controls by object name and types into them as a user would.
 */
#include "Editor.h"

#include "ImageFixtures.h"

#include "shell/KRMDelegado.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/data/Context.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>

namespace editor_tests {

const QColor kRojo(255, 0, 0);
const QColor kAzul(0, 0, 255);

void Editor::SetUp() {
    app.launchAndSeed();
    app.endEvent();
    obra = dynamic_cast<KRMMO*>(app.context().insertNewObject(QStringLiteral("Obras")));
    ASSERT_NE(obra, nullptr);
    // The red marker covers a quarter of each side, 300 of 1200 and 225 of 900, so turns and
    // scaling can be recognised.
    const QImage foto = image_fixtures::marked({1200, 900}, kAzul, QRect(0, 0, 300, 225), kRojo);
    const QString ruta = image_fixtures::saved("foto.jpg", image_fixtures::encoded(foto, "jpeg", 95));
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(QUrl::fromLocalFile(ruta)));
    app.endEvent();
    KRMContrladorMatrizConFotos* obras = app.delegado().matrizObrasMae();
    obras->setSelectedObjects({obra});
    ASSERT_EQ(obras->selectedObjects(), kit::data::ObjectList{obra});

    editor = std::make_unique<KRMEditorWCtr>(app.delegado());
    editor->showWindow();
    vista()->setFixedSize(1200, 900);
}

void Editor::TearDown() {
    // The editor is released here, while the program it was built from still exists.
    editor.reset();
}

void Editor::abrir(const std::optional<QVariantMap>& diccionario) {
    // No dictionary stores an invalid QVariant, which differs from the empty map used by default.
    // The value is set before the editor is asked to load the artwork.
    obra->setValue("fotoFiltroDiccionario", diccionario ? QVariant(*diccionario) : QVariant());
    app.endEvent();
    editor->pedirEdicion(app.delegado().matrizObrasMae());
}

kit::ui::FloatSlider* Editor::slider(const char* nombre) const {
    auto* encontrado = editor->window()->findChild<kit::ui::FloatSlider*>(QLatin1String(nombre));
    // ASSERT cannot be used in a function that returns a value, so a wrong name is reported here
    // and null still reaches the caller.
    EXPECT_NE(encontrado, nullptr) << nombre;
    return encontrado;
}

QLineEdit* Editor::campo(const char* nombre) const {
    auto* encontrado = editor->window()->findChild<QLineEdit*>(QLatin1String(nombre));
    EXPECT_NE(encontrado, nullptr) << nombre;
    return encontrado;
}

QPushButton* Editor::boton(const char* nombre) const {
    auto* encontrado = editor->window()->findChild<QPushButton*>(QLatin1String(nombre));
    EXPECT_NE(encontrado, nullptr) << nombre;
    return encontrado;
}

kit::ui::LayerView* Editor::vista() const {
    return editor->window()->findChild<kit::ui::LayerView*>(QStringLiteral("vistaEditor"));
}

void Editor::escribir(const char* nombre, const QString& texto) const {
    QLineEdit* destino = campo(nombre);
    // Real key events go through the field's own input handling, which setText() would bypass.
    destino->setFocus();
    destino->selectAll();
    QTest::keyClick(destino, Qt::Key_Backspace);
    QTest::keyClicks(destino, texto);
}

QStringList Editor::talle() const {
    return {campo("anchoTxt")->text(), campo("altoTxt")->text(), campo("porcentajeTalleTxt")->text()};
}

void Editor::fotografiar(const QString& nombre) const {
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (carpeta.isEmpty()) return;
    QDir().mkpath(carpeta);
    editor->window()->grab().save(carpeta + u'/' + nombre + QStringLiteral(".png"));
}

QByteArray leer(const QString& ruta) {
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

QImage decodificada(const QString& ruta) {
    QImageReader lector(ruta);
    // Applies the orientation stored in the file, so sizes and pixels are those a viewer would
    // see.
    lector.setAutoTransform(true);
    return lector.read();
}

} // namespace editor_tests

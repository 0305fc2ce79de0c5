#pragma once

#include "StudioApp.h"

#include "images/KRMEditorWCtr.h"
#include "store/KRMMO.h"

#include "kit/ui/FloatSlider.h"
#include "kit/ui/LayerView.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace editor_tests {

extern const QColor kRojo;
extern const QColor kAzul;

// The program after its first run, an artwork with a 1200 × 900 photo (a red square at its top
// left on blue) selected in the artworks controller, and the photo editor open on it with a preview
// large enough to hold the photo at full size.
class Editor : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the dictionary (or none) and opens the editor on the artwork.
    void abrir(const std::optional<QVariantMap>& diccionario = QVariantMap());

    kit::ui::FloatSlider* slider(const char* nombre) const;
    QLineEdit* campo(const char* nombre) const;
    QPushButton* boton(const char* nombre) const;
    kit::ui::LayerView* vista() const;
    // Types `texto` into the field in place of what it holds, key by key.
    void escribir(const char* nombre, const QString& texto) const;
    // The three size fields: width, height, percent.
    QStringList talle() const;
    // Saves the window as a picture in $QUIRELO_SHOTS, when that is set.
    void fotografiar(const QString& nombre) const;

    testing_support::StudioApp app;
    KRMMO* obra = nullptr;
    std::unique_ptr<KRMEditorWCtr> editor;
};

QByteArray leer(const QString& ruta);
QImage decodificada(const QString& ruta);

} // namespace editor_tests

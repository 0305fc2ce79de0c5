#pragma once

#include "StudioApp.h"

#include "store/KRMContactoMO.h"
#include "store/KRMObraMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/undo/UndoManager.h"

#include <QDateTime>
#include <QString>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace eventos_tests {

// The program after its first run as an artist, with a section of the events shown at a usual
// window size.
template <class Seccion> class Eventos : public testing::Test {
protected:
    void SetUp() override {
        app.launchAndSeed();
        app.endEvent();
    }
    void TearDown() override { seccion_.reset(); }

    Seccion& seccion() {
        if (!seccion_) {
            seccion_ = std::make_unique<Seccion>(app.delegado());
            QWidget* vista = seccion_->view();
            vista->resize(1280, 800);
            vista->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(vista));
        }
        return *seccion_;
    }
    template <class W> W* hijo(const char* nombre) {
        W* w = seccion().view()->template findChild<W*>(QString::fromLatin1(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }

    kit::undo::UndoManager& deshacer() { return *app.context().undoManager(); }
    KRMContactoMO* contacto(const QString& nombre, const QString& apellido = {});
    KRMObraMO* obra(const QString& nombre, KRMContactoMO* autor = nullptr);
    KRMContactoMO* yo() { return app.delegado().registroSoyYo(); }
    // The own contact an artist (true), not one (false), or no own contact at all (nullopt).
    void ponerYo(std::optional<bool> esArtista);

    testing_support::StudioApp app;
    std::unique_ptr<Seccion> seccion_;
    kit::data::Object* yoGuardado = nullptr;
};

// The first selected record of the controller, or none.
kit::data::Object* primeroDe(const kit::controllers::ArrayController* matriz);
// The text of each row of a table's column, in order.
QStringList columna(QTableView* tabla, int columna);
// Clicks the row of a table.
void clicEnFila(QTableView* tabla, int fila);
// Types the text into a field and ends the edit, as Return does.
void escribir(QWidget* campo, const QString& texto);
// Saves a grab of the widget into $QUIRELO_SHOTS, when it is set.
void foto(QWidget* vista, const QString& nombre);
// True when the red half of the test photo shows in the middle of the image.
bool esRojaAlCentro(const QImage& imagen);

} // namespace eventos_tests

#include "EventosFixture.inl"

#pragma once

#include "StudioApp.h"

#include "VCtr/KRMObrasVCtr.h"
#include "store/KRMColeccionMO.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMObraMO.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

namespace obras_tests {

// The program after its first run as an artist, and an artworks section of its own, shown at a
// usual window size.
class Obras : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes (again) the section, as the console does on first use.
    KRMObrasVCtr& seccion();
    KRMObrasVCtr& hacerSeccion();

    KRMObraMO* obra(const QString& nombre, KRMColeccionMO* coleccion = nullptr,
                    KRMContactoMO* autor = nullptr);
    KRMColeccionMO* coleccion(const QString& nombre);
    // An artist with a primary discipline of that name.
    KRMContactoMO* artista(const QString& nombre, const QString& disciplina = {});
    kit::data::Object* disciplina(const QString& nombre);
    KRMContactoMO* yo();
    // The own contact an artist (true), not one (false), or no own contact at all (nullopt).
    void ponerYo(std::optional<bool> esArtista);

    // The titles of the grid's items, in order.
    QStringList titulosEnGrilla();
    template <class W> W* hijo(const char* nombre) {
        W* w = seccion().view()->findChild<W*>(QString::fromLatin1(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }

    testing_support::StudioApp app;
    std::unique_ptr<KRMObrasVCtr> obras;
    kit::data::Object* yoGuardado = nullptr;
};

// A JPEG of that size in the test's temporary folder, red on blue.
QString jpeg(const QString& nombre, const QSize& tamano = QSize(640, 480));
// A drag of those files.
std::unique_ptr<QMimeData> arrastre(const QStringList& rutas);

} // namespace obras_tests

#pragma once

#include "StudioApp.h"

#include "VCtr/KRMMuseoVCtr.h"
#include "store/KRMObraMO.h"

#include "kit/scene/Node.h"

#include <QImage>
#include <QSize>
#include <QVariant>
#include <gtest/gtest.h>

namespace kit::controllers {
class ArrayController;
}

namespace museo_tests {

// The program after its first run, with the museum the console makes.
class Museo : public testing::Test {
protected:
    void SetUp() override;

    KRMMuseoVCtr* museo();
    kit::controllers::ArrayController* obras();
    // An artwork with those sizes (an invalid QVariant leaves a value out) whose mid-size file is
    // `foto`; its full-size file is another picture of other proportions.
    KRMObraMO* nuevaObra(const QVariant& ancho, const QVariant& alto, const QVariant& anchoUnidad,
                         const QVariant& altoUnidad, const QImage& foto);
    void seleccionar(KRMObraMO* obra);
    // The museum on screen in the console, or the artworks section shown in its place.
    void mostrarMuseo();
    void mostrarObras();

    kit::scene::Node* anclaFondo();
    // What hangs: "Obra", its plane and its passe-partout; null when missing.
    kit::scene::Node* obraColgada();
    kit::scene::Node* plano();
    kit::scene::Node* paspartout();

    testing_support::StudioApp app;
};

// A photo of one colour with a red top-left corner and a dark letter right of its centre, so that
// a turned or mirrored picture shows.
QImage fotoAsimetrica(const QSize& tamano);

} // namespace museo_tests

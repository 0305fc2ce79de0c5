#pragma once

#include "StudioApp.h"

#include "VCtr/KRMContactosVCtr.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/data/Object.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace contactos_tests {

// The program after its first run with the contacts section made and shown.
class ContactosFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    kit::data::Object* nuevo(const char* entidad, const QVariantMap& valores = {});
    // The section, made on first use (its view loads then).
    KRMContactosVCtr* seccion();
    template <class W> W* widget(const char* nombre) {
        W* encontrado = seccion()->view()->findChild<W*>(QLatin1String(nombre));
        EXPECT_NE(encontrado, nullptr) << nombre;
        return encontrado;
    }
    // The first column of every row a table shows.
    QStringList filas(const char* tabla);
    // Selects the contact in the list as a click would.
    void elegir(kit::data::Object* contacto);
    QString pestana();
    // Keeps the view (or `otra`) in QUIRELO_SHOTS, when that is set.
    void foto(const char* nombre, QWidget* otra = nullptr);

    testing_support::StudioApp app;
    std::unique_ptr<KRMContactosVCtr> seccion_;
};

} // namespace contactos_tests

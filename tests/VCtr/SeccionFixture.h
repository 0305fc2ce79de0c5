#pragma once

#include "StudioApp.h"

#include "kit/core/Clock.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace secciones_tests {

inline const QDateTime kAhora(QDate(2026, 3, 14), QTime(10, 30));

// The artwork's only copy for sale, sold on a document line: none is left.
inline void agotar(kit::data::Context& contexto, kit::data::Object* obra) {
    obra->setValue(QStringLiteral("copiasALaVenta"), 1);
    kit::data::Object* linea = contexto.insertNewObject(QStringLiteral("Operacion_det"));
    linea->setValue(QStringLiteral("cantidad"), 1.0);
    linea->setToOne(QStringLiteral("obra_rel"), obra);
    obra->setValue(QStringLiteral("actualizador"), true);
}

// The program after its first run, in English (United States), at a fixed moment, and a section
// of its own, made as the console makes it and shown at a usual size.
template <class Seccion> class SeccionFixture : public testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        kit::Clock::setNow(kAhora);
        app.launchAndSeed();
        app.endEvent();
    }
    void TearDown() override {
        seccion_.reset();
        kit::Clock::setNow(QDateTime());
    }

    Seccion& seccion() {
        if (!seccion_) {
            seccion_ = std::make_unique<Seccion>(app.delegado());
            QWidget* vista = seccion_->view();
            vista->resize(1200, 720);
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
    // An item of the section's toolbar.
    QAction* accion(const char* nombre) {
        return seccion().barraTool->template findChild<QAction*>(QString::fromLatin1(nombre));
    }
    int enContexto(const char* entidad) {
        return int(app.context().objects(QString::fromLatin1(entidad)).size());
    }
    kit::undo::UndoManager* deshacer() { return app.context().undoManager(); }

    testing_support::StudioApp app;
    std::unique_ptr<Seccion> seccion_;
};

} // namespace secciones_tests

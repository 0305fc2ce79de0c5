/*
 * Seeds one exhibition and one contest, then switches the console between the two sections and
 * checks what its window shows each time. The records are inserted and the event ended before
 * either section is shown, so each table must hold exactly the one record made for it. After each
 * switch the section's view must be the current page of the stack and its toolbar the one in the
 * window.
 */
#include "StudioApp.h"

#include "VCtr/KRMConcursosVCtr.h"
#include "VCtr/KRMMuestrasVCtr.h"
#include "shell/KRMConsolaWCtr.h"

#include "kit/data/Context.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The console shows each events section with its own toolbar and the records of the store.
TEST(ConsolaEventos, ShowsExhibitionsAndContestsWithTheirRecordsAndToolbar) {
    testing_support::StudioApp app;
    app.launchAndSeed();
    kit::data::Object* muestra = app.context().insertNewObject(QStringLiteral("Muestras_enc"));
    muestra->setValue(QStringLiteral("nombre"), QStringLiteral("Mareas"));
    kit::data::Object* premio = app.context().insertNewObject(QStringLiteral("Premios"));
    premio->setValue(QStringLiteral("nombre"), QStringLiteral("Bienal"));
    app.endEvent();

    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    QWidget* ventana = consola->window();
    auto* pila = ventana->findChild<QStackedWidget*>(QStringLiteral("pila"));
    // The toolbar must be a direct child of the window and not hidden in it. isVisibleTo also
    // answers true while the window itself is not on screen.
    const auto barraVisible = [ventana](QToolBar* barra) {
        return barra && barra->parentWidget() == ventana && barra->isVisibleTo(ventana);
    };

    consola->mostrarMuestras();
    auto* muestras = dynamic_cast<KRMMuestrasVCtr*>(consola->muestrasVCtr());
    ASSERT_NE(muestras, nullptr);
    EXPECT_EQ(pila->currentWidget(), muestras->view());
    EXPECT_TRUE(barraVisible(muestras->barraTool));
    ASSERT_EQ(muestras->muestrasTV->model()->rowCount(), 1);
    EXPECT_EQ(muestras->muestrasTV->model()->index(0, 1).data().toString(), QStringLiteral("Mareas"));

    consola->mostrarConcursos();
    auto* concursos = dynamic_cast<KRMConcursosVCtr*>(consola->concursosVCtr());
    ASSERT_NE(concursos, nullptr);
    EXPECT_EQ(pila->currentWidget(), concursos->view());
    EXPECT_TRUE(barraVisible(concursos->barraTool));
    EXPECT_FALSE(barraVisible(muestras->barraTool));
    ASSERT_EQ(concursos->concursosTV->model()->rowCount(), 1);
    EXPECT_EQ(concursos->concursosTV->model()->index(0, 1).data().toString(), QStringLiteral("Bienal"));
    // Moving on to the contests keeps the exhibitions controller: the same pointer comes back.
    EXPECT_EQ(consola->muestrasVCtr(), muestras);
}

} // namespace

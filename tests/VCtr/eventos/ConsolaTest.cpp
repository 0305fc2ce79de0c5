/*
 * Drives the console of a launched and seeded app through its sections and checks what a user sees
 * and what a screen reader is told. The first test inserts records and ends the event before it
 * asks for the console, then switches sections and compares the stacked page, the toolbar and the
 * table rows. The second walks the input fields of five section views and asks Qt's accessibility
 * layer for the name of each.
 */
#include "StudioApp.h"

#include "VCtr/KRMConcursosVCtr.h"
#include "VCtr/KRMMuestrasVCtr.h"
#include "shell/KRMConsolaWCtr.h"

#include "kit/data/Context.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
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
    // A toolbar counts as shown when it sits directly in the console window and is not hidden
    // there. isVisibleTo leaves out whether the window itself is on screen, so the check also
    // works on a window that was not shown. A null toolbar gives false.
    const auto barraVisible = [ventana](QToolBar* barra) {
        return barra && barra->parentWidget() == ventana && barra->isVisibleTo(ventana);
    };

    consola->mostrarMuestras();
    auto* muestras = dynamic_cast<KRMMuestrasVCtr*>(consola->muestrasVCtr());
    ASSERT_NE(muestras, nullptr);
    EXPECT_EQ(pila->currentWidget(), muestras->view());
    EXPECT_TRUE(barraVisible(muestras->barraTool));
    // Asserted, not just expected, because the next line reads row 0. The count of 1 also means
    // that the seed adds no exhibition of its own.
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
    // Switching to the contests keeps the exhibitions controller: the same pointer comes back, not
    // a rebuilt section.
    EXPECT_EQ(consola->muestrasVCtr(), muestras);
}

} // namespace

// A screen reader names every field of the record forms by the label beside it.
TEST(ConsolaEventos, EveryFieldOfTheRecordFormsHasAnAccessibleName) {
    testing_support::StudioApp app;
    app.launchAndSeed();
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->window();
    const std::pair<const char*, kit::ui::ViewController*> secciones[] = {
        {"Artworks", consola->obrasVCtr()},       {"Contracts", consola->contratosVCtr()},
        {"Exhibitions", consola->muestrasVCtr()}, {"Press", consola->prensaVCtr()},
        {"Contests", consola->concursosVCtr()},
    };
    for (const auto& [nombre, seccion] : secciones) {
        SCOPED_TRACE(nombre);
        for (QWidget* campo : seccion->view()->findChildren<QWidget*>()) {
            // Spin boxes and editable combos hold a line edit of their own. That inner widget is
            // skipped, and the outer one has to carry the name.
            const bool dentroDeOtro = qobject_cast<QAbstractSpinBox*>(campo->parentWidget()) ||
                                      qobject_cast<QComboBox*>(campo->parentWidget());
            const bool esCampo = qobject_cast<QLineEdit*>(campo) || qobject_cast<QComboBox*>(campo) ||
                                 qobject_cast<QAbstractSpinBox*>(campo) || qobject_cast<QTextEdit*>(campo) ||
                                 qobject_cast<QCheckBox*>(campo);
            if (!esCampo || dentroDeOtro) continue;
            QAccessibleInterface* accesible = QAccessible::queryAccessibleInterface(campo);
            ASSERT_NE(accesible, nullptr);
            EXPECT_FALSE(accesible->text(QAccessible::Name).isEmpty()) << campo->objectName().toStdString();
        }
    }
    // The loop accepts any name that is not empty. This field pins one down to the label's exact
    // text, colon included.
    auto* titulo = consola->prensaVCtr()->view()->findChild<QLineEdit*>("nombreTF");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(titulo)->text(QAccessible::Name), "Title:");
}

/*
 * Drives the sales section through the console's window and checks what its widgets show after
 * clicks and typing. The fixture stores documents 7 and 8, shows the window and keeps the
 * section's view as the root from which widgets are found by object name. The click and edit
 * helpers end the application's event, so the section has caught up before a test reads a cell, a
 * label or the undo name. A test opens its document from the list first, then works on that
 * document's taxes or payments.
 */
#include "Answers.h"
#include "PostedEvents.h"
#include "StudioApp.h"

#include "VCtr/KRMVentasVCtr.h"
#include "format/KRMFormatoMoneda.h"
#include "shell/KRMConsolaWCtr.h"

#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using kit::data::Object;

// The sales section in the console's window, driven as the user drives it: clicks on its buttons and
// rows, and text typed into its fields and cells.
class VentasControles : public testing::Test {
protected:
    // The records go in and the event ends before the console is asked for, so both documents
    // exist when the section is first shown. Mouse clicks need a window on the screen, hence the
    // wait for exposure.
    void SetUp() override {
        app.launchAndSeed();
        app.endEvent();
        Object* comprador = nuevo("Contactos", {{"nombre", "Ana"}, {"apellido", "Compradora"}});
        for (qint64 numero : {7, 8}) {
            Object* doc = nuevo("Operacion_enc", {{"numero_comprobante", numero},
                                                  {"fecha", QDateTime::currentDateTime().addDays(-1)}});
            doc->setToOne("destino_rel", comprador);
            // Document 7 gets a line of 1000 × (7 − 6) = 1000 and document 8 one of 2000, so the
            // total label tells them apart.
            Object* linea =
                nuevo("Operacion_det", {{"precio", 1000.0 * double(numero - 6)}, {"cantidad", 1.0}});
            linea->setToOne("operacion_enc_rel", doc);
        }
        app.endEvent();
        consola = app.delegado().consolaWCtr();
        consola->window()->resize(1280, 800);
        consola->window()->show();
        consola->mostrarVentas();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(consola->window()));
        raiz = consola->ventasVCtr()->view();
    }

    Object* nuevo(const char* entidad, const QVariantMap& valores) {
        Object* registro = app.context().insertNewObject(QLatin1String(entidad));
        for (auto it = valores.begin(); it != valores.end(); ++it)
            registro->setValue(it.key(), it.value());
        return registro;
    }

    // A wrong object name is reported with the name itself. The check is an EXPECT because an
    // ASSERT can stand only in a function that returns void.
    template <class W> W* control(const char* nombre) {
        W* w = raiz->findChild<W*>(QLatin1String(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }

    QString pestana() {
        return control<QTabWidget>("panel")->currentWidget()->property("identifier").toString();
    }

    // A disabled button would swallow the click without a trace, so that is checked first. A
    // failed ASSERT leaves this helper, not the test that called it.
    void clic(const char* nombre) {
        auto* boton = control<QPushButton>(nombre);
        ASSERT_TRUE(boton->isEnabled()) << nombre;
        QTest::mouseClick(boton, Qt::LeftButton);
        app.endEvent();
    }

    // Item views take mouse events on their viewport, and visualRect answers in the viewport's
    // coordinates, so the two belong together.
    void clicEnFila(QTableView* tabla, int fila) {
        QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {},
                          tabla->visualRect(tabla->model()->index(fila, 0)).center());
        app.endEvent();
    }

    // Opens the cell's editor with a double click, types over what it holds and presses Return. The
    // view ends the edit on a later turn of the loop, and a refusal's alert on the one after.
    void escribirEnCelda(QTableView* tabla, int fila, int columna, const QString& texto) {
        const QRect celda = tabla->visualRect(tabla->model()->index(fila, columna));
        QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {}, celda.center());
        QTest::mouseDClick(tabla->viewport(), Qt::LeftButton, {}, celda.center());
        // The view may delete the editor when the edit ends. The QPointer turns null then, so the
        // wait below can ask about the editor without touching a deleted widget.
        const QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor in the cell";
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull() || !editor->isVisible(); }));
        ASSERT_TRUE(testing_support::postedEventsDelivered());
        app.endEvent();
    }

    QString celda(QTableView* tabla, int fila, int columna) {
        return tabla->model()->index(fila, columna).data().toString();
    }

    // The document of that number, opened from the list as the user does: a click on its row, Open.
    void abrir(qint64 numero) {
        // The list button is clicked only from another tab, so a test can open several documents
        // in a row.
        if (pestana() != QStringLiteral("Listado")) clic("listarFacturasBtn");
        auto* lista = control<QTableView>("ventasTableView");
        for (int fila = 0; fila < lista->model()->rowCount(); ++fila) {
            // Rows are matched by the number in column 0, so the sort order of the list does not
            // matter.
            if (celda(lista, fila, 0) != QString::number(numero)) continue;
            clicEnFila(lista, fila);
            clic("abrirFacturaBtn");
            return;
        }
        FAIL() << "no document " << numero << " in the list";
    }

    QString undoName() { return app.context().undoManager()->undoActionName(); }

    // Expected amounts go through the same formatter class as the application's, which keeps
    // currency signs and separators out of the tests.
    static QString importe(double valor) {
        static const KRMFormatoMoneda moneda;
        return moneda.stringForObjectValue(valor);
    }

    testing_support::StudioApp app;
    testing_support::Answers respuestas; // an alert nobody expects fails the test
    // Both pointers refer to objects that belong to the application; the fixture deletes neither.
    KRMConsolaWCtr* consola = nullptr;
    QWidget* raiz = nullptr;
};

// Document 8 is opened before 7, so the second round shows that a new choice replaces the page's
// earlier document: the total goes from 2000 to 1000.
TEST_F(VentasControles, TheRowTheUserPicksIsTheSectionsDocument) {
    for (qint64 numero : {8, 7}) {
        SCOPED_TRACE(numero);
        abrir(numero);
        EXPECT_EQ(pestana(), QStringLiteral("Factura"));
        EXPECT_EQ(control<QLineEdit>("numeroTF")->text(), QString::number(numero));
        EXPECT_EQ(control<QLabel>("totalLb")->text(), importe(1000.0 * double(numero - 6)));
    }

    // Picked in the list, a document is the one the invoice page shows, without Open.
    clic("listarFacturasBtn");
    auto* lista = control<QTableView>("ventasTableView");
    // There are two documents, so 8 is on row 1 if it is not on row 0.
    const int fila8 = celda(lista, 0, 0) == QStringLiteral("8") ? 0 : 1;
    clicEnFila(lista, fila8);
    auto* paginas = control<QTabWidget>("panel");
    // The page is found by its identifier and opened by a click on its tab, which leaves the Open
    // button out of the path.
    for (int indice = 0; indice < paginas->count(); ++indice)
        if (paginas->widget(indice)->property("identifier").toString() == QStringLiteral("Factura"))
            QTest::mouseClick(paginas->tabBar(), Qt::LeftButton, {},
                              paginas->tabBar()->tabRect(indice).center());
    app.endEvent();
    ASSERT_EQ(pestana(), QStringLiteral("Factura"));
    EXPECT_EQ(control<QLineEdit>("numeroTF")->text(), QStringLiteral("8"));
}

struct CasoDeTasa {
    const char* escrito;
    const char* mostrado; // the rate as the cell shows it afterwards
    double impuesto;      // of a net amount of 1000
};

TEST_F(VentasControles, ATaxLineIsAddedRatedAndDeletedWithItsButtons) {
    abrir(7);
    auto* impuestos = control<QTableView>("impuestosTableView");
    const int antes = impuestos->model()->rowCount();
    clic("agregarImpuestoBtn");
    ASSERT_EQ(impuestos->model()->rowCount(), antes + 1);
    // The new tax line is expected at the end, so the old row count is its index.
    const int fila = antes;
    EXPECT_TRUE(undoName().startsWith(QStringLiteral("Add "))) << undoName().toStdString();

    // What is typed is a percentage with or without its sign: "0.5" means half a percent, 1000 ×
    // 0.005 = 5, and not a fraction of one half.
    const CasoDeTasa casos[] = {
        {"10", "10%", 100}, {"12.5%", "12.5%", 125}, {"0.5", "0.5%", 5}, {"21%", "21%", 210}};
    // The rates go into the same cell one after another, so each tax replaces the last: after 10
    // and 12.5% the total is 1125, not 1225.
    for (const CasoDeTasa& c : casos) {
        SCOPED_TRACE(c.escrito);
        escribirEnCelda(impuestos, fila, 1, QLatin1String(c.escrito));
        EXPECT_EQ(celda(impuestos, fila, 1), QLatin1String(c.mostrado));
        EXPECT_EQ(celda(impuestos, fila, 3), importe(c.impuesto));
        EXPECT_EQ(control<QLabel>("totalLb")->text(), importe(1000 + c.impuesto));
    }

    // A rate that is no number is refused with an alert and handed back for correction.
    respuestas.pressButton(QStringLiteral("OK"));
    escribirEnCelda(impuestos, fila, 1, QStringLiteral("abc"));
    ASSERT_EQ(respuestas.shown().size(), 1u);
    EXPECT_EQ(respuestas.shown()[0].message, QStringLiteral("The value “abc” is invalid."));
    // The refused text comes back in an editor on the same cell. Escape drops it, and the last
    // good rate stays: 21% of 1000, total 1210.
    auto* correccion = qobject_cast<QLineEdit*>(impuestos->indexWidget(impuestos->model()->index(fila, 1)));
    ASSERT_NE(correccion, nullptr);
    EXPECT_EQ(correccion->text(), QStringLiteral("abc"));
    QTest::keyClick(correccion, Qt::Key_Escape);
    app.endEvent();
    EXPECT_EQ(celda(impuestos, fila, 1), QStringLiteral("21%"));
    EXPECT_EQ(control<QLabel>("totalLb")->text(), importe(1210));

    // The delete button works on the selected row, so the row is clicked first.
    clicEnFila(impuestos, fila);
    clic("borrarImpuestoBtn");
    EXPECT_EQ(impuestos->model()->rowCount(), antes);
    EXPECT_EQ(control<QLabel>("totalLb")->text(), importe(1000));
    EXPECT_EQ(undoName(), QStringLiteral("Delete Tax"));
    // One undo brings the whole tax line back.
    app.context().undoManager()->undo();
    app.endEvent();
    EXPECT_EQ(impuestos->model()->rowCount(), antes + 1);
}

// The document starts without payments, so the new one is row 0. Typing 250 leaves a balance of
// 1000 − 250 = 750, and deleting the payment returns it to 1000.
TEST_F(VentasControles, APaymentIsAddedAndDeletedWithItsButtons) {
    abrir(7);
    auto* pagos = control<QTableView>("pagosTableView");
    clic("agregarPagoBtn");
    ASSERT_EQ(pagos->model()->rowCount(), 1);
    escribirEnCelda(pagos, 0, 2, QStringLiteral("250"));
    EXPECT_EQ(celda(pagos, 0, 2), importe(250));
    EXPECT_EQ(control<QLabel>("saldoLb")->text(), importe(750));

    clicEnFila(pagos, 0);
    clic("borrarPagoBtn");
    EXPECT_EQ(pagos->model()->rowCount(), 0);
    EXPECT_EQ(control<QLabel>("saldoLb")->text(), importe(1000));
    EXPECT_EQ(undoName(), QStringLiteral("Delete Payment"));
}

} // namespace

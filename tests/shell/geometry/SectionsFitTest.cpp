#include "StudioApp.h"

#include "VCtr/KRMConcursosVCtr.h"
#include "VCtr/KRMVentasVCtr.h"
#include "shell/KRMConsolaWCtr.h"

#include "store/KRMOperacionEncMO.h"

#include "kit/data/Context.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::StudioApp;

namespace {

struct Section {
    const char* name;
    void (KRMConsolaWCtr::*show)();
};
const Section kSections[] = {
    {"Artworks", &KRMConsolaWCtr::mostrarObras},       {"Collections", &KRMConsolaWCtr::mostrarColecciones},
    {"Contacts", &KRMConsolaWCtr::mostrarContactos},   {"Contests", &KRMConsolaWCtr::mostrarConcursos},
    {"Exhibitions", &KRMConsolaWCtr::mostrarMuestras}, {"Press", &KRMConsolaWCtr::mostrarPrensa},
    {"Contracts", &KRMConsolaWCtr::mostrarContratos},  {"Sales", &KRMConsolaWCtr::mostrarVentas},
};

// Layouts, item views and text layouts settle over several turns of the event loop, and on a loaded
// machine some of them later: wait until a turn moves nothing in the window (two seconds at most).
void settle(QWidget* ventana) {
    QList<QRect> antes;
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 2000) {
        QTest::qWait(10);
        QList<QRect> ahora;
        for (const QWidget* w : ventana->findChildren<QWidget*>())
            ahora << QRect(w->mapTo(ventana, QPoint()), w->size());
        if (ahora == antes) return;
        antes = std::move(ahora);
    }
}

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QRect within(const QWidget* control, const QWidget* ancestor) {
    return QRect(control->mapTo(ancestor, QPoint()), control->size());
}

// A control the user can reach: whole inside the window, or inside a scrolled pane whose visible
// part is itself reachable. A parent smaller than the control would cut it off.
bool reachable(const QWidget* control, const QWidget* ventana) {
    for (const QWidget* w = control; w != ventana; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent) return false;
        // A scrolled pane's contents go beyond its viewport by design: the viewport must be reachable.
        const auto* area = qobject_cast<const QScrollArea*>(parent->parentWidget());
        if (area && area->viewport() == parent) return reachable(area, ventana);
        if (!parent->rect().contains(QRect(w->pos(), w->size()))) return false;
    }
    return true;
}

// The controls a user clicks or types into, among those shown now.
QList<QWidget*> controlsShown(QWidget* vista, QWidget* ventana) {
    QList<QWidget*> controls;
    for (QWidget* w : vista->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(ventana) || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
            continue;
        if (qobject_cast<QAbstractButton*>(w) || w->focusPolicy() != Qt::NoFocus) controls << w;
    }
    return controls;
}

// With QUIRELO_SHOTS set to a folder, each section and pane is saved there as a picture to look at.
void retratar(QWidget* ventana, const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (carpeta.isEmpty()) return;
    QDir().mkpath(carpeta);
    const QSize pantalla = QGuiApplication::primaryScreen()->size();
    ventana->grab().save(QStringLiteral("%1/%2x%3-%4.png")
                             .arg(carpeta)
                             .arg(pantalla.width())
                             .arg(pantalla.height())
                             .arg(nombre));
}

// With `whole`, the scrolled forms of the section also fit its width: they scroll only downwards.
void expectEveryControlReachable(QWidget* vista, QWidget* ventana, const QString& nombre, bool whole) {
    const auto check = [&] {
        for (QWidget* control : controlsShown(vista, ventana))
            EXPECT_TRUE(reachable(control, ventana))
                << control->objectName().toStdString() << " at " << within(control, ventana).x() << ","
                << within(control, ventana).y() << " " << control->width() << "x" << control->height();
        if (!whole) return;
        for (QScrollArea* form : vista->findChildren<QScrollArea*>()) {
            if (!form->isVisibleTo(ventana)) continue;
            EXPECT_FALSE(form->horizontalScrollBar()->isVisibleTo(ventana))
                << form->objectName().toStdString();
        }
    };
    check();
    retratar(ventana, nombre);
    // The panes behind other tabs count too.
    for (QTabWidget* tabs : vista->findChildren<QTabWidget*>()) {
        const int antes = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->widget(i)->objectName().toStdString());
            tabs->setCurrentIndex(i);
            settle(ventana);
            check();
            retratar(ventana, nombre + "-" + tabs->widget(i)->objectName());
        }
        tabs->setCurrentIndex(antes);
    }
}

struct Console {
    StudioApp app;
    KRMConsolaWCtr* consola = nullptr;
    QWidget* ventana = nullptr;

    Console() {
        app.launchAndSeed();
        consola = app.delegado().consolaWCtr();
        ventana = consola->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana));
    }
    QWidget* show(const Section& s) {
        (consola->*s.show)();
        settle(ventana);
        return consola->pila->currentWidget();
    }
    int sidebarTop() const { return consola->barraLateral->mapTo(ventana, QPoint()).y(); }
};

} // namespace

// As the console opens on this screen, every section fits it whole: nothing to scroll, the window
// neither grows nor moves, and the sidebar stays where the same click finds the same section.
TEST(Sections, EachFitsTheConsoleAsItOpens) {
    Console c;
    const QRect frame = c.ventana->frameGeometry();
    ASSERT_TRUE(available().contains(frame)) << frame.width() << "x" << frame.height();
    const int sidebarTop = c.sidebarTop();
    auto* pilaScroll = c.ventana->findChild<QScrollArea*>("pilaScroll");
    ASSERT_NE(pilaScroll, nullptr);
    // Each section twice: a section shown after a larger one must not keep its size.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        for (const Section& s : kSections) {
            SCOPED_TRACE(s.name);
            QWidget* vista = c.show(s);
            EXPECT_EQ(c.ventana->frameGeometry(), frame);
            EXPECT_EQ(c.sidebarTop(), sidebarTop);
            EXPECT_FALSE(pilaScroll->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(pilaScroll->verticalScrollBar()->isVisible());
            if (vuelta == 0) {
                expectEveryControlReachable(vista, c.ventana, QString::fromLatin1(s.name), true);
            }
        }
    }
}

// The window's size is the user's: made smaller than a section needs, the section scrolls.
TEST(Sections, ScrollInAConsoleMadeSmallerThanThem) {
    Console c;
    c.ventana->setGeometry(QRect(available().topLeft() + QPoint(20, 40), QSize(700, 460)));
    QCoreApplication::processEvents();
    const QRect frame = c.ventana->frameGeometry();
    for (const Section& s : kSections) {
        SCOPED_TRACE(s.name);
        QWidget* vista = c.show(s);
        EXPECT_EQ(c.ventana->frameGeometry(), frame);
        expectEveryControlReachable(vista, c.ventana, QStringLiteral("small-console-") + s.name, false);
    }
}

// The invoice's lines and the contests list show every column whole, the artwork's title too.
TEST(Sections, TablesShowEveryColumnWhole) {
    Console c;
    kit::data::Context& contexto = c.app.context();
    kit::data::Object* obra = contexto.insertNewObject("Obras");
    obra->setValue("nombre", QStringLiteral("Admiral's daughter at dawn"));
    kit::data::Object* factura = contexto.insertNewObject("Operacion_enc");
    factura->setValue("numero_comprobante", 12);
    kit::data::Object* linea = contexto.insertNewObject("Operacion_det");
    linea->setToOne("operacion_enc_rel", factura);
    linea->setToOne("obra_rel", obra);
    kit::data::Object* premio = contexto.insertNewObject("Premios");
    premio->setValue("nombre", QStringLiteral("Biennial of the harbour"));
    premio->setToOne("obra_rel", obra);
    c.app.endEvent();

    c.consola->mostrarVentas();
    c.consola->ventasVCtr()->mostarFacturaDetermianda({dynamic_cast<KRMOperacionEncMO*>(factura)});
    QTableView* lineas = c.consola->ventasVCtr()->opDetTableView;
    ASSERT_TRUE(
        QTest::qWaitFor([lineas] { return lineas->isVisible() && lineas->model()->rowCount() == 1; }));
    QCoreApplication::processEvents();
    const auto enteras = [](QTableView* tabla) {
        const QAbstractItemView* celdas = tabla;
        QHeaderView* cabecera = tabla->horizontalHeader();
        for (int columna = 0; columna < cabecera->count(); ++columna)
            EXPECT_GE(cabecera->sectionSize(columna),
                      std::max(celdas->sizeHintForColumn(columna), cabecera->sectionSizeHint(columna)))
                << tabla->model()->headerData(columna, Qt::Horizontal).toString().toStdString();
    };
    {
        SCOPED_TRACE("invoice lines");
        enteras(lineas);
    }
    c.consola->mostrarConcursos();
    auto* concursos = dynamic_cast<KRMConcursosVCtr*>(c.consola->concursosVCtr());
    ASSERT_NE(concursos, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return concursos->concursosTV->isVisible(); }));
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("contests");
        enteras(concursos->concursosTV);
    }
}

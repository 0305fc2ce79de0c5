#include "StudioApp.h"

#include "VCtr/KRMObraSelectorVCtr.h"
#include "shell/KRMDelegado.h"
#include "store/KRMContactoMO.h"
#include "store/KRMObraMO.h"

#include "kit/data/Context.h"
#include "kit/ui/Popover.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using kit::data::Object;

// Remembers every artwork handed over.
class Registro : public KRMObraSelectorDelegadoProtocolo {
public:
    void obraHaSidoElegidaEnSelector(KRMObraMO* obra) override { elegidas.push_back(obra); }
    std::vector<KRMObraMO*> elegidas;
};

QVariant objeto(Object* registro) {
    return QVariant::fromValue<Object*>(registro);
}

// Two collections and three artists (one with no artwork), five artworks among them.
class SelectorTest : public testing::Test {
protected:
    void SetUp() override {
        app.launchAndSeed();
        app.endEvent();
        for (const char* nombre : {"Retratos", "Paisajes"})
            colecciones.push_back(nuevo("Colecciones", {{"nombre", nombre}}));
        for (const char* apellido : {"Botero", "Zuloaga", "Miró"})
            artistas.push_back(nuevo("Contactos", {{"apellido", apellido}, {"artista", true}}));
        // Each row: collection, artist (or -1 for none).
        const std::pair<int, int> obrasDe[] = {{0, 0}, {0, 1}, {1, 1}, {1, -1}, {-1, 0}};
        for (const auto& [coleccion, artista] : obrasDe) {
            Object* obra = nuevo("Obras", {{"nombre", QStringLiteral("Obra %1").arg(obras.size() + 1)}});
            if (coleccion >= 0) obra->setValue("coleccion_rel", objeto(colecciones[coleccion]));
            if (artista >= 0) obra->setValue("autor_rel", objeto(artistas[artista]));
            obras.push_back(obra);
        }
        app.endEvent();
    }

    Object* nuevo(const char* entidad, const QVariantMap& valores) {
        Object* registro = app.context().insertNewObject(QLatin1String(entidad));
        for (auto it = valores.begin(); it != valores.end(); ++it)
            registro->setValue(it.key(), it.value());
        return registro;
    }

    // A selector shown on its own, its choices going to `registro`.
    KRMObraSelectorVCtr* abrir() {
        selector = std::make_unique<KRMObraSelectorVCtr>(app.delegado());
        selector->delegado = registro;
        selector->view()->resize(700, 420);
        selector->view()->show();
        return selector.get();
    }

    QTableView* tabla(const char* nombre) const {
        return selector->view()->findChild<QTableView*>(QLatin1String(nombre));
    }

    // The records a table lists, in order.
    QList<Object*> filas(const char* nombre) const {
        QList<Object*> lista;
        QTableView* vista = tabla(nombre);
        for (int fila = 0; fila < selector->numberOfRowsInTableView(vista); ++fila)
            lista.append(kit::data::objectFrom(selector->tableView(vista, 0, fila)));
        return lista;
    }

    static void clic(QTableView* vista, int fila) {
        const QRect celda = vista->visualRect(vista->model()->index(fila, 0));
        ASSERT_TRUE(celda.isValid()) << fila;
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, celda.center());
    }

    QString pestana() const {
        return selector->panelNavegador->currentWidget()->property("identifier").toString();
    }

    testing_support::StudioApp app;
    std::vector<Object*> colecciones, artistas, obras;
    std::shared_ptr<Registro> registro = std::make_shared<Registro>();
    std::unique_ptr<KRMObraSelectorVCtr> selector;
};

struct CasoDePestana {
    const char* caso;
    std::optional<QVariant> artista; // nothing: no own contact
    const char* pestana;
};

const CasoDePestana kPestanas[] = {
    {"an artist", QVariant(true), "Colecciones"},
    {"not an artist", QVariant(false), "Artistas"},
    {"not an artist, as a number", QVariant(0), "Artistas"},
    {"no value", QVariant(), "Colecciones"},
    {"no own contact", std::nullopt, "Colecciones"},
};

TEST_F(SelectorTest, TheFirstTabFollowsTheOwnContact) {
    for (const CasoDePestana& c : kPestanas) {
        SCOPED_TRACE(c.caso);
        KRMContactoMO* yo = app.delegado().registroSoyYo();
        ASSERT_NE(yo, nullptr);
        if (c.artista)
            yo->setValue("artista", *c.artista);
        else
            yo->setValue("yo_configuracion_rel", QVariant());
        app.endEvent();
        abrir();
        EXPECT_EQ(pestana(), QLatin1String(c.pestana));
        EXPECT_TRUE(
            tabla(c.pestana == QLatin1String("Artistas") ? "artistasTV" : "coleccionesTV")->isVisible());
        // Nothing chosen in the navigator yet: every artwork is listed.
        EXPECT_EQ(filas("obrasTV").size(), qsizetype(obras.size()));
        if (!c.artista) app.context().undoManager()->undo();
    }
}

TEST_F(SelectorTest, ListsArtistsFromZToAAndTheRestNewestFirst) {
    abrir();
    QList<Object*> mios;
    for (Object* artista : filas("artistasTV"))
        if (std::find(artistas.begin(), artistas.end(), artista) != artistas.end()) mios.append(artista);
    EXPECT_EQ(mios, (QList<Object*>{artistas[1], artistas[2], artistas[0]})); // Zuloaga, Miró, Botero
    const QList<Object*> listadas = filas("coleccionesTV");
    EXPECT_LT(listadas.indexOf(colecciones[1]), listadas.indexOf(colecciones[0]));
    EXPECT_EQ(filas("obrasTV"), (QList<Object*>{obras[4], obras[3], obras[2], obras[1], obras[0]}));

    // What a row shows of its record, and what the data source answers for a table of its own.
    EXPECT_EQ(tabla("artistasTV")->model()->index(0, 0).data().toString(), QStringLiteral("Zuloaga"));
    EXPECT_EQ(tabla("obrasTV")->model()->index(0, 0).data().toString(), QStringLiteral("Obra 5"));
    QTableView otra;
    EXPECT_EQ(selector->numberOfRowsInTableView(&otra), 0);
    EXPECT_EQ(selector->tableView(&otra, 0, 0), QVariant(QStringLiteral("nada")));
}

TEST_F(SelectorTest, TheArtworksFollowTheNavigator) {
    abrir();
    ASSERT_EQ(pestana(), QStringLiteral("Colecciones"));
    clic(tabla("coleccionesTV"), int(filas("coleccionesTV").indexOf(colecciones[0])));
    EXPECT_EQ(filas("obrasTV"), (QList<Object*>{obras[1], obras[0]}));
    EXPECT_TRUE(registro->elegidas.empty());

    // The artists tab with no artwork chosen keeps its own (empty) selection: all artworks.
    selector->navegadorArtistasBtn->click();
    EXPECT_EQ(pestana(), QStringLiteral("Artistas"));
    EXPECT_EQ(filas("obrasTV").size(), qsizetype(obras.size()));
    clic(tabla("artistasTV"), int(filas("artistasTV").indexOf(artistas[1])));
    EXPECT_EQ(filas("obrasTV"), (QList<Object*>{obras[2], obras[1]}));
    clic(tabla("artistasTV"), int(filas("artistasTV").indexOf(artistas[2])));
    EXPECT_TRUE(filas("obrasTV").isEmpty());

    // Back to the collections: the one chosen there is still chosen.
    selector->navegadorColeccionesBtn->click();
    EXPECT_EQ(filas("obrasTV"), (QList<Object*>{obras[1], obras[0]}));

    // A chosen artwork leads the other navigator to its author.
    clic(tabla("obrasTV"), 1); // Obra 1, by Botero
    ASSERT_EQ(registro->elegidas, (std::vector<KRMObraMO*>{dynamic_cast<KRMObraMO*>(obras[0])}));
    selector->navegadorArtistasBtn->click();
    EXPECT_EQ(selector->matrizArtistas->selectedObjects(), kit::data::ObjectList{artistas[0]});
    EXPECT_EQ(tabla("artistasTV")->selectionModel()->selectedRows().value(0).row(),
              int(filas("artistasTV").indexOf(artistas[0])));
    EXPECT_EQ(filas("obrasTV"), (QList<Object*>{obras[4], obras[0]}));
}

TEST_F(SelectorTest, EveryChangeToARowIsOneChoice) {
    abrir();
    QTableView* tablaObras = tabla("obrasTV");
    const auto obra = [this](int i) { return dynamic_cast<KRMObraMO*>(obras[size_t(i)]); };

    clic(tablaObras, 0);
    EXPECT_EQ(registro->elegidas, (std::vector<KRMObraMO*>{obra(4)}));
    clic(tablaObras, 0); // the same row again is no change
    QTest::keyClick(tablaObras, Qt::Key_Down);
    EXPECT_EQ(registro->elegidas, (std::vector<KRMObraMO*>{obra(4), obra(3)}));

    // A cleared selection hands nothing; the same row afterwards counts again.
    tablaObras->clearSelection();
    EXPECT_EQ(registro->elegidas.size(), size_t(2));
    clic(tablaObras, 1);
    EXPECT_EQ(registro->elegidas, (std::vector<KRMObraMO*>{obra(4), obra(3), obra(3)}));

    // Without a delegate nothing is handed, and nothing breaks.
    selector->delegado.reset();
    clic(tablaObras, 2);
    EXPECT_EQ(registro->elegidas.size(), size_t(3));
}

// What a section has when it shows the selector: a window, the button that asks, and its popover.
struct Llamador {
    Llamador(QSize talle, QRect lugar) {
        ventana.resize(talle);
        boton = new QPushButton(QStringLiteral("Choose Artwork"), &ventana);
        boton->setGeometry(lugar);
        ventana.show();
    }
    QMainWindow ventana;
    QPushButton* boton = nullptr;
    kit::ui::Popover popover{&ventana};
};

// Names too long for any screen: the popover stays on the screen and the artworks table scrolls.
TEST_F(SelectorTest, APopoverForNamesWiderThanTheScreenStaysOnIt) {
    artistas[0]->setValue(QStringLiteral("apellido"), QString(400, u'W'));
    obras[0]->setToOne(QStringLiteral("autor_rel"), artistas[0]);
    app.endEvent();
    Llamador llamador({600, 400}, {200, 300, 140, 30});
    auto& [ventana, boton, popover] = llamador;

    KRMObraSelectorVCtr::mostrarEnPopover(app.delegado(), popover, nullptr, boton, Qt::TopEdge);

    ASSERT_TRUE(popover.isShown());
    const QRect pantalla = ventana.screen()->availableGeometry();
    EXPECT_TRUE(pantalla.contains(popover.geometry()));
    EXPECT_LE(popover.minimumSizeHint().width(), pantalla.width());
    EXPECT_FALSE(popover.geometry().intersects(QRect(boton->mapToGlobal(QPoint(0, 0)), boton->size())));
}

// What a section does: the selector in a popover by the button that asked for it.
TEST_F(SelectorTest, ShowsInAPopoverThatClearsTheLastChoiceOnEveryShowing) {
    Llamador llamador({900, 700}, {380, 600, 140, 30});
    auto& [ventana, boton, popover] = llamador;
    std::vector<KRMObraMO*> elegidas;
    auto delegado = KRMObraSelectorDelegadoProtocolo::llamando([&](KRMObraMO* obra) {
        elegidas.push_back(obra);
        popover.performClose();
    });

    KRMObraSelectorVCtr* primero =
        KRMObraSelectorVCtr::mostrarEnPopover(app.delegado(), popover, delegado, boton, Qt::TopEdge);
    ASSERT_TRUE(popover.isShown());
    ASSERT_EQ(popover.contentViewController(), primero);
    // Above the button, as asked: there is room there.
    EXPECT_LE(popover.geometry().bottom(), boton->mapToGlobal(QPoint(0, 0)).y());
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (!carpeta.isEmpty()) {
        QDir().mkpath(carpeta);
        popover.grab().save(carpeta + QStringLiteral("/selector.png"));
    }

    QTableView* tablaObras = primero->view()->findChild<QTableView*>(QStringLiteral("obrasTV"));
    const QRect celda = tablaObras->visualRect(tablaObras->model()->index(2, 0));
    QTest::mouseClick(tablaObras->viewport(), Qt::LeftButton, {}, celda.center());
    EXPECT_EQ(elegidas, (std::vector<KRMObraMO*>{dynamic_cast<KRMObraMO*>(obras[2])}));
    EXPECT_FALSE(popover.isShown());

    // The same selector again, the last choice cleared, so the same artwork can be chosen again.
    EXPECT_EQ(KRMObraSelectorVCtr::mostrarEnPopover(app.delegado(), popover, nullptr, boton, Qt::TopEdge),
              primero);
    EXPECT_TRUE(popover.isShown());
    EXPECT_TRUE(tablaObras->selectionModel()->selectedRows().isEmpty());
    QTest::mouseClick(tablaObras->viewport(), Qt::LeftButton, {}, celda.center());
    EXPECT_EQ(elegidas.size(), size_t(2));
    EXPECT_EQ(elegidas.back(), obras[2]);
}

} // namespace

#pragma once

#include "images/KRMCargadorDelegadoProtocolo.h"
#include "shell/KRMSeccionConForm.h"

#include "kit/bind/GridView.h"
#include "kit/data/Predicate.h"
#include "kit/ui/SplitView.h"

#include "ui_Obras.h"

#include <QMenu>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <memory>
#include <optional>

class ItemCelda;
class KRMCargador;
class KRMContrladorMatrizConFotos;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolBar;
namespace kit::bind {
class Binding;
}
namespace kit::controllers {
class ArrayController;
}
namespace kit::ui {
class TabStack;
}

// The artworks section: a navigator of collections or artists (or none, for all artworks), the
// grid of the chosen artworks with their photos, and the info pane of the selected one with its
// photo well. Photos dropped on the grid become new artworks of the navigator's choice.
class KRMObrasVCtr : public KRMSeccionConForm<Ui::Obras>,
                     public KRMCargadorDelegadoProtocolo,
                     public kit::ui::SplitViewDelegate,
                     public kit::bind::GridDropHandler {
    Q_OBJECT
public:
    explicit KRMObrasVCtr(KRMDelegado& programa, QObject* parent = nullptr);

    // Observation contexts, one per observation; the handler tells them apart by these alone.
    const int cambioArtistasArranged = 0;
    const int cambioArtistasSeleccion = 1;
    const int cambioColeccionArranged = 2;
    const int cambioColeccionSeleccion = 3;
    const int cambioObrasArranged = 4;
    const int cambioObrasSeleccion = 5;
    const int cambioSeleccionEnObraCV = 6;

    // Toolbar and its items (the toolbar itself is toolbar()).
    QPointer<QLabel> tituloToolbarLb;
    QPointer<QAction> navegadorColeccionesTI, navegadorArtistasTI, navegadorTodasTI;
    QPointer<QAction> obraEspecificacionesTI, obraDescripcionTI, obraHistoriaTI;
    QPointer<QAction> agregarObraTI, quitarObraTI;
    QPointer<QAction> imprimirTI, museoTI;
    // The Edit menu's "Add Artwork" and "Delete Artwork", shown while the section is.
    QPointer<QAction> agregarObraMenu, quitarObraMenu;

    // Controllers, owned by the section.
    KRMContrladorMatrizConFotos* matrizConfiguracion = nullptr;
    KRMContrladorMatrizConFotos* matrizColecciones = nullptr;
    KRMContrladorMatrizConFotos* matrizArtistas = nullptr;
    KRMContrladorMatrizConFotos* matrizObras = nullptr;
    kit::controllers::ArrayController* matrizDisciplinas = nullptr;
    kit::controllers::ArrayController* matrizOperaciones = nullptr;
    kit::controllers::ArrayController* matrizMuestras = nullptr;
    kit::controllers::ArrayController* matrizConcursos = nullptr;

    // Outlets.
    QPointer<kit::ui::SplitView> splitPrincipal;
    QPointer<kit::ui::TabStack> panelObraInfo;
    QPointer<kit::ui::TabStack> panelNavegador;
    QPointer<kit::bind::GridView> obrasCV;
    QPointer<QTableView> tablaColecciones;
    QPointer<QTableView> tablaArtistas;
    QPointer<QLineEdit> obrasSF;
    QPointer<QLineEdit> codigoIdTF;
    QPointer<KRMCargador> cargador;

    // The print menu: the price list of all works (tag 0), of the available ones (tag 1) and the
    // card of the selected artwork. An item's tag is its data.
    std::unique_ptr<QMenu> menuImpresion;

    // Starts absent; nothing writes it.
    std::optional<kit::data::Predicate> filtroObras;

    // Navigator, filters and search.
    void ponerOrdenes();
    void actualizarFiltros();
    void filtrarConSearch();
    void mostrarPorColeccion();
    void mostrarPorArtista();
    void mostrarTodas();
    void mostrarNavegador(const QString& modo);
    void tabViewDidSelectTabViewItem(kit::ui::TabStack* tabView, int item);
    void observeValueForKeyPath(int contexto);
    int numberOfRowsInTableView(QTableView* tabla) const;
    QVariant tableViewObjectValueForRow(QTableView* tabla, int fila) const;
    void controlTextDidChange(QLineEdit* campo);

    // The grid.
    struct Disposicion {
        int columnas;
        int inset;
    };
    // The columns that fit a grid of that width and the inset that centres them.
    static Disposicion disposicionColumnas(double ancho, double espacio, double celda);
    int collectionViewNumberOfItemsInSection(kit::bind::GridView* grid, int seccion) const;
    void cambioBoundsEnObrasCV(QObject* origen);
    void agrandarMiniaturas();
    void achicarMiniaturas();
    void cambiarTamanoMiniaturas(int ancho, int alto);
    Qt::DropAction validateDrop(kit::bind::GridView* grid, const QMimeData* data, QObject* source) override;
    bool acceptDrop(kit::bind::GridView* grid, const QMimeData* data, QObject* source) override;
    void objetoEnCargadorHaSidoAgregado(KRMMO* registro) override;
    // The painter of the grid's cells.
    ItemCelda* celdaObra() const { return celdaObra_; }

    // The info pane.
    void mostrarEspecificaciones();
    void mostrarDescripcion();
    void mostrarHistoria();
    void mostrarPanelInfo(const QString& identificador);

    // Printing and the other sections.
    // The menu's top left corner at the sender's bottom left corner.
    void abrirMenuImpresion(QWidget* sender);
    void imprimirListadoPrecios(QAction* sender);
    void imprimirTarjeta();
    // The collection at that row of the navigator's table opens in the collections section.
    void abrirVistaColeccion(int filaPulsada);
    void abrirVistaMuseo();
    void facturar() {}

    // The split view's rules.
    bool splitViewCanCollapseSubview(kit::ui::SplitView* split, int index) override;
    bool splitViewShouldCollapseSubviewForDoubleClick(kit::ui::SplitView* split, int index,
                                                      int divider) override;
    double splitViewConstrainMinCoordinate(kit::ui::SplitView* split, double proposed, int divider) override;
    double splitViewConstrainMaxCoordinate(kit::ui::SplitView* split, double proposed, int divider) override;
    bool splitViewShouldAdjustSizeOfSubview(kit::ui::SplitView* split, int index) override;

    // The navigator mode: the identifier of the navigator's shown tab, when it is text.
    std::optional<QString> modoNavegador() const;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void crearControladores() override;
    void connectForm() override;
    void crearBarra() override;
    void enlazarPanelInfo();
    void enlazarTablas();
    void modoAlArrancar();
    void mostrarAccionesDeMenu(bool visibles);
    void observar(QObject* fuente, const QString& ruta, int contexto);
    void llenarElecciones();

    // The info pane's choices: a combo box, the records it offers and how each is named.
    struct Eleccion {
        QPointer<QComboBox> caja;
        kit::controllers::ArrayController* matriz;
        QString clave;
        QPointer<kit::bind::Binding> seleccion;
    };
    QList<Eleccion> elecciones_;
    QTimer refrescoElecciones_;

    ItemCelda* celdaObra_ = nullptr;

    KRMVistaPrimero vistaPrimero_{this};
};

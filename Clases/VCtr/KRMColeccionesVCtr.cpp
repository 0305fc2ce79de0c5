#include "VCtr/KRMColeccionesVCtr.h"

#include "VCtr/Secciones.h"
#include "images/ItemCelda.h"
#include "images/KRMCargador.h"
#include "reports/KRMImpresionCatalogo.h"
#include "shell/KRMDelegado.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMO.h"

#include "kit/bind/Bind.h"
#include "kit/bind/GridView.h"
#include "kit/bind/Tables.h"
#include "kit/controllers/ArrayController.h"
#include "kit/text/Formatters.h"
#include "kit/ui/Form.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

namespace {

using kit::controllers::ArrayController;
using kit::data::SortDescriptor;

} // namespace

KRMColeccionesVCtr::KRMColeccionesVCtr(KRMDelegado& programa, QObject* parent)
    : KRMSeccionConForm(programa, parent) {}

void KRMColeccionesVCtr::crearControladores() {
    matrizColecciones = nuevoControlador<KRMContrladorMatrizConFotos>("Colecciones");
    matrizColecciones->setSelectsInsertedObjects(true);
    // A new collection takes its place in the order at once: newest first.
    matrizColecciones->setAutomaticallyRearrangesObjects(true);
    // The price list prints the artworks of the selected collection.
    matrizObras = nuevoControlador<KRMContrladorMatrizConFotos>("Obras");
    matrizObras->bindContentSet(matrizColecciones, QStringLiteral("selection.obras_rel"));
    matrizPadres = nuevoControlador("Colecciones");
    matrizPadres->setSortDescriptors({SortDescriptor{QStringLiteral("nombre"), true}});
}

void KRMColeccionesVCtr::connectForm() {
    coleccionesTV = ui.coleccionesTV;
    coleccionesCV = ui.coleccionesCV;
    cargador = ui.cargador;

    kit::bind::table(coleccionesTV, matrizColecciones,
                     {columna(tr("Collection"), QStringLiteral("nombre")),
                      columna(tr("Started"), QStringLiteral("iniciada"), conFecha()),
                      columna(tr("Completed"), QStringLiteral("completada"), conFecha()),
                      columna(tr("Artworks"), QStringLiteral("obras_rel.@count"))});
    coleccionesTV->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    coleccionesTV->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    coleccionesTV->verticalHeader()->hide();

    coleccionesCV->setItemSize(QSize(150, 190));
    coleccionesCV->setSectionInset(QMargins(8, 8, 8, 8));
    celdaColeccion_ = new ItemCelda(QStringLiteral("ColeccionCelda"), this);
    celdaColeccion_->rutaFoto = [](kit::data::Object* objeto) {
        const auto* registro = dynamic_cast<const KRMMO*>(objeto);
        return registro ? registro->fotoNormalRuta() : QString();
    };
    coleccionesCV->setCellPainter(celdaColeccion_);
    coleccionesCV->setController(matrizColecciones);
    connect(coleccionesCV, &kit::bind::GridView::selectionIndexesChanged, this,
            [this] { collectionViewDidSelectItemsAtIndexPaths(coleccionesCV); });
    ui.splitColecciones->setSizes({560, 440});

    cargador->setPrograma(programa());
    cargador->setMatrizDeFoto(matrizColecciones);
    cargador->awakeFromNib();

    namespace bind = kit::bind;
    bind::value(ui.nombreTF, matrizColecciones, enSeleccion("nombre"));
    bind::Options ninguna;
    ninguna.nullPlaceholder = tr("None");
    bind::content(ui.padreCB, matrizPadres, QStringLiteral("nombre"), ninguna);
    bind::selectedObject(ui.padreCB, matrizColecciones, enSeleccion("padre_rel"));
    bind::value(ui.iniciadaDE, matrizColecciones, enSeleccion("iniciada"));
    bind::value(ui.completadaDE, matrizColecciones, enSeleccion("completada"));
    bind::value(ui.completaCB, matrizColecciones, enSeleccion("completa"));
    bind::value(ui.valuadaCB, matrizColecciones, enSeleccion("valuada"));
    bind::value(ui.cantidadObrasLb, matrizColecciones, enSeleccion("obras_rel.@count"));
    bind::value(ui.descripcionTV, matrizColecciones, enSeleccion("descripcion"));
    bind::value(ui.notasTV, matrizColecciones, enSeleccion("notas"));
}

void KRMColeccionesVCtr::crearBarra() {
    QToolBar* barra = nuevaBarra(QStringLiteral("ColeccionesToolbar"), Qt::ToolButtonTextOnly);
    agregarColeccionTI = accion(barra, "agregarColeccionTI", tr("Add"));
    removerColeccionTI = accion(barra, "removerColeccionTI", tr("Remove"));
    barra->addSeparator();
    imprimirTI = accion(barra, "imprimirTI", tr("Print"));
    barraTool = barra;

    menuImpresion = std::make_unique<QMenu>();
    menuImpresion->setObjectName(QStringLiteral("menuImpresion"));
    const std::pair<const char*, QString> items[] = {{"todasMI", tr("Price List")},
                                                     {"disponiblesMI", tr("Price List of Available Works")}};
    for (int tag = 0; tag < 2; ++tag) {
        QAction* item = menuImpresion->addAction(items[tag].second);
        item->setObjectName(QString::fromLatin1(items[tag].first));
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, item] { imprimir(item); });
    }

    connect(agregarColeccionTI, &QAction::triggered, this, &KRMColeccionesVCtr::agregarColeccion);
    connect(removerColeccionTI, &QAction::triggered, this, &KRMColeccionesVCtr::removerColeccion);
    connect(imprimirTI, &QAction::triggered, this,
            [this, barra] { abrirMenuImpresion(barra->widgetForAction(imprimirTI)); });
    const auto habilitar = [this] { removerColeccionTI->setEnabled(matrizColecciones->canRemove()); };
    connect(matrizColecciones, &ArrayController::valueChanged, this, [habilitar](const QString& clave) {
        if (clave == u"canRemove") habilitar();
    });
    habilitar();
}

void KRMColeccionesVCtr::viewDidLoad() {
    KRMSeccionVCtr::viewDidLoad();
    // Descending by registroId: records 3, 9 and 5 are listed as 9, 5, 3.
    matrizColecciones->setSortDescriptors({SortDescriptor{QStringLiteral("registroId"), false}});
    // registroId breaks ties, so artworks with the same name keep a fixed order in the price list.
    matrizObras->setSortDescriptors(
        {SortDescriptor{QStringLiteral("nombre"), true}, SortDescriptor{QStringLiteral("registroId"), true}});
    // Connected before the fetch below, so that the first arrangement of the collections already
    // reaches the table and the grid.
    connect(matrizColecciones, &ArrayController::valueChanged, this, [this](const QString& clave) {
        if (clave == u"arrangedObjects")
            observeValueForKeyPath(cambioColeccionArranged);
        else if (clave == u"selection")
            observeValueForKeyPath(cambioColeccionSeleccion);
    });
    kit::Error error;
    matrizColecciones->fetchWithRequest(nullptr, false, &error);
    matrizColecciones->rearrangeObjects();
    matrizPadres->fetch();
}

// A change of selection also arrives here, but needs no redraw and returns at once.
void KRMColeccionesVCtr::observeValueForKeyPath(int contexto) {
    if (contexto != cambioColeccionArranged) return;
    if (coleccionesTV) coleccionesTV->viewport()->update();
    // The grid holds the arranged collections of its last load: it loads them again with the table,
    // so that it never shows a removed one.
    if (coleccionesCV) {
        // The remembered selection is read again after the reload, not before. Cell numbers belong
        // to one arrangement, and comparing the next click with numbers from the old one could
        // take a new choice for an old one.
        coleccionesCV->reloadData();
        seleccionDeGrilla_ = coleccionesCV->selectionIndexes();
    }
}

int KRMColeccionesVCtr::collectionViewNumberOfItemsInSection(kit::bind::GridView* grid, int) const {
    return grid && grid == coleccionesCV ? filasDe(matrizColecciones) : 0;
}

kit::data::Object*
KRMColeccionesVCtr::collectionViewItemForRepresentedObjectAtIndexPath(kit::bind::GridView* grid,
                                                                      int indice) const {
    if (!grid || grid != coleccionesCV) return nullptr;
    // An empty QVariant converts to a null pointer, so a row without a record gives null.
    return registroEnFila(matrizColecciones, indice).value<kit::data::Object*>();
}

// The whole selection of the grid is passed on, but only when a cell was newly selected.
void KRMColeccionesVCtr::collectionViewDidSelectItemsAtIndexPaths(kit::bind::GridView* grid) {
    if (!grid || grid != coleccionesCV || !matrizColecciones) return;
    // With cell 2 remembered and cells 2 and 5 now selected, 5 is new and both are passed on.
    // Going back from 2 and 5 to 2 alone brings nothing new, so the controller keeps its
    // selection.
    const QList<int> ahora = grid->selectionIndexes();
    bool nueva = false;
    for (int indice : ahora)
        if (!seleccionDeGrilla_.contains(indice)) nueva = true;
    // Stored before the early return, so that a cell deselected now counts as new when it is
    // selected again.
    seleccionDeGrilla_ = ahora;
    if (!nueva) return;
    // Cell numbers outside the present rows are dropped before they reach the controller: with 4
    // collections, 0 to 3 pass and 4 does not.
    QList<int> validas;
    for (int indice : ahora)
        if (indice >= 0 && indice < filasDe(matrizColecciones)) validas << indice;
    matrizColecciones->setSelectionIndexes(validas);
}

int KRMColeccionesVCtr::numberOfRowsInTableView(QTableView*) const {
    return filasDe(matrizColecciones);
}

QVariant KRMColeccionesVCtr::tableViewObjectValueForRow(QTableView*, int fila) const {
    return registroEnFila(matrizColecciones, fila);
}

void KRMColeccionesVCtr::abrirMenuImpresion(QWidget* sender) {
    abrirMenuDebajo(menuImpresion.get(), sender);
}

void KRMColeccionesVCtr::imprimir(QAction* sender) {
    if (!matrizObras) return;
    // Without a sender, or with one whose tag is not 1, the full list is printed.
    const bool soloDisponibles = sender && sender->data().toInt() == 1;
    KRMImpresionCatalogo::imprimirListaPrecios(matrizColecciones, nullptr, matrizObras, soloDisponibles,
                                               isViewLoaded() ? view()->window() : nullptr);
}

// The controller's own add and remove name their undo steps "Add Collection" and "Delete Collection".
void KRMColeccionesVCtr::agregarColeccion() {
    if (matrizColecciones) matrizColecciones->add();
}

void KRMColeccionesVCtr::removerColeccion() {
    if (matrizColecciones) secciones::quitarSeleccion(matrizColecciones, this);
}

#pragma once

#include "shell/KRMSeccionConForm.h"

#include "ui_Colecciones.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QVariant>

#include <memory>

class ItemCelda;
class KRMCargador;
class KRMContrladorMatrizConFotos;
class QAction;
class QTableView;
class QToolBar;
namespace kit::bind {
class GridView;
}
namespace kit::controllers {
class ArrayController;
}

// The collections section: the studio's collections as a table and as a grid of cells, newest
// first, the form of the selected one, and the price list of its artworks.
class KRMColeccionesVCtr : public KRMSeccionConForm<Ui::Colecciones> {
    Q_OBJECT
public:
    explicit KRMColeccionesVCtr(KRMDelegado& programa, QObject* parent = nullptr);

    // Observation contexts; the handler tells them apart by these alone.
    const int cambioColeccionArranged = 0;
    const int cambioColeccionSeleccion = 1;

    // Controllers, owned by the section. The artworks are those of the selected collection.
    KRMContrladorMatrizConFotos* matrizColecciones = nullptr;
    KRMContrladorMatrizConFotos* matrizObras = nullptr;
    // The collections offered as a collection's parent, by name.
    kit::controllers::ArrayController* matrizPadres = nullptr;

    // Outlets.
    QPointer<QToolBar> barraTool;
    QPointer<QTableView> coleccionesTV;
    QPointer<kit::bind::GridView> coleccionesCV;
    QPointer<KRMCargador> cargador;
    QPointer<QAction> agregarColeccionTI, removerColeccionTI, imprimirTI;
    // The print menu; its items carry their tag as data (1: only the available artworks).
    std::unique_ptr<QMenu> menuImpresion;

    // The grid's data source and delegate.
    int collectionViewNumberOfItemsInSection(kit::bind::GridView* grid, int seccion) const;
    kit::data::Object* collectionViewItemForRepresentedObjectAtIndexPath(kit::bind::GridView* grid,
                                                                         int indice) const;
    void collectionViewDidSelectItemsAtIndexPaths(kit::bind::GridView* grid);
    // The table's data source.
    int numberOfRowsInTableView(QTableView* tabla) const;
    QVariant tableViewObjectValueForRow(QTableView* tabla, int fila) const;

    // The menu's top left corner at the sender's bottom left corner.
    void abrirMenuImpresion(QWidget* sender);
    void imprimir(QAction* sender);
    void agregarColeccion();
    void removerColeccion();
    void observeValueForKeyPath(int contexto);

protected:
    void viewDidLoad() override;

private:
    void crearControladores() override;
    void connectForm() override;
    void crearBarra() override;

    // The grid's selection as last passed on, so that a deselection alone is not.
    QList<int> seleccionDeGrilla_;
    ItemCelda* celdaColeccion_ = nullptr;

    KRMVistaPrimero vistaPrimero_{this};
};

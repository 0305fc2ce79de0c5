/*
 * Lets the user pick an artwork from a table that a navigator narrows down by collection or by
 * artist. Three array controllers hold the records, their order and their selection, and each
 * table shows one of them through a Fuente model that asks the selector for rows. A selection in a
 * navigator table goes to its controller, whose observer sets the filter of the artworks
 * controller, and the artworks table then reloads. A selection in the artworks table goes to its
 * controller and then to the delegate. The flag mostrando_ marks selection changes made by the
 * program, so that they are not taken for the user's choice.
 */
#include "VCtr/KRMObraSelectorVCtr.h"

#include "shell/KRMBundle.h"
#include "shell/KRMDelegado.h"
#include "store/KRMColeccionMO.h"
#include "store/KRMContactoMO.h"
#include "store/KRMObraMO.h"

#include "kit/controllers/Observation.h"
#include "kit/data/Numbers.h"
#include "kit/data/Predicate.h"
#include "kit/ui/Popover.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace {

using kit::controllers::ArrayController;

// These two names identify the navigator's tabs and are also the names of the unlit button images,
// so a change here must be matched in both places.
const QString kColecciones = QStringLiteral("Colecciones");
const QString kArtistas = QStringLiteral("Artistas");

constexpr int kLadoMiniatura = 40;
// What the popover's frame and margins take of the screen's width.
constexpr int kMargenPopover = 16;

// Adapts a plain function to the delegate protocol. An empty function is accepted, and a choice
// then has no effect.
class DelegadoDeFuncion : public KRMObraSelectorDelegadoProtocolo {
public:
    explicit DelegadoDeFuncion(std::function<void(KRMObraMO*)> eleccion)
        : eleccion_(std::move(eleccion)) {}
    void obraHaSidoElegidaEnSelector(KRMObraMO* obra) override {
        if (eleccion_) eleccion_(obra);
    }

private:
    std::function<void(KRMObraMO*)> eleccion_;
};

// All or nothing: one object of another type gives an empty list, not a shorter one. A record's
// place in the result is therefore its place in the source, which tableViewSelectionDidChange
// relies on when it uses a table row as an index.
template <class T> QList<T*> comoRegistros(const kit::data::ObjectList& objetos) {
    QList<T*> registros;
    for (kit::data::Object* objeto : objetos) {
        auto* registro = dynamic_cast<T*>(objeto);
        if (!registro) return {};
        registros.append(registro);
    }
    return registros;
}

// A missing or null value gives an empty string.
QString texto(const kit::data::Object* registro, const char* clave) {
    const QVariant valor = registro->value(QLatin1String(clave));
    return valor.isValid() && !valor.isNull() ? valor.toString() : QString();
}

} // namespace

std::shared_ptr<KRMObraSelectorDelegadoProtocolo>
KRMObraSelectorDelegadoProtocolo::llamando(std::function<void(KRMObraMO*)> eleccion) {
    // The function is kept as long as the delegate lives and runs at each choice, so whatever it
    // captures must live that long too.
    return std::make_shared<DelegadoDeFuncion>(std::move(eleccion));
}

// The model a table shows: the selector answers its rows and records; this says how a record looks.
class KRMObraSelectorVCtr::Fuente : public QAbstractTableModel {
public:
    Fuente(KRMObraSelectorVCtr* selector, QTableView* tabla, QStringList titulos)
        : QAbstractTableModel(tabla)
        , selector_(selector)
        , tabla_(tabla)
        , titulos_(std::move(titulos)) {}

    int rowCount(const QModelIndex& padre) const override {
        // A table is flat: only the invisible root has rows, and a valid parent is a cell, which
        // has none.
        return padre.isValid() ? 0 : selector_->numberOfRowsInTableView(tabla_);
    }
    int columnCount(const QModelIndex& padre) const override {
        return padre.isValid() ? 0 : int(titulos_.size());
    }

    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override {
        if (orientacion == Qt::Horizontal && rol == Qt::DisplayRole && seccion < titulos_.size())
            return titulos_.at(seccion);
        return {};
    }

    QVariant data(const QModelIndex& indice, int rol) const override {
        const QVariant valor = selector_->tableView(tabla_, indice.column(), indice.row());
        kit::data::Object* registro = kit::data::objectFrom(valor);
        // What is not a record, such as the selector's "nada" or an invalid value, is shown as it
        // is, and for the display role alone.
        if (!registro) return rol == Qt::DisplayRole ? valor : QVariant();
        // Artworks are handled before the role check because they also answer the decoration role,
        // with their thumbnail.
        if (auto* obra = dynamic_cast<KRMObraMO*>(registro)) return deObra(obra, indice.column(), rol);
        if (rol != Qt::DisplayRole) return {};
        if (auto* contacto = dynamic_cast<KRMContactoMO*>(registro)) return contacto->nombreCompleto();
        // What is neither an artwork nor a contact, which here means a collection, is shown by its
        // "nombre".
        return texto(registro, "nombre");
    }

    void recargar() {
        beginResetModel();
        // The thumbnails go inside the reset, so that the views ask for them afresh. They are
        // keyed by the record's address, which is another reason not to keep them beyond a reload.
        miniaturas_.clear();
        endResetModel();
    }

private:
    QVariant deObra(KRMObraMO* obra, int columna, int rol) const {
        if (columna == 0 && rol == Qt::DecorationRole) return miniatura(obra);
        if (rol != Qt::DisplayRole) return {};
        if (columna == 0) return texto(obra, "nombre");
        if (columna == 1) return obra->codigoKRM();
        const QVariant autor = obra->value(QStringLiteral("autor_rel"));
        auto* contacto = dynamic_cast<KRMContactoMO*>(kit::data::objectFrom(autor));
        // An artwork without an author leaves the cell empty.
        return contacto ? contacto->nombreCompleto() : QVariant();
    }

    // Read once per reload: the small file is decoded from disk.
    QPixmap miniatura(KRMObraMO* obra) const {
        auto encontrada = miniaturas_.find(obra);
        // The result is stored even when there is no image, so a photo that can't be read is not
        // tried again at each repaint, only after the next reload. Proportions are kept: a file of
        // 80 x 60 becomes 40 x 30.
        if (encontrada == miniaturas_.end()) {
            const QImage imagen = obra->fotoMiniaturaNS();
            encontrada = miniaturas_.insert(
                obra, QPixmap::fromImage(imagen.scaled(kLadoMiniatura, kLadoMiniatura, Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation)));
        }
        return *encontrada;
    }

    KRMObraSelectorVCtr* selector_;
    QTableView* tabla_;
    QStringList titulos_;
    mutable QHash<const KRMObraMO*, QPixmap> miniaturas_;
};

KRMObraSelectorVCtr::KRMObraSelectorVCtr(KRMDelegado& programa, const QString&, QObject* parent)
    : KRMSeccionConForm(programa, parent) {}

KRMObraSelectorVCtr*
KRMObraSelectorVCtr::mostrarEnPopover(KRMDelegado& programa, kit::ui::Popover& popover,
                                      std::shared_ptr<KRMObraSelectorDelegadoProtocolo> delegado,
                                      QWidget* remitente, Qt::Edge borde) {
    // The popover owns the selector and keeps it between showings, so the controllers and the
    // chosen navigator last as long as the popover does. The delegate is handed over when the
    // selector is made and stays with it.
    auto* selector = dynamic_cast<KRMObraSelectorVCtr*>(popover.contentViewController());
    if (!selector) {
        auto nuevo = std::make_unique<KRMObraSelectorVCtr>(programa, QStringLiteral("ObraSelector"));
        nuevo->delegado = std::move(delegado);
        selector = nuevo.get();
        popover.setContentViewController(std::move(nuevo));
    } else if (selector->obrasTV) {
        // Clearing runs through tableViewSelectionDidChange, which empties the controller's
        // selection as well, and with no row selected the delegate is not told. It has to come
        // before the reload, which would otherwise put the old selection back; a click on the
        // artwork chosen last time would then change nothing and go unreported.
        selector->obrasTV->clearSelection();
        // Photos may have changed since the last showing.
        selector->recargar(selector->obrasTV);
    }
    // Made before it shows, so that the popover takes the width of its columns.
    selector->view();
    selector->ajustarColumnas();
    // Without a sender the selector is made and measured but not shown.
    if (remitente) popover.showRelativeToRect(remitente->rect(), remitente, borde);
    return selector;
}

// Its three controllers on the shared context.
void KRMObraSelectorVCtr::crearControladores() {
    // The navigator may show nothing selected (all artworks), and a choice is the user's alone.
    matrizColecciones = nuevoControlador("Colecciones", {}, false);
    matrizArtistas = nuevoControlador("Contactos", QStringLiteral("artista == 1"), false);
    matrizObras = nuevoControlador("Obras", {}, false);
}

// What the view file connects: the outlets, the tables' data source and delegate, the buttons and
// the tab view's delegate.
void KRMObraSelectorVCtr::connectForm() {
    coleccionesTV = ui.coleccionesTV;
    artistasTV = ui.artistasTV;
    obrasTV = ui.obrasTV;
    panelNavegador = ui.panelNavegador;
    navegadorColeccionesBtn = ui.navegadorColeccionesBtn;
    navegadorArtistasBtn = ui.navegadorArtistasBtn;
    // The two navigator buttons switch the pages in place of the tab bar.
    panelNavegador->tabBar()->hide();

    const std::pair<QTableView*, QStringList> tablas[] = {
        {coleccionesTV, {tr("Collection")}},
        {artistasTV, {tr("Artist")}},
        {obrasTV, {tr("Artwork"), tr("Code"), tr("Artist")}},
    };
    for (const auto& [tabla, titulos] : tablas) {
        // Setting a model gives the table a new selection model, so the connection below must come
        // after it. The model belongs to its table.
        tabla->setModel(new Fuente(this, tabla, titulos));
        connect(tabla->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, tabla = tabla] { tableViewSelectionDidChange(tabla); });
    }
    obrasTV->setIconSize(QSize(kLadoMiniatura, kLadoMiniatura));
    // The artworks take the room the navigator leaves; their name column stretches.
    ui.fila->setStretch(0, 0);
    ui.fila->setStretch(1, 1);
    // Only the name column may stretch. A stretched last section would also give spare width to
    // the artist column, whose measured size ajustarColumnas counts on.
    obrasTV->horizontalHeader()->setStretchLastSection(false);
    obrasTV->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    obrasTV->verticalHeader()->setDefaultSectionSize(kLadoMiniatura + 4);

    connect(navegadorColeccionesBtn, &QAbstractButton::clicked, this, [this] { mostrarPorColeccion(); });
    connect(navegadorArtistasBtn, &QAbstractButton::clicked, this, [this] { mostrarPorArtita(); });
    // Both buttons only change the page; the icons, the navigator's selection and the filter
    // follow from this signal.
    connect(panelNavegador, &QTabWidget::currentChanged, this,
            [this](int indice) { tabView(panelNavegador, panelNavegador->widget(indice)); });
}

// The orders are set before the tables are first filled, and the tables are filled before the
// first page is prepared, since preparing it may select rows in them.
void KRMObraSelectorVCtr::viewDidLoad() {
    ponerOrdenes();
    observar();

    // A user whose own contact is not an artist (a gallery) starts from the artists.
    KRMContactoMO* yo = programa().registroSoyYo();
    const QVariant artista = yo ? yo->value(QStringLiteral("artista")) : QVariant();
    // Only a number equal to 0 counts as not being an artist. Without an own contact, or with no
    // value recorded, the navigator starts from the collections.
    const bool artistaFalso = kit::isNumber(artista) && kit::doubleValue(artista) == 0;
    const QString primera = artistaFalso ? kArtistas : kColecciones;
    {
        // The signal is held back so that the page is prepared once, by the call below. That call
        // can't be left to the signal, which does not come when the wanted page is already the
        // current one.
        const QSignalBlocker callado(panelNavegador);
        for (int i = 0; i < panelNavegador->count(); ++i)
            if (identificadorDe(panelNavegador->widget(i)) == primera) panelNavegador->setCurrentIndex(i);
    }
    tabView(panelNavegador, panelNavegador->currentWidget());
}

void KRMObraSelectorVCtr::observar() {
    using kit::controllers::observe;
    observe(matrizColecciones, QStringLiteral("arrangedObjects"), this, [this] { recargar(coleccionesTV); });
    // A navigator's selection does two things: its table shows it, and the artworks are filtered
    // by it. Both happen whether the user or tabView made the change.
    observe(matrizColecciones, QStringLiteral("selection"), this, [this] {
        mostrarSeleccion(coleccionesTV, matrizColecciones);
        actualizarFiltros();
    });
    observe(matrizArtistas, QStringLiteral("arrangedObjects"), this, [this] { recargar(artistasTV); });
    observe(matrizArtistas, QStringLiteral("selection"), this, [this] {
        mostrarSeleccion(artistasTV, matrizArtistas);
        actualizarFiltros();
    });
    // The artworks controller's selection is not observed; its table shows it again after each
    // reload.
    observe(matrizObras, QStringLiteral("arrangedObjects"), this, [this] { recargar(obrasTV); });
    // The first load already happened when the controllers got their context.
    recargar(coleccionesTV);
    recargar(artistasTV);
    recargar(obrasTV);
}

void KRMObraSelectorVCtr::ponerOrdenes() {
    if (matrizColecciones) matrizColecciones->setSortDescriptors({{QStringLiteral("registroId"), false}});
    if (matrizArtistas) matrizArtistas->setSortDescriptors({{QStringLiteral("nombreCompleto"), false}});
    if (matrizObras) matrizObras->setSortDescriptors({{QStringLiteral("registroId"), false}});
}

// Only the visible navigator filters. The other one keeps its selection, which counts again when
// its page comes back. If several records are selected, the first decides.
void KRMObraSelectorVCtr::actualizarFiltros() {
    if (!matrizObras || !panelNavegador) return;
    const QString identificador = identificadorDe(panelNavegador->currentWidget());
    // The predicate stays empty when the visible navigator has nothing selected, and setting it at
    // the end then removes the earlier filter, so that all artworks are listed.
    kit::data::Predicate filtro;
    if (identificador == kArtistas && matrizArtistas) {
        const QList<KRMContactoMO*> artistas =
            comoRegistros<KRMContactoMO>(matrizArtistas->selectedObjects());
        if (!artistas.isEmpty())
            filtro = kit::data::Predicate::parse(QStringLiteral("autor_rel = %@"),
                                                 {QVariant::fromValue<kit::data::Object*>(artistas.first())});
    } else if (identificador == kColecciones && matrizColecciones) {
        const QList<KRMColeccionMO*> colecciones =
            comoRegistros<KRMColeccionMO>(matrizColecciones->selectedObjects());
        if (!colecciones.isEmpty())
            filtro =
                kit::data::Predicate::parse(QStringLiteral("coleccion_rel = %@"),
                                            {QVariant::fromValue<kit::data::Object*>(colecciones.first())});
    }
    matrizObras->setFilterPredicate(filtro);
}

void KRMObraSelectorVCtr::mostrarPorColeccion() {
    // If the page is already the current one, no signal follows and nothing is prepared again.
    for (int i = 0; panelNavegador && i < panelNavegador->count(); ++i)
        if (identificadorDe(panelNavegador->widget(i)) == kColecciones) panelNavegador->setCurrentIndex(i);
}

void KRMObraSelectorVCtr::mostrarPorArtita() {
    for (int i = 0; panelNavegador && i < panelNavegador->count(); ++i)
        if (identificadorDe(panelNavegador->widget(i)) == kArtistas) panelNavegador->setCurrentIndex(i);
}

void KRMObraSelectorVCtr::tabView(QTabWidget*, QWidget* tabViewItem) {
    const QString identificador = identificadorDe(tabViewItem);
    if (identificador.isEmpty()) return;

    // The button of the current page gets the lit image and the other its plain one, so exactly
    // one looks active.
    if (navegadorColeccionesBtn)
        navegadorColeccionesBtn->setIcon(QPixmap::fromImage(KRMBundle::imagenNombrada(
            identificador == kColecciones ? QStringLiteral("ColeccionesLuz") : kColecciones)));
    if (navegadorArtistasBtn)
        navegadorArtistasBtn->setIcon(QPixmap::fromImage(KRMBundle::imagenNombrada(
            identificador == kArtistas ? QStringLiteral("ArtistasLuz") : kArtistas)));

    // The artwork chosen last leads the new navigator to its author or collection.
    const QList<KRMObraMO*> obras =
        matrizObras ? comoRegistros<KRMObraMO>(matrizObras->selectedObjects()) : QList<KRMObraMO*>();
    if (!obras.isEmpty()) {
        KRMObraMO* obra = obras.first();
        const auto relacionado = [obra](const char* clave) {
            return kit::data::objectFrom(obra->value(QLatin1String(clave)));
        };
        // An artwork without an author or collection leaves the navigator's selection as it was.
        if (identificador == kArtistas && matrizArtistas) {
            if (kit::data::Object* autor = relacionado("autor_rel"))
                matrizArtistas->setSelectedObjects({autor});
        } else if (identificador == kColecciones && matrizColecciones) {
            if (kit::data::Object* coleccion = relacionado("coleccion_rel"))
                matrizColecciones->setSelectedObjects({coleccion});
        }
    }
    // Selecting above already filters through the observer, but only when the selection changes.
    // This call covers the other cases, above all the change of page, after which the other
    // navigator decides.
    actualizarFiltros();
}

ArrayController* KRMObraSelectorVCtr::matrizDe(const QTableView* tabla) const {
    // This check comes first because the outlets are null until connectForm sets them, and a null
    // table would otherwise match the first of them.
    if (!tabla) return nullptr;
    if (tabla == coleccionesTV) return matrizColecciones;
    if (tabla == artistasTV) return matrizArtistas;
    if (tabla == obrasTV) return matrizObras;
    return nullptr;
}

// The row count and the records both come from arrangedObjects, so a table row is also an index
// into the controller's arranged records.
int KRMObraSelectorVCtr::numberOfRowsInTableView(const QTableView* tableView) const {
    const ArrayController* matriz = matrizDe(tableView);
    return matriz ? int(matriz->arrangedObjects().size()) : 0;
}

QVariant KRMObraSelectorVCtr::tableView(const QTableView* tableView, int, int row) const {
    const ArrayController* matriz = matrizDe(tableView);
    if (!matriz) return QStringLiteral("nada");
    const kit::data::ObjectList arreglados = matriz->arrangedObjects();
    // A row outside the list gives an invalid value, which Fuente shows as an empty cell.
    if (row < 0 || row >= arreglados.size()) return {};
    return QVariant::fromValue<kit::data::Object*>(arreglados.at(row));
}

void KRMObraSelectorVCtr::tableViewSelectionDidChange(QTableView* tableView) {
    // Changes made by recargar and mostrarSeleccion stop here; without this the delegate would
    // hear of choices nobody made.
    if (mostrando_ || !tableView) return;
    // The tables' selections are the controllers' selections.
    seguirSeleccion(tableView, matrizDe(tableView));
    if (tableView != obrasTV || !matrizObras) return;

    const QModelIndexList filas = obrasTV->selectionModel()->selectedRows();
    // The value -1 stands for no selected row, as after clearSelection, and nothing is reported
    // then.
    const int fila = filas.isEmpty() ? -1 : filas.last().row();
    const QList<KRMObraMO*> obras = comoRegistros<KRMObraMO>(matrizObras->arrangedObjects());
    if (fila >= 0 && fila < obras.size() && delegado) delegado->obraHaSidoElegidaEnSelector(obras.at(fila));
}

void KRMObraSelectorVCtr::seguirSeleccion(QTableView* tabla, ArrayController* matriz) {
    if (!tabla || !matriz) return;
    QList<int> filas;
    for (const QModelIndex& indice : tabla->selectionModel()->selectedRows())
        filas.append(indice.row());
    // The selected rows come in no promised order, so they are sorted before they are compared:
    // rows 5 and 2 become 2 and 5. Equal lists end the method, which spares the controller's
    // observers a change that is none.
    std::sort(filas.begin(), filas.end());
    if (filas == matriz->selectionIndexes()) return;
    // The flag keeps the controller's notice from writing the same selection back into the table
    // through mostrarSeleccion.
    mostrando_ = true;
    matriz->setSelectionIndexes(filas);
    mostrando_ = false;
}

// The table shows the controller's selection; the change is the program's, not a choice.
void KRMObraSelectorVCtr::mostrarSeleccion(QTableView* tabla, const ArrayController* matriz) {
    if (!tabla || !matriz || mostrando_) return;
    mostrando_ = true;
    QItemSelectionModel* seleccion = tabla->selectionModel();
    QItemSelection filas;
    // Each index becomes a whole row, from the first column to the last: in the artworks table,
    // row 3 is selected from column 0 to column 2.
    for (int fila : matriz->selectionIndexes())
        filas.select(tabla->model()->index(fila, 0),
                     tabla->model()->index(fila, tabla->model()->columnCount() - 1));
    // The old selection is replaced in the same step. The signal this raises reaches
    // tableViewSelectionDidChange while the flag is set and is ignored.
    seleccion->select(filas, QItemSelectionModel::ClearAndSelect);
    mostrando_ = false;
}

// The artworks table is made as wide as its code and artist columns with a readable name beside
// them, so that the popover shows every column whole; past the screen's width, it scrolls.
void KRMObraSelectorVCtr::ajustarColumnas() {
    if (!obrasTV) return;
    QHeaderView* cabecera = obrasTV->horizontalHeader();
    // A readable name is taken as the thumbnail plus 20 average characters: with characters 7
    // pixels wide that is 40 + 140 = 180. The header's own wish counts if it is wider.
    const int anchoNombre = kLadoMiniatura + 20 * obrasTV->fontMetrics().averageCharWidth();
    int ancho = 2 * obrasTV->frameWidth() + obrasTV->verticalScrollBar()->sizeHint().width() +
                qMax(anchoNombre, cabecera->sectionSizeHint(0));
    // The loop leaves out column 0, which stretches: its present width is only what was left over
    // and says nothing about what it needs. The others are fitted to their contents first and then
    // measured.
    for (int columna = 1; columna < cabecera->count(); ++columna) {
        obrasTV->resizeColumnToContents(columna);
        ancho += cabecera->sectionSize(columna);
    }
    const QMargins margenes = ui.fila->contentsMargins();
    const int resto = ui.navegador->minimumSize().width() + ui.fila->spacing() + margenes.left() +
                      margenes.right() + kMargenPopover;
    // The minimum width is capped by what the screen leaves beside the navigator: with 1000 pixels
    // available and 300 taken by the rest, the table asks for 700 at most.
    obrasTV->setMinimumWidth(qMin(ancho, obrasTV->screen()->availableGeometry().width() - resto));
}

void KRMObraSelectorVCtr::recargar(QTableView* tabla) {
    if (!tabla) return;
    if (auto* fuente = dynamic_cast<Fuente*>(tabla->model())) {
        // The reset disturbs the table's selection, and the flag keeps that from counting as a
        // choice by the user.
        mostrando_ = true;
        fuente->recargar();
        mostrando_ = false;
    }
    // The reset dropped the table's selection, so it is shown again from the controller, which
    // still has it. This must follow the clearing of the flag, because mostrarSeleccion does
    // nothing while it is set.
    mostrarSeleccion(tabla, matrizDe(tabla));
}

/*
 * Runs the artworks section: a navigator of collections or artists on the left, the grid of works
 * in the middle and the selected work's fields on the right. The navigator's tab is the mode that
 * steers the rest: it decides what feeds matrizObras, how a search is built, what a new artwork
 * inherits and what a price list covers. Grid and matrizObras keep their selections equal through
 * observeValueForKeyPath, while the info pane and history tables follow that selection through
 * bindings. The controllers must exist before connectForm binds to them, and viewDidLoad registers
 * its observers before it picks the starting mode.
 */
#include "VCtr/KRMObrasVCtr.h"

#include "VCtr/KRMColeccionesVCtr.h"
#include "VCtr/Secciones.h"
#include "format/KRMFormatoMoneda.h"
#include "images/ItemCelda.h"
#include "images/KRMCargador.h"
#include "images/KRMCeldaTextoCentrada.h"
#include "reports/KRMImpresionCatalogo.h"
#include "shell/KRMBundle.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMDelegado.h"
#include "store/KRMColeccionMO.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMObraMO.h"

#include "kit/bind/Bind.h"
#include "kit/bind/Tables.h"
#include "kit/controllers/ArrayController.h"
#include "kit/image/MimeImage.h"
#include "kit/ui/Form.h"
#include "kit/ui/Panels.h"
#include "kit/ui/TabStack.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>

#include <cmath>

namespace {

using kit::controllers::ArrayController;
using kit::data::SortDescriptor;

// The three panes at their smallest (with the navigator's 128 and the info pane's 384) fit the
// console on a screen 1024 pixels wide.
const int kAnchoMinimoGrilla = 300;

// These texts serve at once as tab identifiers, icon names and the value saved in the settings.
// Changing one means changing the identifiers of the navigator's tabs too, and a mode saved under
// the old text is no longer recognised at start.
const QString kModoColecciones = QStringLiteral("Colecciones");
const QString kModoArtistas = QStringLiteral("Artistas");
const QString kModoTodas = QStringLiteral("Todas");
const QString kClaveModo = QStringLiteral("ModoPanelNavegador");

// The seven searched fields: technique, title, the author's full name, the collection's and the
// discipline's names, and the plain text of the description and the notes.
const QString kCampos = QStringLiteral(
    "(tecnica contains[c] %@) or (nombre contains[c] %@) or (autor_rel.nombreCompleto contains[c] %@) or "
    "(coleccion_rel.nombre contains[c] %@) or (disciplina_rel.nombre contains[c] %@) or "
    "(descripcion.string contains[c] %@) or (notas.string contains[c] %@)");

// Answers the first selected record, or null when there is no controller or nothing is selected.
// Callers pass the result straight to dynamic_cast, which keeps null as null, so one test covers
// both "nothing selected" and "wrong type".
kit::data::Object* primero(ArrayController* matriz) {
    if (!matriz) return nullptr;
    const kit::data::ObjectList seleccion = matriz->selectedObjects();
    return seleccion.isEmpty() ? nullptr : seleccion.first();
}

} // namespace

KRMObrasVCtr::KRMObrasVCtr(KRMDelegado& programa, QObject* parent)
    : KRMSeccionConForm(programa, parent) {}

// What the interface file holds besides its views: the controllers and their content.
void KRMObrasVCtr::crearControladores() {
    matrizConfiguracion = nuevoControlador<KRMContrladorMatrizConFotos>("Configuracion");
    matrizColecciones = nuevoControlador<KRMContrladorMatrizConFotos>("Colecciones");
    // This controller feeds both the navigator's artist list and the author combo box, so the
    // condition on artista applies to the two of them.
    matrizArtistas = nuevoControlador<KRMContrladorMatrizConFotos>("Contactos", "artista == 1");
    matrizObras = nuevoControlador<KRMContrladorMatrizConFotos>("Obras");
    // A new photo raises versionImagen, a sort key: the grid reloads and shows it.
    matrizObras->setAutomaticallyRearrangesObjects(true);
    matrizDisciplinas = nuevoControlador("Disciplina");

    // A history controller takes its content from a relation of the artwork selected in
    // matrizObras, so matrizObras has to be created before this is called. It may stay without a
    // selected row, since its table just lists the past of that artwork.
    const auto historia = [this](const char* entidad, const char* ruta) {
        auto* c = nuevoControlador(entidad);
        c->setAvoidsEmptySelection(false);
        c->bindContentSet(matrizObras, QString::fromLatin1(ruta));
        return c;
    };
    matrizOperaciones = historia("Operacion_det", "selection.operacion_det_rel");
    matrizMuestras = historia("Muestras_det_obras", "selection.muestras_det_obras_rel");
    matrizConcursos = historia("Premios", "selection.premio_rel");
}

void KRMObrasVCtr::connectForm() {
    splitPrincipal = ui.splitPrincipal;
    panelObraInfo = ui.panelObraInfo;
    panelNavegador = ui.panelNavegador;
    obrasCV = ui.obrasCV;
    tablaColecciones = ui.tablaColecciones;
    tablaArtistas = ui.tablaArtistas;
    obrasSF = ui.obrasSF;
    codigoIdTF = ui.codigoIdTF;
    cargador = ui.cargador;

    splitPrincipal->setDelegate(this);
    // The starting widths add up to 1200 pixels. The 256 and 384 come back when mostrarNavegador
    // and mostrarPanelInfo reopen a collapsed pane.
    splitPrincipal->setPaneWidths({256, 560, 384});

    // The small thumbnail size, the same one achicarMiniaturas goes back to; change both together.
    obrasCV->setItemSize(QSize(150, 228));
    obrasCV->setMinimumInteritemSpacing(10);
    obrasCV->setMinimumLineSpacing(10);
    obrasCV->setDropHandler(this);
    celdaObra_ = new ItemCelda(QStringLiteral("ObraCelda"), this);
    // The cell painter asks for the photo path record by record. A record that is not a KRMMO gets
    // an empty path instead of a failed cast being followed.
    celdaObra_->rutaFoto = [](kit::data::Object* objeto) {
        const auto* registro = dynamic_cast<const KRMMO*>(objeto);
        return registro ? registro->fotoNormalRuta() : QString();
    };
    celdaObra_->cargador = cargador;
    obrasCV->setCellPainter(celdaObra_);
    obrasCV->setController(matrizObras);

    // The photo well gets its program and its controller before awakeFromNib, so both are in place
    // when that runs. Its delegate is set later, in viewDidLoad.
    cargador->setPrograma(programa());
    cargador->setMatrizDeFoto(matrizObras);
    cargador->awakeFromNib();

    // textChanged also fires when the program changes the text, so code that empties the search
    // field without wanting a new search has to block the field's signals, as
    // tabViewDidSelectTabViewItem does.
    connect(obrasSF, &QLineEdit::textChanged, this, &KRMObrasVCtr::filtrarConSearch);
    // An invalid index becomes row -1, which abrirVistaColeccion turns away.
    connect(tablaColecciones, &QTableView::doubleClicked, this,
            [this](const QModelIndex& indice) { abrirVistaColeccion(indice.isValid() ? indice.row() : -1); });
    // textEdited reports typing but not setText, so neither the binding filling the field nor
    // controlTextDidChange emptying it sets off the check again.
    connect(codigoIdTF, &QLineEdit::textEdited, this, [this] { controlTextDidChange(codigoIdTF); });
    connect(ui.agrandarBtn, &QToolButton::clicked, this, &KRMObrasVCtr::agrandarMiniaturas);
    connect(ui.achicarBtn, &QToolButton::clicked, this, &KRMObrasVCtr::achicarMiniaturas);
    // Both tab stacks share one handler, which tells them apart by the pointer captured here.
    for (kit::ui::TabStack* pestanas : {panelNavegador.data(), panelObraInfo.data()})
        connect(pestanas, &kit::ui::TabStack::didSelectTabViewItem, this,
                [this, pestanas](int item) { tabViewDidSelectTabViewItem(pestanas, item); });

    enlazarTablas();
    enlazarPanelInfo();
}

void KRMObrasVCtr::enlazarTablas() {
    using kit::bind::Column;
    // The two navigator tables differ just in title and key path; the look is set here once so
    // that they stay alike.
    const auto navegador = [this](QTableView* tabla, ArrayController* matriz, const QString& titulo,
                                  const QString& ruta) {
        kit::bind::table(tabla, matriz, {columna(titulo, ruta)});
        KRMCeldaTextoCentrada::usarEn(tabla);
        tabla->horizontalHeader()->setStretchLastSection(true);
        tabla->verticalHeader()->hide();
        tabla->verticalHeader()->setDefaultSectionSize(28);
        tabla->setShowGrid(false);
    };
    navegador(tablaColecciones, matrizColecciones, tr("Collection"), QStringLiteral("nombre"));
    navegador(tablaArtistas, matrizArtistas, tr("Artist"), QStringLiteral("nombreCompleto"));

    const auto historia = [](QTableView* tabla, ArrayController* matriz, const QList<Column>& columnas) {
        kit::bind::table(tabla, matriz, columnas);
        tabla->horizontalHeader()->setStretchLastSection(true);
        tabla->verticalHeader()->hide();
    };
    // The price column goes through the currency formatter, as the price fields of the info pane
    // do, so amounts read the same in both places.
    kit::bind::Options moneda;
    moneda.formatter = std::make_shared<KRMFormatoMoneda>();
    historia(ui.tablaOperaciones, matrizOperaciones,
             {columna(tr("Date"), QStringLiteral("operacion_enc_rel.fecha")),
              columna(tr("Buyer"), QStringLiteral("operacion_enc_rel.destino_rel.nombreCompleto")),
              columna(tr("Price"), QStringLiteral("precio"), moneda)});
    historia(ui.tablaMuestras, matrizMuestras,
             {columna(tr("Date"), QStringLiteral("muestra_enc_rel.fecha")),
              columna(tr("Exhibition"), QStringLiteral("muestra_enc_rel.nombre")),
              columna(tr("Place"), QStringLiteral("muestra_enc_rel.lugar"))});
    historia(ui.tablaConcursos, matrizConcursos,
             {columna(tr("Date"), QStringLiteral("fecha")), columna(tr("Contest"), QStringLiteral("nombre")),
              columna(tr("Prize"), QStringLiteral("premio"))});
}

// Every attribute a person enters for an artwork, written through the record (so undoable).
void KRMObrasVCtr::enlazarPanelInfo() {
    namespace bind = kit::bind;
    // Builds the path of a field of the selected artwork: "nombre" gives "selection.nombre". Since
    // the path starts at the selection, the fields need no rebinding when another artwork is
    // selected.
    const auto seleccion = [](const char* clave) {
        return QStringLiteral("selection.") + QLatin1String(clave);
    };
    bind::value(ui.nombreTF, matrizObras, seleccion("nombre"));
    bind::value(ui.codigoIdTF, matrizObras, seleccion("codigoParticular"));
    bind::value(ui.codigoKRMLb, matrizObras, seleccion("codigoKRM"));
    bind::value(ui.tecnicaTF, matrizObras, seleccion("tecnica"));

    // The choices are filled once per turn of the event loop, however many records change in it:
    // following every name of thousands of contacts would rebuild the list at each change.
    elecciones_ = {
        {ui.disciplinaCB, matrizDisciplinas, QStringLiteral("nombre"),
         bind::selectedObject(ui.disciplinaCB, matrizObras, seleccion("disciplina_rel"))},
        {ui.autorCB, matrizArtistas, QStringLiteral("nombreCompleto"),
         bind::selectedObject(ui.autorCB, matrizObras, seleccion("autor_rel"))},
        {ui.coleccionCB, matrizColecciones, QStringLiteral("nombre"),
         bind::selectedObject(ui.coleccionCB, matrizObras, seleccion("coleccion_rel"))},
    };
    // A single shot of 0 ms fires when control returns to the event loop. Starting it again while
    // it waits still gives one timeout, so a hundred changes in one turn lead to one call of
    // llenarElecciones.
    refrescoElecciones_.setSingleShot(true);
    refrescoElecciones_.setInterval(0);
    connect(&refrescoElecciones_, &QTimer::timeout, this, &KRMObrasVCtr::llenarElecciones);
    for (const Eleccion& e : elecciones_)
        connect(e.matriz, &ArrayController::valueChanged, this, [this](const QString& clave) {
            // arrangedObjects covers records that enter, leave or change place in a list. Other
            // keys, such as the selection, do not alter the choices.
            if (clave == u"arrangedObjects") refrescoElecciones_.start();
        });
    // A renamed record can leave its list's arrangement untouched, so changes to the records
    // themselves are followed through the context as well.
    if (kit::data::Context* contexto = matrizObras->managedObjectContext())
        connect(contexto, &kit::data::Context::objectsUpdated, this,
                [this](const QList<kit::data::Object*>& objetos) {
                    // With a refill already waiting there is nothing to gain from going through
                    // the updated records, which may be thousands.
                    if (refrescoElecciones_.isActive()) return;
                    for (kit::data::Object* objeto : objetos) {
                        const QString entidad = objeto->entity().name;
                        // These are the three entities whose names fill the combo boxes. The first
                        // match is enough, because one refill rebuilds all three boxes.
                        if (entidad == u"Contactos" || entidad == u"Colecciones" || entidad == u"Disciplina")
                            return refrescoElecciones_.start();
                    }
                });
    // The first fill is made directly rather than through the timer, so the boxes have their items
    // before the event loop runs again.
    llenarElecciones();

    bind::value(ui.anchoSB, matrizObras, seleccion("ancho"));
    bind::value(ui.anchoUnidadTF, matrizObras, seleccion("anchoUnidad"));
    bind::value(ui.altoSB, matrizObras, seleccion("alto"));
    bind::value(ui.altoUnidadTF, matrizObras, seleccion("altoUnidad"));
    bind::value(ui.profundoSB, matrizObras, seleccion("profundo"));
    bind::value(ui.profundoUnidadTF, matrizObras, seleccion("profundoUnidad"));
    bind::value(ui.pesoSB, matrizObras, seleccion("peso"));
    bind::value(ui.pesoUnidadTF, matrizObras, seleccion("pesoUnidad"));
    bind::value(ui.fechaRealizacionDE, matrizObras, seleccion("fecha_realizacion"));
    bind::value(ui.fechaIncorporacionDE, matrizObras, seleccion("fecha_incorporacion"));

    bind::Options moneda;
    moneda.formatter = std::make_shared<KRMFormatoMoneda>();
    bind::value(ui.precioTF, matrizObras, seleccion("precio"), moneda);
    bind::value(ui.costoTF, matrizObras, seleccion("costo"), moneda);
    bind::value(ui.descuentoDealerTF, matrizObras, seleccion("descuentoDealer"), moneda);
    bind::value(ui.copiasSB, matrizObras, seleccion("copias"));
    bind::value(ui.copiasALaVentaSB, matrizObras, seleccion("copiasALaVenta"));

    bind::value(ui.descripcionTV, matrizObras, seleccion("descripcion"));
    bind::value(ui.notasTV, matrizObras, seleccion("notas"));
}

// Rebuilds each combo box from its controller and then has its binding show the selected artwork's
// value again. Each item carries its record as data, and item 0, "None", carries no data: three
// artists give four items, with the artists at 1 to 3.
void KRMObrasVCtr::llenarElecciones() {
    for (const Eleccion& e : elecciones_) {
        if (!e.caja || !e.matriz) continue;
        {
            // Emptying and refilling a combo box moves its current index. With signals on, those
            // moves could be taken for a choice by the user and written into the selected artwork.
            const QSignalBlocker sinAvisos(e.caja);
            e.caja->clear();
            e.caja->addItem(tr("None"));
            for (kit::data::Object* objeto : e.matriz->arrangedObjects())
                e.caja->addItem(objeto->valueForKeyPath(e.clave).toString(), QVariant::fromValue(objeto));
        }
        // Runs once the blocker's scope has closed and the list is complete. The refill left the
        // box on its first item, so without this step it would read "None" whatever the artwork
        // holds.
        if (e.seleccion) e.seleccion->refresh();
    }
}

// Builds the toolbar, the print menu and the add and delete actions, the last two in a toolbar
// form and a menu form. It connects to matrizObras and reads canAdd and canRemove from it, so that
// controller must exist already.
void KRMObrasVCtr::crearBarra() {
    QToolBar* barra = nuevaBarra(QStringLiteral("ObrasToolbar"), Qt::ToolButtonTextUnderIcon, 28);
    navegadorColeccionesTI = accion(barra, "navegadorColeccionesTI", tr("Collections"), kModoColecciones);
    navegadorArtistasTI = accion(barra, "navegadorArtistasTI", tr("Artists"), kModoArtistas);
    navegadorTodasTI = accion(barra, "navegadorTodasTI", tr("All"), kModoTodas);
    barra->addSeparator();
    agregarObraTI = accion(barra, "agregarObraTI", tr("Add"), QStringLiteral("Obra"));
    quitarObraTI = accion(barra, "quitarObraTI", tr("Remove"), {});
    barra->addSeparator();
    obraEspecificacionesTI =
        accion(barra, "obraEspecificacionesTI", tr("Specifications"), "especificaciones");
    obraDescripcionTI = accion(barra, "obraDescripcionTI", tr("Description"), "descripcion");
    obraHistoriaTI = accion(barra, "obraHistoriaTI", tr("History"), "historia");
    barra->addSeparator();
    imprimirTI = accion(barra, "imprimirTI", tr("Print"), {});
    museoTI = accion(barra, "museoTI", tr("Museum"), QStringLiteral("Museo"));
    auto* titulo = new QLabel(tr("Artworks"));
    titulo->setObjectName(QStringLiteral("tituloToolbarLb"));
    titulo->setContentsMargins(12, 0, 12, 0);
    barra->addWidget(titulo);
    tituloToolbarLb = titulo;

    connect(navegadorColeccionesTI, &QAction::triggered, this, &KRMObrasVCtr::mostrarPorColeccion);
    connect(navegadorArtistasTI, &QAction::triggered, this, &KRMObrasVCtr::mostrarPorArtista);
    connect(navegadorTodasTI, &QAction::triggered, this, &KRMObrasVCtr::mostrarTodas);
    connect(obraEspecificacionesTI, &QAction::triggered, this, &KRMObrasVCtr::mostrarEspecificaciones);
    connect(obraDescripcionTI, &QAction::triggered, this, &KRMObrasVCtr::mostrarDescripcion);
    connect(obraHistoriaTI, &QAction::triggered, this, &KRMObrasVCtr::mostrarHistoria);
    connect(imprimirTI, &QAction::triggered, this,
            [this, barra] { abrirMenuImpresion(barra->widgetForAction(imprimirTI)); });
    connect(museoTI, &QAction::triggered, this, &KRMObrasVCtr::abrirVistaMuseo);

    // The menu has no parent widget; the unique_ptr owns it, and abrirMenuImpresion lends it out
    // by plain pointer.
    menuImpresion = std::make_unique<QMenu>();
    menuImpresion->setObjectName(QStringLiteral("menuImpresion"));
    const std::pair<const char*, QString> listas[] = {{"todasMI", tr("Price List")},
                                                      {"disponiblesMI", tr("Price List of Available Works")}};
    // The tag travels in the action's data: 0 is the full price list and 1 the one of available
    // works. imprimirListadoPrecios reads it back, so the order of `listas` matters.
    for (int tag = 0; tag < 2; ++tag) {
        QAction* item = menuImpresion->addAction(listas[tag].second);
        item->setObjectName(QString::fromLatin1(listas[tag].first));
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, item] { imprimirListadoPrecios(item); });
    }
    menuImpresion->addSeparator();
    QAction* tarjeta = menuImpresion->addAction(tr("Artwork Card"));
    tarjeta->setObjectName(QStringLiteral("tarjetaMI"));
    connect(tarjeta, &QAction::triggered, this, &KRMObrasVCtr::imprimirTarjeta);

    // Adding is the photo well's: the navigator's author, discipline and collection, then a save.
    // Removing is the works controller's own, which keeps the photo files for undo.
    agregarObraMenu = new QAction(tr("Add Artwork"), this);
    agregarObraMenu->setObjectName(QStringLiteral("agregarObraMenu"));
    quitarObraMenu = new QAction(tr("Delete Artwork"), this);
    quitarObraMenu->setObjectName(QStringLiteral("quitarObraMenu"));
    // matrizObras is the context object of these connections, so they end with it and the lambdas
    // are not called once it is destroyed.
    for (QAction* a : {agregarObraTI.data(), agregarObraMenu.data()})
        connect(a, &QAction::triggered, matrizObras, [this] {
            // canAdd is asked again at the moment of the click, besides governing whether the
            // action is enabled.
            if (cargador && matrizObras->canAdd()) cargador->agregarRegistro();
        });
    for (QAction* a : {quitarObraTI.data(), quitarObraMenu.data()})
        connect(a, &QAction::triggered, matrizObras,
                [this] { secciones::quitarSeleccion(matrizObras, this); });
    // Toolbar button and menu item are set from the same two values, so they cannot disagree about
    // whether adding or removing is possible.
    const auto habilitar = [this] {
        for (QAction* a : {agregarObraTI.data(), agregarObraMenu.data()})
            a->setEnabled(matrizObras->canAdd());
        for (QAction* a : {quitarObraTI.data(), quitarObraMenu.data()})
            a->setEnabled(matrizObras->canRemove());
    };
    connect(matrizObras, &ArrayController::valueChanged, this, [habilitar](const QString& clave) {
        if (clave == u"canAdd" || clave == u"canRemove") habilitar();
    });
    // valueChanged reports later changes; this call sets the state the actions start with.
    habilitar();
}

// The order counts here. Sort orders come before the observers, so the rearranging they cause does
// not reach the ones registered below, and the mode comes after them, so the selections it changes
// do reach them.
void KRMObrasVCtr::viewDidLoad() {
    KRMSeccionVCtr::viewDidLoad();
    cargador->setDelegado(this);
    ponerOrdenes();
    observar(matrizArtistas, QStringLiteral("arrangedObjects"), cambioArtistasArranged);
    observar(matrizArtistas, QStringLiteral("selection"), cambioArtistasSeleccion);
    observar(matrizColecciones, QStringLiteral("arrangedObjects"), cambioColeccionArranged);
    observar(matrizColecciones, QStringLiteral("selection"), cambioColeccionSeleccion);
    observar(matrizObras, QStringLiteral("arrangedObjects"), cambioObrasArranged);
    observar(matrizObras, QStringLiteral("selection"), cambioObrasSeleccion);
    observar(obrasCV, QStringLiteral("selectionIndexPaths"), cambioSeleccionEnObraCV);
    modoAlArrancar();
    // Both tab stacks are handled once by hand, so icons, title and the content of the grid are
    // set even if the starting mode leaves the current tab as it was.
    tabViewDidSelectTabViewItem(panelNavegador, panelNavegador->currentIndex());
    tabViewDidSelectTabViewItem(panelObraInfo, panelObraInfo->currentIndex());
    connect(obrasCV, &kit::bind::GridView::frameChanged, this, [this] { cambioBoundsEnObrasCV(obrasCV); });
    // Works that were arranged before the observers existed announced themselves to nobody here;
    // this call loads them into the grid and copies the selection.
    observeValueForKeyPath(cambioObrasArranged);
    // The view's show and hide events drive the items in the Edit menu, see eventFilter.
    view()->installEventFilter(this);
}

// Turns a change in `fuente` into a call of observeValueForKeyPath with `contexto`. For a
// controller the reported key must equal `ruta`; for the grid `ruta` is not looked at, since its
// signal concerns the selection alone. Another kind of object is not connected.
void KRMObrasVCtr::observar(QObject* fuente, const QString& ruta, int contexto) {
    if (auto* matriz = qobject_cast<ArrayController*>(fuente)) {
        connect(matriz, &ArrayController::valueChanged, this, [this, ruta, contexto](const QString& clave) {
            if (clave == ruta) observeValueForKeyPath(contexto);
        });
    } else if (auto* grid = qobject_cast<kit::bind::GridView*>(fuente)) {
        connect(grid, &kit::bind::GridView::selectionIndexesChanged, this,
                [this, contexto] { observeValueForKeyPath(contexto); });
    }
}

// A saved mode takes precedence over the default. Without one, the user's own record decides:
// artista present and false opens the artists; a missing record, a missing value or an artist
// opens the collections.
void KRMObrasVCtr::modoAlArrancar() {
    const QVariant guardado = QSettings().value(kClaveModo);
    if (guardado.isValid()) {
        const QString modo = guardado.toString();
        if (modo == kModoColecciones || modo == kModoArtistas)
            mostrarNavegador(modo);
        else if (modo == kModoTodas)
            mostrarTodas();
        // A saved text that matches no mode also ends here, leaving the tab the panel already
        // shows.
        return;
    }
    KRMContactoMO* yo = programa().registroSoyYo();
    const QVariant artista = yo ? yo->value(QStringLiteral("artista")) : QVariant();
    const bool noEsArtista = artista.isValid() && !artista.toBool();
    panelNavegador->selectTabViewItemWithIdentifier(noEsArtista ? kModoArtistas : kModoColecciones);
}

void KRMObrasVCtr::ponerOrdenes() {
    // registroId settles the order of artists who share a full name, so their rows do not swap
    // places between rearrangements.
    matrizArtistas->setSortDescriptors({SortDescriptor{QStringLiteral("nombreCompleto"), true},
                                        SortDescriptor{QStringLiteral("registroId"), true}});
    matrizColecciones->setSortDescriptors({SortDescriptor{QStringLiteral("registroId"), false}});
    matrizOperaciones->setSortDescriptors({SortDescriptor{QStringLiteral("operacion_enc_rel.fecha"), false}});
    matrizMuestras->setSortDescriptors({SortDescriptor{QStringLiteral("muestra_enc_rel.fecha"), false}});
    matrizConcursos->setSortDescriptors({SortDescriptor{QStringLiteral("fecha"), false}});
    matrizObras->setSortDescriptors({SortDescriptor{QStringLiteral("registroId"), false},
                                     SortDescriptor{QStringLiteral("versionImagen"), true}});
    matrizDisciplinas->setSortDescriptors({SortDescriptor{QStringLiteral("nombre"), true}});
}

// The mode is read from the panel each time, not kept in a field, so it cannot drift from the tab
// on show. No panel, or a tab whose identifier is not a string, gives nullopt, which equals none
// of the mode names and so falls through the callers' comparisons.
std::optional<QString> KRMObrasVCtr::modoNavegador() const {
    if (!panelNavegador) return std::nullopt;
    const QVariant identificador = panelNavegador->selectedIdentifier();
    // The type is compared exactly because toString would also turn a number into text and pass it
    // off as a mode.
    if (identificador.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
    return identificador.toString();
}

void KRMObrasVCtr::mostrarPorColeccion() {
    mostrarNavegador(kModoColecciones);
}

void KRMObrasVCtr::mostrarPorArtista() {
    mostrarNavegador(kModoArtistas);
}

void KRMObrasVCtr::mostrarNavegador(const QString& modo) {
    if (!panelNavegador) return;
    panelNavegador->selectTabViewItemWithIdentifier(modo);
    // Width 0 counts as collapsed: "Todas" leaves the navigator so.
    if (splitPrincipal && splitPrincipal->isSubviewCollapsed(0)) splitPrincipal->setPosition(256, 0);
}

// The tab is switched although its pane disappears: the selected tab is what modoNavegador reads,
// so the grid, the search and new artworks depend on it even while the navigator is hidden.
void KRMObrasVCtr::mostrarTodas() {
    if (!panelNavegador) return;
    panelNavegador->selectTabViewItemWithIdentifier(kModoTodas);
    if (splitPrincipal) splitPrincipal->setPosition(0, 0);
}

// Handles a new tab in either stack. The navigator's tab resets the search, saves the mode, lights
// its icon, lines up the navigator with the current artwork and reloads the works; the info pane's
// tab changes icons and the toolbar title.
void KRMObrasVCtr::tabViewDidSelectTabViewItem(kit::ui::TabStack* tabView, int item) {
    const QVariant identificador = tabView ? tabView->identifierAt(item) : QVariant();
    const bool esTexto = identificador.metaType() == QMetaType::fromType<QString>();
    const QString id = identificador.toString();
    if (tabView && tabView == panelNavegador) {
        if (obrasSF) {
            // Clearing the field would otherwise run filtrarConSearch, which would call
            // actualizarFiltros before the navigator's selection has been moved to the current
            // artwork.
            const QSignalBlocker sinAccion(obrasSF);
            obrasSF->clear();
        }
        if (!esTexto) return;
        QSettings().setValue(kClaveModo, id);
        const std::pair<QAction*, QString> items[] = {{navegadorColeccionesTI, kModoColecciones},
                                                      {navegadorArtistasTI, kModoArtistas},
                                                      {navegadorTodasTI, kModoTodas}};
        // The chosen mode gets the icon name with "Luz" added, so "Artistas" becomes
        // "ArtistasLuz", and the other two go back to their plain names.
        for (const auto& [accion, modo] : items)
            if (accion) accion->setIcon(icono(id == modo ? modo + QStringLiteral("Luz") : modo));

        // The selected artwork is read before actualizarFiltros swaps the content. Its author or
        // collection becomes the navigator's selection, so the works loaded next are the ones
        // related to it. An artwork without that relation leaves the navigator's selection as it
        // was.
        auto* obra = dynamic_cast<KRMObraMO*>(primero(matrizObras));
        if (obra && id == kModoArtistas) {
            if (kit::data::Object* autor = obra->toOne(QStringLiteral("autor_rel")))
                matrizArtistas->setSelectedObjects({autor});
        } else if (obra && id == kModoColecciones) {
            if (kit::data::Object* coleccion = obra->toOne(QStringLiteral("coleccion_rel")))
                matrizColecciones->setSelectedObjects({coleccion});
        }
        actualizarFiltros();
    } else if (tabView && tabView == panelObraInfo) {
        if (!esTexto) return;
        const std::tuple<QAction*, QString, QString> items[] = {
            {obraEspecificacionesTI, QStringLiteral("especificaciones"), tr("Specifications")},
            {obraDescripcionTI, QStringLiteral("descripcion"), tr("Description")},
            {obraHistoriaTI, QStringLiteral("historia"), tr("History")}};
        // Stays as the title when the tab's identifier matches none of the three entries.
        QString titulo = tr("Artworks");
        for (const auto& [accion, tab, texto] : items) {
            if (accion) accion->setIcon(icono(id == tab ? tab + QStringLiteral("_luz") : tab));
            if (id == tab) titulo = texto;
        }
        if (tituloToolbarLb) tituloToolbarLb->setText(titulo);
    }
}

// Gives matrizObras the content of the current mode and drops any search. Artistas and Colecciones
// bind it to a relation of the navigator's selection; Todas removes the binding and fetches the
// works. With no known mode the content stays as it is.
void KRMObrasVCtr::actualizarFiltros() {
    if (!matrizObras) return;
    const std::optional<QString> modo = modoNavegador();
    if (modo == kModoArtistas) {
        matrizObras->bindContentSet(matrizArtistas, QStringLiteral("selection.autoria_rel"), true);
    } else if (modo == kModoColecciones) {
        matrizObras->bindContentSet(matrizColecciones, QStringLiteral("selection.obras_rel"), true);
    } else if (modo == kModoTodas) {
        // The binding goes first, or the content would still belong to the navigator's selection
        // when the fetch brings in the works.
        matrizObras->unbindContent();
        kit::Error error;
        matrizObras->fetchWithRequest(nullptr, false, &error);
    }
    // An empty predicate lets the whole content through. A search predicate therefore has to be
    // set after this method has run, not before.
    matrizObras->setFilterPredicate(kit::data::Predicate());
}

// Narrows what the grid shows without touching its content. When there is nothing to search for or
// nothing to search in, it falls back to actualizarFiltros, which shows the mode's works
// unfiltered.
void KRMObrasVCtr::filtrarConSearch() {
    if (!matrizObras || !obrasSF) return;
    const QString texto = obrasSF->text();
    if (texto.isEmpty()) return actualizarFiltros();
    const std::optional<QString> modo = modoNavegador();
    // One copy of the text for each %@ in kCampos. Adding a searched field there means raising
    // this 7, or the arguments no longer line up with the placeholders.
    QVariantList argumentos(7, texto);
    QString formato;
    if (modo == kModoArtistas || modo == kModoColecciones) {
        auto* matriz = modo == kModoArtistas ? matrizArtistas : matrizColecciones;
        kit::data::Object* elegido = primero(matriz);
        const bool delTipo = modo == kModoArtistas ? dynamic_cast<KRMContactoMO*>(elegido) != nullptr
                                                   : dynamic_cast<KRMColeccionMO*>(elegido) != nullptr;
        // Without a selected artist or collection there is no record to put in the last condition.
        if (!delTipo) return actualizarFiltros();
        // The parentheres around kCampos are needed: "and" binds tighter than "or", so without
        // them the last condition would restrict just the notes. Typing "oil" under an artist
        // gives eight placeholders, filled by "oil" seven times and then the artist.
        formato =
            QStringLiteral("(") + kCampos + QStringLiteral(") and ") +
            (modo == kModoArtistas ? QStringLiteral("autor_rel = %@") : QStringLiteral("coleccion_rel = %@"));
        argumentos << QVariant::fromValue(elegido);
    } else if (modo == kModoTodas) {
        formato = kCampos;
    } else {
        return actualizarFiltros();
    }
    matrizObras->setFilterPredicate(kit::data::Predicate::parse(formato, argumentos));
}

// The single place where observed changes arrive, told apart by `contexto`. Some branches set
// values that are observed in turn, so the two selection branches compare before they write;
// removing those tests could make the grid and the controller call each other without end.
void KRMObrasVCtr::observeValueForKeyPath(int contexto) {
    if (contexto == cambioArtistasArranged) {
        if (tablaArtistas) tablaArtistas->viewport()->update();
    } else if (contexto == cambioColeccionArranged) {
        if (tablaColecciones) tablaColecciones->viewport()->update();
    } else if (contexto == cambioArtistasSeleccion || contexto == cambioColeccionSeleccion) {
        actualizarFiltros();
    } else if (contexto == cambioObrasArranged) {
        if (!obrasCV) return;
        // An empty grid does not bounce when scrolled.
        obrasCV->setVerticalScrollElasticity(!matrizObras->arrangedObjects().isEmpty());
        obrasCV->reloadData();
        // The indexes refer to the new arrangement after a reload, so the selection is compared
        // and copied again even if no selection change was announced.
        observeValueForKeyPath(cambioObrasSeleccion);
    } else if (contexto == cambioObrasSeleccion) {
        // Copied only when the two differ, so the copy back does not come round again.
        if (!obrasCV || obrasCV->selectionIndexes() == matrizObras->selectionIndexes()) return;
        obrasCV->setSelectionIndexes(matrizObras->selectionIndexes());
        // The first selected item is brought into view, because the selection may have come from
        // outside the grid, for instance from a newly added artwork.
        if (!obrasCV->selectionIndexes().isEmpty())
            obrasCV->scrollToItem(obrasCV->selectionIndexes().first());
    } else if (contexto == cambioSeleccionEnObraCV) {
        if (!obrasCV || obrasCV->selectionIndexes() == matrizObras->selectionIndexes()) return;
        matrizObras->setSelectionIndexes(obrasCV->selectionIndexes());
        // The controller may keep a selection the grid dropped.
        if (obrasCV->selectionIndexes() != matrizObras->selectionIndexes())
            obrasCV->setSelectionIndexes(matrizObras->selectionIndexes());
    }
}

int KRMObrasVCtr::numberOfRowsInTableView(QTableView* tabla) const {
    if (tabla && tabla == tablaColecciones) return int(matrizColecciones->arrangedObjects().size());
    if (tabla && tabla == tablaArtistas) return int(matrizArtistas->arrangedObjects().size());
    return 0;
}

// Answers the record itself as a variant, not a text. A table other than the two navigators gives
// "nada", while a row outside the list gives an invalid variant.
QVariant KRMObrasVCtr::tableViewObjectValueForRow(QTableView* tabla, int fila) const {
    ArrayController* matriz = tabla && tabla == tablaColecciones ? matrizColecciones
                              : tabla && tabla == tablaArtistas  ? matrizArtistas
                                                                 : nullptr;
    if (!matriz) return QStringLiteral("nada");
    const kit::data::ObjectList filas = matriz->arrangedObjects();
    return fila >= 0 && fila < filas.size() ? QVariant::fromValue(filas.at(fila)) : QVariant();
}

// A personal code cannot begin with the letters of the automatic one.
void KRMObrasVCtr::controlTextDidChange(QLineEdit* campo) {
    if (!campo || campo != codigoIdTF) return;
    // The check runs at each keystroke and ignores case: "kr" stays, and the "m" that completes
    // "krm" empties the whole field.
    if (campo->text().toUpper().startsWith(QLatin1String("KRM"))) campo->setText(QString());
}

int KRMObrasVCtr::collectionViewNumberOfItemsInSection(kit::bind::GridView* grid, int) const {
    return grid && grid == obrasCV ? int(matrizObras->arrangedObjects().size()) : 0;
}

// Works out how many cells fit and centres them. Width 560, spacing 10 and cell 150 give floor(550
// / 160) = 3 columns and an inset of (560 - 450 - 20) / 2 = 45. Taking one spacing off the width
// first leaves at least that much on each side when the columns fit: 490 still holds 3 with an
// inset of 10, 489 drops to 2.
KRMObrasVCtr::Disposicion KRMObrasVCtr::disposicionColumnas(double ancho, double espacio, double celda) {
    // However narrow the grid, one column shows and the inset never goes below 0.
    const int columnas = std::max(1, int(std::floor((ancho - espacio) / (celda + espacio))));
    // There is one gap fewer than columns. A width of 100 with cells of 150 would give -25, which
    // becomes 0.
    const int inset = std::max(0, int(std::floor((ancho - columnas * celda - espacio * (columnas - 1)) / 2)));
    return {columnas, inset};
}

// Recomputes the side insets from the viewport's width. It runs when the grid's frame changes and
// when the cell size does, and ignores a call for another object.
void KRMObrasVCtr::cambioBoundsEnObrasCV(QObject* origen) {
    if (!obrasCV || origen != obrasCV) return;
    const Disposicion d = disposicionColumnas(
        obrasCV->viewport()->width(), obrasCV->minimumInteritemSpacing(), obrasCV->itemSize().width());
    obrasCV->setSectionInset(QMargins(d.inset, 8, d.inset, 8));
}

// Both thumbnail sizes are 78 pixels taller than wide, so the room beyond a square stays the same
// as the cells grow.
void KRMObrasVCtr::agrandarMiniaturas() {
    cambiarTamanoMiniaturas(300, 378);
}

void KRMObrasVCtr::achicarMiniaturas() {
    cambiarTamanoMiniaturas(150, 228);
}

void KRMObrasVCtr::cambiarTamanoMiniaturas(int ancho, int alto) {
    if (!obrasCV) return;
    obrasCV->setItemSize(QSize(ancho, alto));
    // The columns are laid out again now: the grid's frame does not change with its cells.
    cambioBoundsEnObrasCV(obrasCV);
}

// Looks at the kind of data alone and decodes nothing, so it is cheap enough to ask while a drag
// moves. acceptDrop calls it again and does the costlier test itself.
Qt::DropAction KRMObrasVCtr::validateDrop(kit::bind::GridView*, const QMimeData* data, QObject* source) {
    // A cell dragged within the program is not a new photo.
    if (qobject_cast<kit::bind::GridView*>(source)) return Qt::IgnoreAction;
    return data && kit::image::canMakeImage(*data) ? Qt::CopyAction : Qt::IgnoreAction;
}

// Makes an artwork out of a dropped image. The tests that can refuse the drop come before
// agregarRegistro, so a refused drop adds no record.
bool KRMObrasVCtr::acceptDrop(kit::bind::GridView*, const QMimeData* data, QObject* source) {
    if (!data || !matrizObras->canAdd() || !cargador) return false;
    if (validateDrop(obrasCV, data, source) == Qt::IgnoreAction) return false;
    // A file that passes the type test but does not decode would leave an artwork without a photo.
    if (!kit::image::decodesImage(*data)) return false;
    cargador->agregarRegistro();
    // The new record is taken back as the first one selected in matrizObras, so this relies on the
    // added artwork being the selected one.
    auto* registro = dynamic_cast<KRMMO*>(primero(matrizObras));
    if (!registro) return false;
    kit::Error error;
    const bool importada = registro->importarImagenOriginalWithPasteboard(data, &error);
    // The photo files are on disk already; the record's photo fields go to the store with them.
    if (importada) programa().saveAction();
    // A failed import shows a message when it left an error; otherwise the false result is the
    // sole sign of it.
    if (!importada && error.isSet()) kit::ui::presentError(error, obrasCV ? obrasCV->window() : nullptr);
    return importada;
}

// Fills in a newly added artwork from the navigator, as delegate of the photo well. The artist
// comes from the list in Artistas and from the user's own record in the other modes; the
// collection is set in Colecciones and cleared in the other two. Records that are not artworks are
// left alone.
void KRMObrasVCtr::objetoEnCargadorHaSidoAgregado(KRMMO* registro) {
    auto* obra = dynamic_cast<KRMObraMO*>(registro);
    if (!obra) return;
    const std::optional<QString> modo = modoNavegador();
    // Author and discipline are set together: the discipline is the author's primary one, and
    // without an author both are cleared.
    const auto ponerAutor = [obra](kit::data::Object* autor) {
        obra->setToOne(QStringLiteral("autor_rel"), autor);
        obra->setToOne(QStringLiteral("disciplina_rel"),
                       autor ? autor->toOne(QStringLiteral("disciplinaPrimaria_rel")) : nullptr);
    };
    // The author for the modes that name no artist. No own record clears the author, an own record
    // marked as artist becomes the author with its discipline, and one not so marked leaves both
    // fields untouched.
    const auto reglaDelPropio = [&] {
        KRMContactoMO* yo = programa().registroSoyYo();
        if (!yo) return obra->setToOne(QStringLiteral("autor_rel"), nullptr);
        const QVariant artista = yo->value(QStringLiteral("artista"));
        if (esVerdadero(artista)) ponerAutor(yo);
    };
    if (modo == kModoArtistas) {
        // With no artist selected this is null, and ponerAutor then clears author and discipline.
        kit::data::Object* autor = dynamic_cast<KRMContactoMO*>(primero(matrizArtistas));
        ponerAutor(autor);
        obra->setToOne(QStringLiteral("coleccion_rel"), nullptr);
    } else if (modo == kModoColecciones) {
        obra->setToOne(QStringLiteral("coleccion_rel"),
                       dynamic_cast<KRMColeccionMO*>(primero(matrizColecciones)));
        reglaDelPropio();
    } else if (modo == kModoTodas) {
        obra->setToOne(QStringLiteral("coleccion_rel"), nullptr);
        reglaDelPropio();
    }
}

void KRMObrasVCtr::mostrarEspecificaciones() {
    mostrarPanelInfo(QStringLiteral("especificaciones"));
}

void KRMObrasVCtr::mostrarDescripcion() {
    mostrarPanelInfo(QStringLiteral("descripcion"));
}

void KRMObrasVCtr::mostrarHistoria() {
    mostrarPanelInfo(QStringLiteral("historia"));
}

// Selects the tab and makes sure it can be seen. Divider 1 is placed 384 pixels from the right
// edge: in a splitter 1200 wide that is 816, which is also where the starting widths put it.
void KRMObrasVCtr::mostrarPanelInfo(const QString& identificador) {
    if (!panelObraInfo) return;
    panelObraInfo->selectTabViewItemWithIdentifier(identificador);
    // Reopened at the info pane's smallest width, which dragging keeps too.
    if (splitPrincipal && splitPrincipal->isSubviewCollapsed(2))
        splitPrincipal->setPosition(splitPrincipal->width() - 384, 1);
}

void KRMObrasVCtr::abrirMenuImpresion(QWidget* sender) {
    abrirMenuDebajo(menuImpresion.get(), sender);
}

// The mode decides the scope: at most one of the two controllers is passed on, and both stay null
// for Todas. An unknown mode prints nothing, and a missing sender counts as the full list.
void KRMObrasVCtr::imprimirListadoPrecios(QAction* sender) {
    const bool soloDisponibles = sender && sender->data().toInt() == 1;
    const std::optional<QString> modo = modoNavegador();
    KRMContrladorMatrizConFotos* colecciones = nullptr;
    KRMContrladorMatrizConFotos* artistas = nullptr;
    if (modo == kModoArtistas)
        artistas = matrizArtistas;
    else if (modo == kModoColecciones)
        colecciones = matrizColecciones;
    else if (modo != kModoTodas)
        return;
    // matrizObras goes along in each mode. The window is null while the view is not loaded,
    // because asking for view() then would be premature.
    KRMImpresionCatalogo::imprimirListaPrecios(colecciones, artistas, matrizObras, soloDisponibles,
                                               isViewLoaded() ? view()->window() : nullptr);
}

void KRMObrasVCtr::imprimirTarjeta() {
    KRMImpresionCatalogo::imprimirTarjeta(matrizObras, isViewLoaded() ? view()->window() : nullptr);
}

// Takes a row of the collections table to the collections section and selects the same record
// there. Rows outside the list, including the -1 of an invalid click, do nothing.
void KRMObrasVCtr::abrirVistaColeccion(int filaPulsada) {
    if (!matrizColecciones) return;
    const kit::data::ObjectList colecciones = matrizColecciones->arrangedObjects();
    if (filaPulsada < 0 || filaPulsada >= colecciones.size()) return;
    auto* coleccion = dynamic_cast<KRMColeccionMO*>(colecciones.at(filaPulsada));
    if (!coleccion) return;
    KRMConsolaWCtr* consola = programa().consolaWCtr();
    // The section is shown before its controller is read, since that pointer can still be null
    // beforehand; the test below covers the case where it stays so.
    consola->mostrarColecciones();
    if (KRMContrladorMatrizConFotos* suyas = consola->coleccionesVCtr()->matrizColecciones)
        suyas->setSelectedObjects({coleccion});
}

void KRMObrasVCtr::abrirVistaMuseo() {
    programa().consolaWCtr()->mostrarMuseo();
}

// The grid never collapses; the navigator and the info pane may.
bool KRMObrasVCtr::splitViewCanCollapseSubview(kit::ui::SplitView* split, int index) {
    return split && split == splitPrincipal && index != 1;
}

bool KRMObrasVCtr::splitViewShouldCollapseSubviewForDoubleClick(kit::ui::SplitView* split, int index, int) {
    return splitViewCanCollapseSubview(split, index);
}

// Raises the lowest position a divider may take, so the pane to its left keeps its minimum: from a
// proposed 0, divider 0 stops at 128. Other splitters and dividers keep the proposed value.
double KRMObrasVCtr::splitViewConstrainMinCoordinate(kit::ui::SplitView* split, double proposed,
                                                     int divider) {
    if (!split || split != splitPrincipal) return proposed;
    return divider == 0 ? proposed + 128 : divider == 1 ? proposed + kAnchoMinimoGrilla : proposed;
}

// The counterpart for the pane to the right of the divider: with 1200 proposed, divider 1 stops at
// 816 and leaves 384 for the info pane. The numbers must agree with those of
// splitViewConstrainMinCoordinate.
double KRMObrasVCtr::splitViewConstrainMaxCoordinate(kit::ui::SplitView* split, double proposed,
                                                     int divider) {
    if (!split || split != splitPrincipal) return proposed;
    return divider == 0 ? proposed - kAnchoMinimoGrilla : divider == 1 ? proposed - 384 : proposed;
}

// Growing the window widens only the grid.
bool KRMObrasVCtr::splitViewShouldAdjustSizeOfSubview(kit::ui::SplitView* split, int index) {
    return !(split && split == splitPrincipal && (index == 0 || index == 2));
}

// Watches the section's view without consuming anything: the event goes on to the base class
// whether or not it was a show or a hide.
bool KRMObrasVCtr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        mostrarAccionesDeMenu(event->type() == QEvent::Show);
    return KRMSeccionVCtr::eventFilter(watched, event);
}

// The Edit menu of the window that shows the section carries its add and delete items.
void KRMObrasVCtr::mostrarAccionesDeMenu(bool visibles) {
    // The actions are made in crearBarra; a show or hide that arrives earlier has nothing to act
    // on.
    if (!agregarObraMenu || !quitarObraMenu) return;
    // An action with no associated object is in no menu yet, so the insertion happens once. If no
    // Edit menu is found the first time, the next showing tries again.
    if (visibles && agregarObraMenu->associatedObjects().isEmpty()) {
        auto* ventana = qobject_cast<QMainWindow*>(view()->window());
        QMenu* edicion = nullptr;
        // menuWidget is tested first because QMainWindow::menuBar() creates an empty bar when the
        // window has none.
        if (ventana && ventana->menuWidget())
            for (QAction* a : ventana->menuBar()->actions())
                if (a->menu() && a->text().remove(u'&') == u"Edit") edicion = a->menu();
        if (edicion) {
            // The items go in front of the first separator, after one of their own: Undo, Redo,
            // separator, Cut becomes Undo, Redo, separator, Add Artwork, Delete Artwork,
            // separator, Cut. In a menu without separators `antes` stays null and Qt appends them
            // at the end.
            QAction* antes = nullptr;
            for (QAction* a : edicion->actions())
                if (a->isSeparator()) {
                    antes = a;
                    break;
                }
            edicion->insertSeparator(antes);
            edicion->insertActions(antes, {agregarObraMenu, quitarObraMenu});
        }
    }
    // Once inserted, the actions stay in the menu and are merely hidden while another section is
    // on show.
    agregarObraMenu->setVisible(visibles);
    quitarObraMenu->setVisible(visibles);
}

/*
 * Runs the exhibitions section around one master controller, the exhibitions, whose selection
 * feeds the form fields, the photo well and three detail controllers: exhibited artworks, guests
 * and artists. The toolbar switches the tabs of the panel, and the panel's own signal then updates
 * the toolbar icons. An artwork is picked for a line through a popover that calls back into the
 * section. Because the artists derived from the artworks change without any key of the exhibition
 * changing, a refresh flag is set on the exhibition after such edits and again on undo and redo.
 * The controllers must be made before the form and the toolbar, which bind to them.
 */
#include "VCtr/KRMMuestrasVCtr.h"

#include "VCtr/Secciones.h"
#include "images/KRMCargador.h"
#include "reports/KRMEditorialMuestra.h"
#include "reports/KRMImpresionCatalogo.h"
#include "shell/KRMDelegado.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMuestraEncMO.h"
#include "store/KRMObraMO.h"

#include "kit/bind/Bind.h"
#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/ui/Form.h"
#include "kit/ui/Popover.h"
#include "kit/ui/TabStack.h"
#include "kit/undo/UndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

using kit::controllers::ArrayController;
using kit::data::SortDescriptor;

namespace {

// These strings must equal the identifiers the panel's tabs carry: mostrarPanel looks a tab up by
// them, and tabViewDidSelectTabViewItem compares them with the identifier of the tab shown.
const QString kGeneral = QStringLiteral("general");
const QString kArtistas = QStringLiteral("artistas");
const QString kObras = QStringLiteral("obras");
const QString kInvitados = QStringLiteral("invitados");
const QString kPrologo = QStringLiteral("prologo");

} // namespace

KRMMuestrasVCtr::KRMMuestrasVCtr(KRMDelegado& programa, QObject* parent)
    : KRMSeccionConForm(programa, parent)
    , obraSelectorPopover(std::make_unique<kit::ui::Popover>()) {
    // The callback holds the section weakly, so a choice that arrives after the section is gone
    // does nothing.
    delegadoSelector_ = KRMObraSelectorDelegadoProtocolo::llamando(
        [seccion = QPointer<KRMMuestrasVCtr>(this)](KRMObraMO* obra) {
            if (seccion) seccion->obraHaSidoElegidaEnSelector(obra);
        });
}

// What the interface file holds besides its views: the controllers and their content.
void KRMMuestrasVCtr::crearControladores() {
    matrizContactosMae = nuevoControlador<KRMContrladorMatrizConFotos>("Contactos");
    matrizObrasMae = nuevoControlador<KRMContrladorMatrizConFotos>("Obras");
    // Sorted before the pickers fill, which then list every contact once, not twice.
    matrizObrasMae->setSortDescriptors({SortDescriptor{QStringLiteral("nombre"), true}});
    matrizContactosMae->setSortDescriptors({SortDescriptor{QStringLiteral("nombreCompleto"), true}});
    // The exhibitions controller has to be made before the detail controllers below, because the
    // lambda reads this member when it is called and would otherwise bind them to a null master.
    matrizMuestrasEnc = nuevoControlador<KRMContrladorMatrizConFotos>("Muestras_enc");
    matrizConfiguracion = nuevoControlador<KRMContrladorMatrizConFotos>("Configuracion");

    // Makes a controller whose content is a to-many relation of the selected exhibition, so it
    // changes by itself when another exhibition is selected. With setAvoidsEmptySelection(false) a
    // detail list may stand with no row selected. The last argument says whether taking a row out
    // also deletes its record, which suits lines that belong to one exhibition but not contacts.
    const auto detalle = [this](const char* entidad, const char* ruta, bool borra) {
        auto* c = nuevoControlador(entidad);
        c->setAvoidsEmptySelection(false);
        c->bindContentSet(matrizMuestrasEnc, QString::fromLatin1(ruta), borra);
        return c;
    };
    matrizDetObras = detalle("Muestras_det_obras", "selection.muestra_det_obras_rel", true);
    matrizDetInvitados = detalle("Muestras_det_invitados", "selection.muestra_det_invitados_rel", true);
    // Taking an artist off the exhibition leaves the contact as it is.
    matrizArtistas = detalle("Contactos", "selection.artistas_rel", false);
    matrizArtistas->setSortDescriptors({SortDescriptor{QStringLiteral("nombreCompleto"), true}});
}

// Outlets, lists and the bindings of every attribute a person enters for an exhibition.
void KRMMuestrasVCtr::connectForm() {
    namespace bind = kit::bind;
    muestrasTV = ui.muestrasTV;
    detObrasTV = ui.detObrasTV;
    detInvitadosTV = ui.detInvitadosTV;
    panel = ui.panel;
    cargador = ui.cargador;
    prologoTV = ui.prologoTV;
    ui.splitPrincipal->setSizes({380, 720});

    secciones::lista(muestrasTV, matrizMuestrasEnc,
                     {columna(tr("Date"), QStringLiteral("fecha"), conFecha()),
                      columna(tr("Exhibition"), QStringLiteral("nombre")),
                      columna(tr("Place"), QStringLiteral("lugar"))},
                     {1, 2});
    // The rows are lines, not artworks, so each column goes through obra_rel, and the author one
    // relation further. The closing list counts columns from 0: 1 and 2 are the artwork and the
    // author.
    secciones::lista(detObrasTV, matrizDetObras,
                     {columna(tr("Code"), QStringLiteral("obra_rel.codigoSetter")),
                      columna(tr("Artwork"), QStringLiteral("obra_rel.nombre")),
                      columna(tr("Author"), QStringLiteral("obra_rel.autor_rel.nombreCompleto"))},
                     {1, 2});
    secciones::lista(detInvitadosTV, matrizDetInvitados,
                     {columna(tr("Guest"), QStringLiteral("invitado_rel.nombreCompleto")),
                      columna(tr("E-mail"), QStringLiteral("invitado_rel.email"))},
                     {0, 1});
    secciones::lista(ui.artistasTV, matrizArtistas, {columna(tr("Artist"), QStringLiteral("nombreCompleto"))},
                     {0});

    // The photo well gets its program and the controller that holds the photo first, and
    // awakeFromNib, called by hand here, comes last. Its delegate follows in viewDidLoad.
    cargador->setPrograma(programa());
    cargador->setMatrizDeFoto(matrizMuestrasEnc);
    cargador->awakeFromNib();

    const auto seleccion = [](const char* clave) {
        return QStringLiteral("selection.") + QLatin1String(clave);
    };
    bind::value(ui.nombreTF, matrizMuestrasEnc, seleccion("nombre"));
    bind::value(ui.lugarTF, matrizMuestrasEnc, seleccion("lugar"));
    bind::value(ui.tipoTF, matrizMuestrasEnc, seleccion("tipo"));
    bind::value(ui.fechaDE, matrizMuestrasEnc, seleccion("fecha"));
    bind::value(ui.individualCB, matrizMuestrasEnc, seleccion("individual"));
    bind::value(ui.listadoDeArtistasLb, matrizMuestrasEnc, seleccion("listadoDeArtistas"));
    bind::value(ui.descripcionTV, matrizMuestrasEnc, seleccion("descripcion"));
    bind::value(ui.notasTV, matrizMuestrasEnc, seleccion("notas"));
    bind::value(prologoTV, matrizMuestrasEnc, seleccion("prologo"));

    bind::Options ninguno;
    ninguno.nullPlaceholder = tr("None");
    // One contacts controller fills all the contact combo boxes, but the choices go to different
    // records: curator and prologue author belong to the selected exhibition, while the guest is
    // written to the selected line of matrizDetInvitados. The options add a "None" entry for an
    // empty relation.
    bind::content(ui.curadorCB, matrizContactosMae, QStringLiteral("nombreCompleto"), ninguno);
    bind::selectedObject(ui.curadorCB, matrizMuestrasEnc, seleccion("curador_rel"));
    bind::content(ui.autorPrologoCB, matrizContactosMae, QStringLiteral("nombreCompleto"), ninguno);
    bind::selectedObject(ui.autorPrologoCB, matrizMuestrasEnc, seleccion("autorPrologo_rel"));
    bind::content(ui.invitadoCB, matrizContactosMae, QStringLiteral("nombreCompleto"), ninguno);
    bind::selectedObject(ui.invitadoCB, matrizDetInvitados, seleccion("invitado_rel"));
    // The artist choice only picks the contact the add button adds.
    bind::content(ui.artistaCB, matrizContactosMae, QStringLiteral("nombreCompleto"));

    // The buttons follow the detail controllers, which in turn follow the selected exhibition. The
    // add methods test canAdd again, since they can also be called without a button.
    bind::enabled(ui.agregarDetObraBtn, matrizDetObras, QStringLiteral("canAdd"));
    bind::enabled(ui.quitarDetObraBtn, matrizDetObras, QStringLiteral("canRemove"));
    bind::enabled(ui.agregarInvitadoBtn, matrizDetInvitados, QStringLiteral("canAdd"));
    bind::enabled(ui.quitarInvitadoBtn, matrizDetInvitados, QStringLiteral("canRemove"));
    bind::enabled(ui.agregarArtistaBtn, matrizArtistas, QStringLiteral("canAdd"));
    bind::enabled(ui.quitarArtistaBtn, matrizArtistas, QStringLiteral("canRemove"));

    connect(ui.agregarDetObraBtn, &QPushButton::clicked, this, &KRMMuestrasVCtr::agregarDetObra);
    connect(ui.quitarDetObraBtn, &QPushButton::clicked, this, &KRMMuestrasVCtr::quitarDetObra);
    // The selector opens from the button or from a double click on a line. The widget passed on is
    // what the popover is attached to, and its type decides the edge.
    connect(ui.elegirObraBtn, &QPushButton::clicked, this, [this] { abrirObraSelector(ui.elegirObraBtn); });
    connect(detObrasTV, &QTableView::doubleClicked, this, [this] { abrirObraSelector(detObrasTV); });
    connect(ui.agregarInvitadoBtn, &QPushButton::clicked, this, &KRMMuestrasVCtr::agregarInvitado);
    connect(ui.quitarInvitadoBtn, &QPushButton::clicked, this, &KRMMuestrasVCtr::quitarInvitado);
    connect(ui.agregarArtistaBtn, &QPushButton::clicked, this, &KRMMuestrasVCtr::agregarArtista);
    connect(ui.quitarArtistaBtn, &QPushButton::clicked, this, &KRMMuestrasVCtr::quitarArtista);
    // The icons are changed from this signal and not from the toolbar actions, so they follow the
    // panel whichever way its tab was changed.
    connect(panel, &kit::ui::TabStack::didSelectTabViewItem, this,
            [this](int item) { tabViewDidSelectTabViewItem(panel, item); });
}

void KRMMuestrasVCtr::crearBarra() {
    QToolBar* b = nuevaBarra(QStringLiteral("MuestrasToolbar"), Qt::ToolButtonTextUnderIcon, 28);
    generalTI = accion(b, "generalTI", tr("General"), QStringLiteral("general_muestras"));
    artistasTI = accion(b, "artistasTI", tr("Artists"), QStringLiteral("Artistas"));
    obrasTI = accion(b, "obrasTI", tr("Artworks"), QStringLiteral("Obra"));
    invitadosTI = accion(b, "invitadosTI", tr("Guests"), QStringLiteral("Gente"));
    prologoTI = accion(b, "prologoTI", tr("Prologue"), QStringLiteral("prologo"));
    b->addSeparator();
    agregarMuestraTI = accion(b, "agregarMuestraTI", tr("Add"), QStringLiteral("Muestras"));
    quitarMuestraTI = accion(b, "quitarMuestraTI", tr("Remove"));
    b->addSeparator();
    imprimirTI = accion(b, "imprimirTI", tr("Print"));
    secciones::ponerTitulo(b, tr("Exhibitions"));
    barraTool = b;

    connect(generalTI, &QAction::triggered, this, &KRMMuestrasVCtr::mostrarGeneral);
    connect(artistasTI, &QAction::triggered, this, &KRMMuestrasVCtr::mostrarArtistas);
    connect(obrasTI, &QAction::triggered, this, &KRMMuestrasVCtr::mostrarObras);
    connect(invitadosTI, &QAction::triggered, this, &KRMMuestrasVCtr::mostrarInvitados);
    connect(prologoTI, &QAction::triggered, this, &KRMMuestrasVCtr::mostrarPrologo);
    connect(agregarMuestraTI, &QAction::triggered, this, &KRMMuestrasVCtr::agregarMuestra);
    connect(imprimirTI, &QAction::triggered, this, &KRMMuestrasVCtr::imprimir);
    // Removing is the photo controller's own: "Delete Exhibition", the photo files kept for undo.
    connect(quitarMuestraTI, &QAction::triggered, matrizMuestrasEnc,
            [this] { secciones::quitarSeleccion(matrizMuestrasEnc, this); });
    // Called last because it takes both actions, which have to exist by then.
    secciones::habilitarAltasYBajas(this, matrizMuestrasEnc, agregarMuestraTI, quitarMuestraTI);
}

void KRMMuestrasVCtr::viewDidLoad() {
    KRMSeccionVCtr::viewDidLoad();
    cargador->setDelegado(this);
    // Newest exhibitions come first, since false asks for descending order. The sort orders are
    // set before observar, so setting them causes no call to observeValueForKeyPath.
    matrizMuestrasEnc->setSortDescriptors({SortDescriptor{QStringLiteral("fecha"), false}});
    matrizDetObras->setSortDescriptors({SortDescriptor{QStringLiteral("obra_rel.registroId"), false}});
    matrizDetInvitados->setSortDescriptors(
        {SortDescriptor{QStringLiteral("invitado_rel.nombreCompleto"), true}});
    observar(matrizMuestrasEnc, cambioMuestrasArranged);
    observar(matrizDetObras, cambioDetObrasArranged);
    observar(matrizDetInvitados, cambioDetInvitadosArranged);
    mostrarGeneral();
    // Called directly so that the icons are set at the start without relying on the panel to
    // signal a change when the general tab is already the current one.
    tabViewDidSelectTabViewItem(panel, panel->currentIndex());
}

// Turns the controller's signal for any key into a call for one key, the arranged objects, with a
// number that tells which list changed. The numbers must differ from one another, or
// observeValueForKeyPath would repaint the first table that matches.
void KRMMuestrasVCtr::observar(ArrayController* matriz, int contexto) {
    connect(matriz, &ArrayController::valueChanged, this, [this, contexto](const QString& clave) {
        if (clave == u"arrangedObjects") observeValueForKeyPath(contexto);
    });
}

void KRMMuestrasVCtr::observeValueForKeyPath(int contexto) {
    QTableView* tabla = contexto == cambioMuestrasArranged       ? muestrasTV.data()
                        : contexto == cambioDetObrasArranged     ? detObrasTV.data()
                        : contexto == cambioDetInvitadosArranged ? detInvitadosTV.data()
                                                                 : nullptr;
    // An unknown number, or a table that no longer exists, gives null here and nothing is
    // repainted. update() only schedules a repaint, so several changes in a row cost little.
    if (tabla) tabla->viewport()->update();
}

void KRMMuestrasVCtr::mostrarGeneral() {
    mostrarPanel(kGeneral);
    // The photo is loaded again each time this tab is asked for. The test covers a call made
    // before connectForm has set the outlet.
    if (cargador) cargador->recargarFoto();
}

void KRMMuestrasVCtr::mostrarArtistas() {
    mostrarPanel(kArtistas);
}

void KRMMuestrasVCtr::mostrarObras() {
    mostrarPanel(kObras);
}

void KRMMuestrasVCtr::mostrarInvitados() {
    mostrarPanel(kInvitados);
}

void KRMMuestrasVCtr::mostrarPrologo() {
    mostrarPanel(kPrologo);
    // Focus moves to the text only when its window is on screen, so that choosing the tab in a
    // hidden window leaves the focus alone.
    if (prologoTV && prologoTV->window()->isVisible()) prologoTV->setFocus();
}

void KRMMuestrasVCtr::mostrarPanel(const QString& identificador) {
    if (panel) panel->selectTabViewItemWithIdentifier(identificador);
}

void KRMMuestrasVCtr::tabViewDidSelectTabViewItem(kit::ui::TabStack* tabView, int item) {
    const QVariant identificador = tabView ? tabView->identifierAt(item) : QVariant();
    // A missing panel, or a tab without a text identifier, gives a QVariant of another type, and
    // the icons then stay as they were.
    if (identificador.metaType() != QMetaType::fromType<QString>()) return;
    const QString id = identificador.toString();
    // Each entry holds an action, the tab it stands for, the icon for when that tab is shown and
    // the icon for when it is not. With id "obras", obrasTI gets "ObraLuz" while generalTI goes
    // back to "general_muestras" and prologoTI to "prologo".
    const std::tuple<QAction*, QString, QString, QString> items[] = {
        {generalTI, kGeneral, QStringLiteral("general_muestras_luz"), QStringLiteral("general_muestras")},
        {obrasTI, kObras, QStringLiteral("ObraLuz"), QStringLiteral("Obra")},
        {invitadosTI, kInvitados, QStringLiteral("GenteLuz"), QStringLiteral("Gente")},
        {prologoTI, kPrologo, QStringLiteral("prologo_luz"), QStringLiteral("prologo")}};
    for (const auto& [accion, tab, luz, normal] : items) {
        if (!accion) continue;
        const QString imagen = id == tab ? luz : normal;
        accion->setIcon(icono(imagen));
        // The icon's name is kept on the action as well, because a QIcon does not tell which image
        // name it was chosen by.
        accion->setProperty("imagen", imagen);
    }
}

int KRMMuestrasVCtr::numberOfRowsInTableView(QTableView* tabla) const {
    // The table is tested for null first because an outlet that is not set is null too: a null
    // table would match it, and a controller that may not exist yet would be used.
    if (tabla && tabla == muestrasTV) return int(matrizMuestrasEnc->arrangedObjects().size());
    if (tabla && tabla == detObrasTV) return int(matrizDetObras->arrangedObjects().size());
    if (tabla && tabla == detInvitadosTV) return int(matrizDetInvitados->arrangedObjects().size());
    return 0;
}

QVariant KRMMuestrasVCtr::tableViewObjectValueForRow(QTableView* tabla, int fila) const {
    ArrayController* matriz = !tabla                    ? nullptr
                              : tabla == muestrasTV     ? matrizMuestrasEnc
                              : tabla == detObrasTV     ? matrizDetObras
                              : tabla == detInvitadosTV ? matrizDetInvitados
                                                        : nullptr;
    // A table that is not one of the three gets this fixed text, whatever the row. A known table
    // with a row out of range gets an empty QVariant instead: with 3 rows, 0 to 2 give a record,
    // while -1 and 3 give nothing.
    if (!matriz) return QStringLiteral("No deberia pasar");
    const kit::data::ObjectList filas = matriz->arrangedObjects();
    return fila >= 0 && fila < filas.size() ? QVariant::fromValue(filas.at(fila)) : QVariant();
}

// An artwork is always chosen for a line that exists: the add button makes the lines.
void KRMMuestrasVCtr::abrirObraSelector(QWidget* remitente) {
    if (matrizDetObras->arrangedObjects().isEmpty()) return;
    // The popover hangs below a button and to the left of a table. Any other sender returns early,
    // so the edge always has a value when the selector is opened.
    Qt::Edge borde;
    if (qobject_cast<QAbstractButton*>(remitente))
        borde = Qt::BottomEdge;
    else if (qobject_cast<QTableView*>(remitente))
        borde = Qt::LeftEdge;
    else
        return;
    KRMObraSelectorVCtr::mostrarEnPopover(programa(), *obraSelectorPopover, delegadoSelector_, remitente,
                                          borde);
}

void KRMMuestrasVCtr::obraHaSidoElegidaEnSelector(KRMObraMO* obra) {
    // The artwork is put on the line before the exhibition is flagged, so that whoever reacts to
    // the flag already reads the new artwork. The popover is closed whether or not there was a
    // line.
    kit::data::Object* linea = secciones::primero(matrizDetObras);
    if (linea) {
        linea->setToOne(QStringLiteral("obra_rel"), obra);
        // The exhibition of the line is the one whose artists changed, whatever is selected later.
        prepararUndoObraElegida(
            dynamic_cast<KRMMuestraEncMO*>(linea->toOne(QStringLiteral("muestra_enc_rel"))));
    } else {
        // Without a line there is no muestra_enc_rel to follow, so the exhibition is taken from
        // the current selection.
        prepararUndoObraElegida();
    }
    obraSelectorPopover->performClose();
}

// Finds the exhibition from the selection and passes it to the overload that does the work. One
// selected object of another type stops it, and that check is what allows the static_cast below.
// With several exhibitions selected, only the first is flagged.
void KRMMuestrasVCtr::prepararUndoObraElegida() {
    const kit::data::ObjectList seleccion = matrizMuestrasEnc->selectedObjects();
    if (seleccion.isEmpty()) return;
    for (kit::data::Object* objeto : seleccion)
        if (!dynamic_cast<KRMMuestraEncMO*>(objeto)) return;
    prepararUndoObraElegida(static_cast<KRMMuestraEncMO*>(seleccion.first()));
}

// The artwork of a line changes no key of the exhibition: its derived artists are told through the
// refresh flag, on undo and redo as well.
void KRMMuestrasVCtr::prepararUndoObraElegida(KRMMuestraEncMO* muestra) {
    // Callers pass the result of a dynamic_cast or a relation that may be empty, so null is an
    // ordinary case here and means there is nothing to refresh.
    if (!muestra) return;
    muestra->setValue(QStringLiteral("actualizador"), true);
    kit::data::Context* contexto = muestra->context();
    kit::undo::UndoManager* deshacer = contexto ? contexto->undoManager() : nullptr;
    if (!deshacer) return;
    // The registered step calls this same method, which sets the flag and registers itself once
    // more. Choosing an artwork, undoing it and redoing it therefore flag the exhibition three
    // times, once for each change. The record is held weakly: if it is gone when the step runs,
    // the step does nothing.
    deshacer->registerUndo(this, [this, registro = QPointer<KRMMuestraEncMO>(muestra)] {
        if (registro) prepararUndoObraElegida(registro.data());
    });
}

void KRMMuestrasVCtr::agregarMuestra() {
    // The record is inserted into the controller's own context, the one its list is fed from.
    // Without a context, or if the new record is not an exhibition, nothing is added to the list.
    kit::data::Context* contexto = matrizMuestrasEnc->managedObjectContext();
    if (!contexto) return;
    auto* muestra = dynamic_cast<KRMMuestraEncMO*>(contexto->insertNewObject(QStringLiteral("Muestras_enc")));
    if (!muestra) return;
    ponerArtistasIniciales(muestra);
    // The starting artists are set before this, so the exhibition already has them when it enters
    // the list.
    matrizMuestrasEnc->addObject(muestra);
    secciones::nombrarAccion(matrizMuestrasEnc, QStringLiteral("Add ") + muestra->entidad());
}

void KRMMuestrasVCtr::imprimir() {
    // The report takes both controllers: the exhibitions and the artwork lines of the selected
    // one. The window is asked for only when the view is loaded, otherwise the print has no parent
    // window.
    KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialMuestra>(matrizMuestrasEnc, matrizDetObras),
                                   isViewLoaded() ? view()->window() : nullptr);
}

// The own contact, when an artist, takes part in every new exhibition.
void KRMMuestrasVCtr::ponerArtistasIniciales(KRMMuestraEncMO* muestra) {
    KRMContactoMO* yo = programa().registroSoyYo();
    // The relation is emptied first, so a new exhibition ends with no artist or exactly one,
    // whatever it held before.
    for (kit::data::Object* artista : muestra->toMany(QStringLiteral("artistas_rel")))
        muestra->removeFromMany(QStringLiteral("artistas_rel"), artista);
    // Without an own contact the flag stays an empty QVariant, so nothing is read through a null
    // pointer.
    const QVariant artista = yo ? yo->value(QStringLiteral("artista")) : QVariant();
    if (esVerdadero(artista)) muestra->addToMany(QStringLiteral("artistas_rel"), yo);
}

// An exhibition the photo well makes starts as one added from the toolbar.
void KRMMuestrasVCtr::objetoEnCargadorHaSidoAgregado(KRMMO* registro) {
    // The photo well hands over its record by the general type, and a record that is not an
    // exhibition is left alone.
    if (auto* muestra = dynamic_cast<KRMMuestraEncMO*>(registro)) ponerArtistasIniciales(muestra);
}

void KRMMuestrasVCtr::agregarDetObra() {
    if (!matrizDetObras->canAdd()) return;
    // The new line has no artwork yet. It gets one through abrirObraSelector, which needs an
    // existing line to open.
    matrizDetObras->add();
    secciones::nombrarAccion(matrizDetObras, tr("Add Exhibited Artwork"));
}

void KRMMuestrasVCtr::quitarDetObra() {
    // The exhibition is looked up before the lines are removed, so the refresh goes to the one
    // they were taken from. It can be null, which prepararUndoObraElegida accepts.
    auto* muestra = dynamic_cast<KRMMuestraEncMO*>(secciones::primero(matrizMuestrasEnc));
    if (matrizDetObras->selectedObjects().isEmpty()) return;
    secciones::quitarElegidos(matrizDetObras, tr("Remove Exhibited Artwork"), this);
    // Taking lines out alters the derived artists just as choosing an artwork does, so it needs
    // the same flag, with its own undo step.
    prepararUndoObraElegida(muestra);
}

void KRMMuestrasVCtr::agregarInvitado() {
    if (!matrizDetInvitados->canAdd()) return;
    // The line starts without a guest. The guest combo box, bound to invitado_rel of the selected
    // line, fills it in.
    matrizDetInvitados->add();
    secciones::nombrarAccion(matrizDetInvitados, tr("Add Guest"));
}

void KRMMuestrasVCtr::quitarInvitado() {
    secciones::quitarElegidos(matrizDetInvitados, tr("Remove Guest"), this);
}

void KRMMuestrasVCtr::agregarArtista() {
    // An empty combo box, or an entry that carries no object, gives null here and nothing is
    // added.
    auto* contacto = ui.artistaCB->currentData().value<kit::data::Object*>();
    if (!contacto || !matrizArtistas->canAdd()) return;
    // A contact can take part only once, so choosing an artist already in the list changes nothing
    // and names no undo step.
    if (matrizArtistas->arrangedObjects().contains(contacto)) return;
    matrizArtistas->addObject(contacto);
    // Puts the new artist in its place by full name: with Ana and Carla in the list, an added
    // Berta is shown between them.
    matrizArtistas->rearrangeObjects();
    secciones::nombrarAccion(matrizArtistas, tr("Add Artist"));
}

void KRMMuestrasVCtr::quitarArtista() {
    // matrizArtistas was bound without deletion, so only the link to the exhibition goes and the
    // contact stays.
    secciones::quitarElegidos(matrizArtistas, tr("Remove Artist"), this);
}

#include "VCtr/KRMConcursosVCtr.h"

#include "VCtr/Secciones.h"
#include "images/KRMCargador.h"
#include "shell/KRMDelegado.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMObraMO.h"
#include "store/KRMPremioMO.h"

#include "kit/bind/Bind.h"
#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/ui/Form.h"
#include "kit/ui/Popover.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

using kit::controllers::ArrayController;
using kit::data::SortDescriptor;

KRMConcursosVCtr::KRMConcursosVCtr(KRMDelegado& programa, QObject* parent)
    : KRMSeccionConForm(programa, parent)
    , obraSelectorPopover(std::make_unique<kit::ui::Popover>()) {
    delegadoSelector_ = KRMObraSelectorDelegadoProtocolo::llamando(
        [seccion = QPointer<KRMConcursosVCtr>(this)](KRMObraMO* obra) {
            if (seccion) seccion->obraHaSidoElegidaEnSelector(obra);
        });
}

void KRMConcursosVCtr::crearControladores() {
    matrizConcursos = nuevoControlador<KRMContrladorMatrizConFotos>("Premios");
    matrizContactos = nuevoControlador("Contactos");
    matrizContactos->setSortDescriptors({SortDescriptor{QStringLiteral("nombreCompleto"), true}});
}

// The form's outlets and bindings: every attribute a person enters for a prize.
void KRMConcursosVCtr::connectForm() {
    namespace bind = kit::bind;
    concursosTV = ui.concursosTV;
    cargador = ui.cargador;
    ui.splitPrincipal->setSizes({420, 680});

    secciones::lista(concursosTV, matrizConcursos,
                     {columna(tr("Date"), QStringLiteral("fecha"), conFecha()),
                      columna(tr("Contest"), QStringLiteral("nombre")),
                      columna(tr("Prize"), QStringLiteral("premio")),
                      columna(tr("Contact"), QStringLiteral("contacto_rel.nombreCompleto")),
                      columna(tr("Artwork"), QStringLiteral("obra_rel.nombre"))},
                     {1, 3, 4});

    cargador->setPrograma(programa());
    cargador->setMatrizDeFoto(matrizConcursos);
    cargador->awakeFromNib();

    bind::value(ui.nombreTF, matrizConcursos, QStringLiteral("selection.nombre"));
    bind::value(ui.premioTF, matrizConcursos, QStringLiteral("selection.premio"));
    bind::value(ui.lugarTF, matrizConcursos, QStringLiteral("selection.lugar"));
    bind::value(ui.fechaDE, matrizConcursos, QStringLiteral("selection.fecha"));
    bind::Options ninguno;
    ninguno.nullPlaceholder = tr("None");
    bind::content(ui.contactoCB, matrizContactos, QStringLiteral("nombreCompleto"), ninguno);
    bind::selectedObject(ui.contactoCB, matrizConcursos, QStringLiteral("selection.contacto_rel"));
    bind::value(ui.obraLb, matrizConcursos, QStringLiteral("selection.obra_rel.nombre"), ninguno);
    bind::enabled(ui.quitarObraBtn, matrizConcursos, QStringLiteral("selection.obra_rel"));
    bind::value(ui.descripcionTV, matrizConcursos, QStringLiteral("selection.descripcion"));
    bind::value(ui.notasTV, matrizConcursos, QStringLiteral("selection.notas"));

    connect(ui.elegirObraBtn, &QPushButton::clicked, this, [this] { abrirObraSelector(ui.elegirObraBtn); });
    connect(ui.quitarObraBtn, &QPushButton::clicked, this, [this] {
        if (kit::data::Object* premio = secciones::primero(matrizConcursos))
            premio->setToOne(QStringLiteral("obra_rel"), nullptr);
    });
}

void KRMConcursosVCtr::crearBarra() {
    QToolBar* b = nuevaBarra(QStringLiteral("ConcursosToolbar"), Qt::ToolButtonTextUnderIcon, 28);
    agregarConcursoTI = accion(b, "agregarConcursoTI", tr("Add"), QStringLiteral("Concursos"));
    quitarConcursoTI = accion(b, "quitarConcursoTI", tr("Remove"));
    secciones::ponerTitulo(b, tr("Contests"));
    barraTool = b;

    connect(agregarConcursoTI, &QAction::triggered, this, &KRMConcursosVCtr::agregarConcurso);
    // Removing is the photo controller's own: "Delete Contest", the photo files kept for undo.
    connect(quitarConcursoTI, &QAction::triggered, matrizConcursos,
            [this] { secciones::quitarSeleccion(matrizConcursos, this); });
    secciones::habilitarAltasYBajas(this, matrizConcursos, agregarConcursoTI, quitarConcursoTI);
}

void KRMConcursosVCtr::viewDidLoad() {
    KRMSeccionVCtr::viewDidLoad();
    // From here on the photo well reports the records it makes to objetoEnCargadorHaSidoAgregado.
    cargador->setDelegado(this);
    connect(matrizConcursos, &ArrayController::valueChanged, this, [this](const QString& clave) {
        if (clave == u"arrangedObjects") observeValueForKeyPath(cambioConcursosArranged);
    });
    // Newest date first; set after the connection above, so a change of order already redraws the
    // table.
    matrizConcursos->setSortDescriptors({SortDescriptor{QStringLiteral("fecha"), false}});
}

void KRMConcursosVCtr::observeValueForKeyPath(int contexto) {
    // An item view paints in its viewport, so that is the widget to update.
    if (contexto == cambioConcursosArranged && concursosTV) concursosTV->viewport()->update();
}

int KRMConcursosVCtr::numberOfRowsInTableView(QTableView*) const {
    // Needs loadView to have run, since the controller is made there.
    return int(matrizConcursos->arrangedObjects().size());
}

QVariant KRMConcursosVCtr::tableViewObjectValueForRow(QTableView*, int fila) const {
    const kit::data::ObjectList filas = matrizConcursos->arrangedObjects();
    // An index outside the list gives an empty QVariant: with 3 prizes, rows 0 to 2 answer and row
    // 3 does not.
    return fila >= 0 && fila < filas.size() ? QVariant::fromValue(filas.at(fila)) : QVariant();
}

void KRMConcursosVCtr::abrirObraSelector(QWidget* remitente) {
    KRMObraSelectorVCtr::mostrarEnPopover(programa(), *obraSelectorPopover, delegadoSelector_, remitente,
                                          Qt::TopEdge);
}

// The context records the new artwork, so undo takes it back.
void KRMConcursosVCtr::obraHaSidoElegidaEnSelector(KRMObraMO* obra) {
    // The artwork goes to the first selected prize when several are selected, and the popover
    // closes whether or not there was one.
    if (kit::data::Object* premio = secciones::primero(matrizConcursos))
        premio->setToOne(QStringLiteral("obra_rel"), obra);
    obraSelectorPopover->performClose();
}

void KRMConcursosVCtr::agregarConcurso() {
    kit::data::Context* contexto = matrizConcursos->managedObjectContext();
    if (!contexto) return;
    auto* premio = dynamic_cast<KRMPremioMO*>(contexto->insertNewObject(QStringLiteral("Premios")));
    if (!premio) return;
    if (kit::data::Object* yo = secciones::yoElegido(programa()))
        premio->setToOne(QStringLiteral("contacto_rel"), yo);
    matrizConcursos->addObject(premio);
    matrizConcursos->rearrangeObjects();
    secciones::nombrarAccion(matrizConcursos, QStringLiteral("Add ") + premio->entidad());
}

// A prize the photo well makes is the own contact's too, as one added from the toolbar.
void KRMConcursosVCtr::objetoEnCargadorHaSidoAgregado(KRMMO* registro) {
    auto* premio = dynamic_cast<KRMPremioMO*>(registro);
    if (!premio) return;
    if (kit::data::Object* yo = secciones::yoElegido(programa()))
        premio->setToOne(QStringLiteral("contacto_rel"), yo);
}

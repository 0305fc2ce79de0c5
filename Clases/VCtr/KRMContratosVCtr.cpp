/*
 * Runs the contracts section on two array controllers: one holds the contracts that fill the table
 * and whose selection feeds each form field, the other holds the contacts offered in the contact
 * combo box. The controllers have to exist before the form and the toolbar are wired, since both
 * bind to them, and viewDidLoad then sorts, observes and fetches. Adding and removing go through
 * the section's data context and name the undo step, and printing hands the contracts controller
 * to a report.
 */
#include "VCtr/KRMContratosVCtr.h"

#include "VCtr/Secciones.h"
#include "reports/KRMEditorialContrato.h"
#include "reports/KRMImpresionCatalogo.h"
#include "shell/KRMDelegado.h"

#include "kit/bind/Bind.h"
#include "kit/bind/Tables.h"
#include "kit/controllers/ArrayController.h"
#include "kit/controllers/Observation.h"
#include "kit/data/Context.h"
#include "kit/text/Formatters.h"
#include "kit/ui/ColumnFitter.h"
#include "kit/ui/Form.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

namespace {

using kit::controllers::ArrayController;
using kit::data::SortDescriptor;

} // namespace

KRMContratosVCtr::KRMContratosVCtr(KRMDelegado& programa, QObject* parent)
    : KRMSeccionConForm(programa, parent) {}

void KRMContratosVCtr::crearControladores() {
    matrizContratos = nuevoControlador("Contratos");
    // A new contract is selected, so that its form is the one shown.
    matrizContratos->setSelectsInsertedObjects(true);
    matrizContactosMae = nuevoControlador("Contactos");
}

void KRMContratosVCtr::connectForm() {
    contratosTV = ui.contratosTV;
    tituloTF = ui.tituloTF;
    cuerpoTV = ui.cuerpoTV;

    // Column numbers used elsewhere count from 0 in this order: 0 signed, 1 title, 2 contact, 3
    // expires. Moving a column means changing the fitter's {1, 2}, which stands for title and
    // contact, and the sort indicator set in viewDidLoad.
    kit::bind::table(contratosTV, matrizContratos,
                     {columna(tr("Signed"), QStringLiteral("fecha_firma"), conFecha()),
                      columna(tr("Title"), QStringLiteral("titulo")),
                      columna(tr("Contact"), QStringLiteral("contacto_rel.nombreCompleto")),
                      columna(tr("Expires"), QStringLiteral("fecha_vencimiento"), conFecha())});
    new kit::ui::ColumnFitter(contratosTV, {1, 2});
    contratosTV->verticalHeader()->hide();
    ui.splitContratos->setSizes({520, 580});

    namespace bind = kit::bind;
    bind::value(ui.tituloTF, matrizContratos, enSeleccion("titulo"));
    bind::value(ui.tipoTF, matrizContratos, enSeleccion("tipo"));
    bind::value(ui.numeroContratoSB, matrizContratos, enSeleccion("numeroContrato"));
    bind::value(ui.exclusividadCB, matrizContratos, enSeleccion("exclusividad"));
    bind::value(ui.fechaFirmaDE, matrizContratos, enSeleccion("fecha_firma"));
    bind::value(ui.fechaVencimientoDE, matrizContratos, enSeleccion("fecha_vencimiento"));
    bind::Options ninguno;
    ninguno.nullPlaceholder = tr("None");
    // The combo box works with two controllers: its list comes from the contacts, while the chosen
    // object is read from and written to contacto_rel of the selected contract. The null entry,
    // shown as "None", stands for a contract without a contact.
    bind::content(ui.contactoCB, matrizContactosMae, QStringLiteral("nombreCompleto"), ninguno);
    bind::selectedObject(ui.contactoCB, matrizContratos, enSeleccion("contacto_rel"));
    bind::value(ui.cuerpoTV, matrizContratos, enSeleccion("cuerpo"));
    bind::value(ui.notasTV, matrizContratos, enSeleccion("notas"));
}

void KRMContratosVCtr::crearBarra() {
    QToolBar* barra = nuevaBarra(QStringLiteral("ContratosToolbar"), Qt::ToolButtonTextOnly);
    agregarContratoTI = accion(barra, "agregarContratoTI", tr("Add"));
    removerContratoTI = accion(barra, "removerContratoTI", tr("Remove"));
    barra->addSeparator();
    imprimirTI = accion(barra, "imprimirTI", tr("Print"));
    barraTool = barra;

    connect(agregarContratoTI, &QAction::triggered, this, &KRMContratosVCtr::agregarContrato);
    connect(removerContratoTI, &QAction::triggered, this, &KRMContratosVCtr::removerContrato);
    connect(imprimirTI, &QAction::triggered, this, &KRMContratosVCtr::imprimir);
    const auto habilitar = [this] { removerContratoTI->setEnabled(matrizContratos->canRemove()); };
    // The signal reports every key of the controller by name, so other keys are filtered out here.
    connect(matrizContratos, &ArrayController::valueChanged, this, [habilitar](const QString& clave) {
        if (clave == u"canRemove") habilitar();
    });
    // The signal tells only of later changes, so the first state of the button is set by hand.
    habilitar();
}

void KRMContratosVCtr::viewDidLoad() {
    KRMSeccionVCtr::viewDidLoad();
    matrizContactosMae->setSortDescriptors({SortDescriptor{QStringLiteral("nombreCompleto"), true}});
    // This key and direction have to agree with the sort indicator below, which marks column 0,
    // the signing date, as descending.
    matrizContratos->setSortDescriptors({SortDescriptor{QStringLiteral("fecha_firma"), false}});
    // The header shows the order the contracts are in.
    contratosTV->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    // The table follows the arranged contracts; the section holds the observation, weakly held back.
    QPointer<KRMContratosVCtr> yo(this);
    observadores.append(
        kit::controllers::observe(matrizContratos, QStringLiteral("arrangedObjects"), this, [yo] {
            if (yo && yo->contratosTV) yo->contratosTV->viewport()->update();
        }));
    // Fetching comes after the sort order and the observation are in place, so the rows arrive
    // sorted and the table is repainted for them.
    matrizContratos->fetch();
    matrizContratos->rearrangeObjects();
    matrizContactosMae->fetch();
}

void KRMContratosVCtr::agregarContrato() {
    kit::data::Context* contexto = contextoDeSeccion();
    if (!contexto) return;
    kit::data::Object* contrato = contexto->insertNewObject(QStringLiteral("Contratos"));
    if (!contrato) return;
    // The controller selects what is inserted, as set in crearControladores, so the form moves to
    // the new contract here.
    matrizContratos->addObject(contrato);
    if (kit::undo::UndoManager* deshacer = contexto->undoManager())
        deshacer->setActionName(QStringLiteral("Add Contract"));
}

void KRMContratosVCtr::removerContrato() {
    // A false result means that nothing was removed, and the undo step must then not be renamed.
    if (!secciones::quitarSeleccion(matrizContratos, this)) return;
    kit::data::Context* contexto = contextoDeSeccion();
    if (kit::undo::UndoManager* deshacer = contexto ? contexto->undoManager() : nullptr)
        deshacer->setActionName(QStringLiteral("Remove Contract"));
}

// The table argument is ignored because the section has a single table.
int KRMContratosVCtr::numberOfRowsInTableView(QTableView*) const {
    return filasDe(matrizContratos);
}

QVariant KRMContratosVCtr::tableViewObjectValueForRow(QTableView*, int fila) const {
    return registroEnFila(matrizContratos, fila);
}

void KRMContratosVCtr::imprimir() {
    // The controller is null until crearControladores has run, and there is nothing to print
    // before that. The parent window is likewise asked for only once the view is loaded.
    if (!matrizContratos) return;
    KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialContrato>(matrizContratos),
                                   isViewLoaded() ? view()->window() : nullptr);
}

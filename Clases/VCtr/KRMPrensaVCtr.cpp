/*
 * Runs the press section: a sorted table of press records, a form for the selected one and a photo
 * loader, all working on one controller. Table, form and loader never call each other; they share
 * matrizPrensa and follow its selection and arrangement through bindings and valueChanged. The
 * controllers have to exist before the form is connected, the toolbar is wired or the first fetch
 * runs, as those steps use the pointers directly. A finished edit of a name, medium or date
 * returns through confirmarTexto, which has the controller sort again.
 */
#include "VCtr/KRMPrensaVCtr.h"

#include "VCtr/Secciones.h"
#include "images/KRMCargador.h"
#include "reports/KRMEditorialPrensa.h"
#include "reports/KRMImpresionCatalogo.h"
#include "shell/KRMDelegado.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/bind/Bind.h"
#include "kit/bind/Tables.h"
#include "kit/text/Formatters.h"
#include "kit/ui/ColumnFitter.h"
#include "kit/ui/Form.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>

namespace {

using kit::data::SortDescriptor;

} // namespace

// Both orders are const members, so they can only be set here. Two records with the same fecha are
// ordered by medio, then by nombre, and only if those are equal too does the higher versionImagen
// come first.
KRMPrensaVCtr::KRMPrensaVCtr(KRMDelegado& programa, QObject* parent)
    : KRMSeccionConForm(programa, parent)
    , ordenMatrizPrensa({SortDescriptor{QStringLiteral("fecha"), false},
                         SortDescriptor{QStringLiteral("medio"), true},
                         SortDescriptor{QStringLiteral("nombre"), true},
                         SortDescriptor{QStringLiteral("versionImagen"), false}})
    , ordenMatrizContactos({SortDescriptor{QStringLiteral("nombreCompleto"), true}}) {}

// The controllers of the form, with the orders it binds them to.
void KRMPrensaVCtr::crearControladores() {
    matrizPrensa = nuevoControlador<KRMContrladorMatrizConFotos>("Prensa");
    matrizPrensa->setSortDescriptors(ordenMatrizPrensa);
    // An added record becomes the selected one, so the form, bound to the selection, turns to it
    // without a further step.
    matrizPrensa->setSelectsInsertedObjects(true);
    matrizContactos = nuevoControlador<KRMContrladorMatrizConFotos>("Contactos");
    matrizContactos->setSortDescriptors(ordenMatrizContactos);
}

void KRMPrensaVCtr::connectForm() {
    cargador = ui.cargador;
    prensaTV = ui.prensaTV;

    kit::bind::Options fecha;
    fecha.formatter = std::make_shared<kit::text::DateFormatter>(kit::text::DateFormatter::Style::Medium);
    kit::bind::table(prensaTV, matrizPrensa,
                     {columna(tr("Date"), QStringLiteral("fecha"), fecha),
                      columna(tr("Medium"), QStringLiteral("medio")),
                      columna(tr("Title"), QStringLiteral("nombre")),
                      columna(tr("Contact"), QStringLiteral("contacto_rel.nombreCompleto"))});
    // Columns count from 0: 2 is the title and 3 the contact, the texts of free length.
    new kit::ui::ColumnFitter(prensaTV, {2, 3});
    prensaTV->verticalHeader()->hide();
    ui.splitPrensa->setSizes({440, 660});

    cargador->setPrograma(programa());
    cargador->setMatrizDeFoto(matrizPrensa);
    // Called last, once the loader has both the program and the controller it works with.
    cargador->awakeFromNib();

    namespace bind = kit::bind;
    bind::value(ui.nombreTF, matrizPrensa, enSeleccion("nombre"));
    bind::value(ui.medioTF, matrizPrensa, enSeleccion("medio"));
    bind::value(ui.autorTF, matrizPrensa, enSeleccion("autor"));
    bind::value(ui.fechaDE, matrizPrensa, enSeleccion("fecha"));
    bind::Options ninguno;
    ninguno.nullPlaceholder = tr("None");
    bind::content(ui.contactoCB, matrizContactos, QStringLiteral("nombreCompleto"), ninguno);
    // Two controllers meet in this box: its choices come from matrizContactos, while the chosen
    // record is written to contacto_rel of the selected press record.
    bind::selectedObject(ui.contactoCB, matrizPrensa, enSeleccion("contacto_rel"));
    bind::value(ui.cuerpoTV, matrizPrensa, enSeleccion("cuerpo"));
    bind::value(ui.notasTV, matrizPrensa, enSeleccion("notas"));

    // The fields whose values order the table send confirmarTexto once written.
    for (QLineEdit* campo : {ui.nombreTF, ui.medioTF})
        connect(campo, &QLineEdit::editingFinished, this, &KRMPrensaVCtr::confirmarTexto);
    // Connected apart from the loop because a QDateEdit is no QLineEdit and has its own
    // editingFinished.
    connect(ui.fechaDE, &QDateEdit::editingFinished, this, &KRMPrensaVCtr::confirmarTexto);
}

void KRMPrensaVCtr::crearBarra() {
    QToolBar* barra = nuevaBarra(QStringLiteral("PrensaToolbar"), Qt::ToolButtonTextOnly);
    agregarPrensaTI = accion(barra, "agregarPrensaTI", tr("Add"));
    quitarPrensaTI = accion(barra, "quitarPrensaTI", tr("Remove"));
    barra->addSeparator();
    imprimirTI = accion(barra, "imprimirTI", tr("Print"));
    barraTool = barra;

    // Adding and removing are the press controller's own: "Add Review" and "Delete Review".
    connect(agregarPrensaTI, &QAction::triggered, matrizPrensa, [this] { matrizPrensa->add(); });
    // With the controller as context object the connection ends when the controller is destroyed.
    connect(quitarPrensaTI, &QAction::triggered, matrizPrensa,
            [this] { secciones::quitarSeleccion(matrizPrensa, this); });
    connect(imprimirTI, &QAction::triggered, this, &KRMPrensaVCtr::imprimir);
    const auto habilitar = [this] {
        agregarPrensaTI->setEnabled(matrizPrensa->canAdd());
        quitarPrensaTI->setEnabled(matrizPrensa->canRemove());
    };
    connect(matrizPrensa, &kit::controllers::ArrayController::valueChanged, this,
            [habilitar](const QString& clave) {
                if (clave == u"canAdd" || clave == u"canRemove") habilitar();
            });
    // The signal tells only of changes, so the first state of both buttons has to be set by hand.
    habilitar();
}

void KRMPrensaVCtr::viewDidLoad() {
    KRMSeccionVCtr::viewDidLoad();
    // Connected before the fetch, so that the first arrangement is already observed.
    observar(QStringLiteral("arrangedObjects"), cambioPrensaArranged);
    observar(QStringLiteral("selection"), cambioPrensaSeleccion);
    matrizPrensa->fetch();
    matrizPrensa->rearrangeObjects();
    // The header shows the first key of the order, without sorting again.
    {
        // Blocked, the header can't announce the new indicator as a request to sort; the inner
        // braces lift the block right after. Column 0 is fecha, descending as in
        // ordenMatrizPrensa.
        const QSignalBlocker sinOrden(prensaTV->horizontalHeader());
        prensaTV->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    }
    matrizContactos->fetch();
    cargador->recargarFoto();
}

// Compares the whole key, so a change of "selectionIndexes" does not count as one of "selection".
void KRMPrensaVCtr::observar(const QString& ruta, int contexto) {
    connect(matrizPrensa, &kit::controllers::ArrayController::valueChanged, this,
            [this, ruta, contexto](const QString& clave) {
                if (clave == ruta) observeValueForKeyPath(contexto);
            });
}

void KRMPrensaVCtr::observeValueForKeyPath(int contexto) {
    if (contexto == cambioPrensaArranged) {
        // Counted even when the table is already gone: the number tells of changes, not of
        // repaints.
        ++recargasTabla_;
        if (prensaTV) prensaTV->viewport()->update();
    }
    // The photo well follows the selection by itself.
}

void KRMPrensaVCtr::confirmarTexto() {
    // Runs when editing is finished, not at each keystroke, so a row doesn't move while its text
    // is being typed.
    if (matrizPrensa) matrizPrensa->rearrangeObjects();
}

int KRMPrensaVCtr::numberOfRowsInTableView(QTableView*) const {
    return filasDe(matrizPrensa);
}

QVariant KRMPrensaVCtr::tableViewObjectValueForRow(QTableView*, int fila) const {
    return registroEnFila(matrizPrensa, fila);
}

void KRMPrensaVCtr::imprimir() {
    if (!matrizPrensa) return;
    // The window is asked for only if the view is loaded; otherwise the print gets a null parent.
    KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialPrensa>(matrizPrensa),
                                   isViewLoaded() ? view()->window() : nullptr);
}

/*
 * Builds a console section's view in a fixed order and gives the concrete sections shared helpers
 * for columns, table rows, toolbars and menus. Subclasses fill in the steps that loadView calls,
 * and reach the store through the program handed to the constructor. Most helpers accept a null
 * controller, page or menu and answer with an empty result.
 */
#include "shell/KRMSeccionVCtr.h"

#include "shell/KRMBundle.h"
#include "shell/KRMDelegado.h"

#include "kit/text/Formatters.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QWidget>

KRMSeccionVCtr::KRMSeccionVCtr(KRMDelegado& programa, QObject* parent)
    : kit::ui::ViewController(parent)
    , programa_(programa) {}

// The order matters: connectForm can use both the form's widgets and the controllers, and
// crearBarra can rely on all three earlier steps.
QWidget* KRMSeccionVCtr::loadView() {
    QWidget* vista = cargarFormulario();
    crearControladores();
    connectForm();
    crearBarra();
    return vista;
}

kit::data::Context* KRMSeccionVCtr::contextoDeSeccion() const {
    return programa_.managedObjectContext();
}

kit::bind::Column KRMSeccionVCtr::columna(const QString& titulo, const QString& ruta,
                                          kit::bind::Options opciones, bool editable,
                                          Qt::Alignment alineacion) {
    kit::bind::Column c;
    c.title = titulo;
    c.keyPath = ruta;
    c.options = std::move(opciones);
    c.editable = editable;
    c.alignment = alineacion;
    return c;
}

int KRMSeccionVCtr::filasDe(const kit::controllers::ArrayController* matriz) {
    return matriz ? int(matriz->arrangedObjects().size()) : 0;
}

QVariant KRMSeccionVCtr::registroEnFila(const kit::controllers::ArrayController* matriz, int fila) {
    if (!matriz) return {};
    const kit::data::ObjectList registros = matriz->arrangedObjects();
    // With three records, rows 0 to 2 give a record; -1 and 3 give an invalid QVariant, as a null
    // controller does.
    if (fila < 0 || fila >= registros.size()) return {};
    return QVariant::fromValue(registros.at(fila));
}

QString KRMSeccionVCtr::enSeleccion(const char* clave) {
    return QStringLiteral("selection.") + QLatin1String(clave);
}

void KRMSeccionVCtr::abrirMenuDebajo(QMenu* menu, QWidget* control) {
    if (!menu) return;
    // popup returns at once, so the menu must outlive this call. Without a control it opens at the
    // mouse pointer.
    menu->popup(control ? control->mapToGlobal(QPoint(0, control->height())) : QCursor::pos());
}

kit::bind::Options KRMSeccionVCtr::conFecha() {
    kit::bind::Options opciones;
    opciones.formatter = std::make_shared<kit::text::DateFormatter>(kit::text::DateFormatter::Style::Medium);
    return opciones;
}

QString KRMSeccionVCtr::identificadorDe(const QWidget* pagina) {
    const QVariant identificador = pagina ? pagina->property("identifier") : QVariant();
    return identificador.typeId() == QMetaType::QString ? identificador.toString() : QString();
}

bool KRMSeccionVCtr::esVerdadero(const QVariant& valor) {
    return valor.isValid() && !valor.isNull() && valor.toBool();
}

// Without a style, or with a side of 0, the toolbar keeps Qt's own setting.
QToolBar* KRMSeccionVCtr::nuevaBarra(const QString& nombreObjeto, std::optional<Qt::ToolButtonStyle> estilo,
                                     int lado) {
    auto* barra = new QToolBar;
    barra->setObjectName(nombreObjeto);
    barra->setMovable(false);
    if (lado > 0) barra->setIconSize(QSize(lado, lado));
    if (estilo) barra->setToolButtonStyle(*estilo);
    setToolbar(barra);
    return barra;
}

QAction* KRMSeccionVCtr::accion(QToolBar* barra, const char* nombreObjeto, const QString& texto,
                                const QString& imagen) {
    // An empty image name gives an empty icon, leaving the text to stand for the action. The
    // toolbar owns the action.
    QAction* a = barra->addAction(imagen.isEmpty() ? QIcon() : icono(imagen), texto);
    a->setObjectName(QString::fromLatin1(nombreObjeto));
    return a;
}

QIcon KRMSeccionVCtr::icono(const QString& imagen) {
    return QIcon(QPixmap::fromImage(KRMBundle::imagenNombrada(imagen)));
}

#include "shell/KRMSeccionVCtr.h"

#include "shell/KRMDelegado.h"

#include "kit/text/Formatters.h"

#include <QMenu>
#include <QWidget>

QWidget* KRMSeccionVCtr::loadView() {
    QWidget* vista = cargarFormulario();
    crearControladores();
    connectForm();
    crearBarra();
    return vista;
}

kit::data::Context* KRMSeccionVCtr::contextoDeSeccion() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    return delegado ? delegado->managedObjectContext() : nullptr;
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
    if (fila < 0 || fila >= registros.size()) return {};
    return QVariant::fromValue(registros.at(fila));
}

QString KRMSeccionVCtr::enSeleccion(const char* clave) {
    return QStringLiteral("selection.") + QLatin1String(clave);
}

void KRMSeccionVCtr::abrirMenuDebajo(QMenu* menu, QWidget* control) {
    if (!menu) return;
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

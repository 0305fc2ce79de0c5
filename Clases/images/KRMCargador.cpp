/*
 * Draws one picture scaled into the widget and turns drops, a file chooser and double clicks into
 * changes on the first record its array controller has selected. Changes seen through observation,
 * settled resizes and a new screen scale all lead to recargarFoto, which picks the picture, its
 * opacity and muestraFoto_; paintEvent only draws what that left behind. Drops and chosen files
 * share one path: prepareForDragOperation, then performDragOperation, which may first call
 * agregarRegistro. The controller has to be set before awakeFromNib, which attaches the
 * observations.
 */
#include "images/KRMCargador.h"

#include "images/KRMCargadorDelegadoProtocolo.h"
#include "shell/KRMDelegado.h"
#include "shell/KRMTema.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMO.h"
#include "store/QORImagenes.h"

#include "kit/bind/GridView.h"
#include "kit/controllers/Observation.h"
#include "kit/image/Decoding.h"
#include "kit/image/MimeImage.h"
#include "kit/ui/Panels.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

// Null covers three cases alike: no controller, an empty selection, and a first object that is not
// a KRMMO. Callers test only for null.
KRMMO* primerRegistro(KRMContrladorMatrizConFotos* matriz) {
    if (!matriz) return nullptr;
    const kit::data::ObjectList seleccion = matriz->selectedObjects();
    return seleccion.isEmpty() ? nullptr : dynamic_cast<KRMMO*>(seleccion.first());
}

// Without a program or a theme, f runs on a default KRMTema that dies when the return ends, so f
// must return a value, never a reference into the theme.
template <class F> auto conTema(const KRMDelegado* programa, F&& f) {
    if (programa && programa->tema()) return f(*programa->tema());
    return f(KRMTema());
}

} // namespace

KRMCargador::KRMCargador(QWidget* parent)
    : QWidget(parent) {
    setAcceptDrops(true);
    setMinimumSize(64, 64);
    // Single shot, and restarted by resizeEvent: during a drag of the window's edge the photo is
    // decoded again only after 150 ms without a new size.
    finDeResize_.setSingleShot(true);
    finDeResize_.setInterval(150);
    connect(&finDeResize_, &QTimer::timeout, this, &KRMCargador::recargarFoto);
    elegirFotoAccion_ = new QAction(tr("Choose Photo…"), this);
    elegirFotoAccion_->setObjectName(QStringLiteral("elegirFotoAccion"));
    // Disabled until awakeFromNib learns from the controller whether it can add.
    elegirFotoAccion_->setEnabled(false);
    connect(elegirFotoAccion_, &QAction::triggered, this, &KRMCargador::elegirFoto);
    addAction(elegirFotoAccion_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void KRMCargador::setPrograma(KRMDelegado& programa) {
    programa_ = &programa;
    // Every well of the program opens the one photo editor the program keeps.
    connect(this, &KRMCargador::edicionPedida, &programa, &KRMDelegado::abrirEditor);
}

KRMCargador::~KRMCargador() = default;

KRMContrladorMatrizConFotos* KRMCargador::matrizDeFoto() const {
    return matrizDeFoto_;
}

// Call it before awakeFromNib: the observations are attached to the controller held at that
// moment, and setting another one later does not move them.
void KRMCargador::setMatrizDeFoto(KRMContrladorMatrizConFotos* matriz) {
    matrizDeFoto_ = matriz;
}

void KRMCargador::awakeFromNib() {
    // observando_ makes a second call harmless, as it would otherwise observe twice. A call made
    // before the controller is set leaves the flag down, so a later one still works.
    if (!matrizDeFoto_ || observando_) return;
    observando_ = true;
    kit::controllers::observe(matrizDeFoto_, QStringLiteral("selection.versionImagen"), this,
                              [this] { recargarFoto(); });
    // A photo is taken only where a drop would be.
    const auto puedeAgregar = [this] {
        elegirFotoAccion_->setEnabled(matrizDeFoto_ && matrizDeFoto_->canAdd());
        update();
    };
    kit::controllers::observe(matrizDeFoto_, QStringLiteral("canAdd"), this, puedeAgregar);
    // Both calls set the starting state, without waiting for the controller's first change.
    puedeAgregar();
    recargarFoto();
}

void KRMCargador::setImagenCG(const QImage& imagen) {
    imagenCG_ = imagen;
    update();
}

// The longer side, rounded up so the photo is never decoded short of the pixels it covers: 301 x
// 200 at scale 1.25 gives 376.25, so 377.
int KRMCargador::ladoEnPixeles() const {
    return int(std::ceil(std::max(width(), height()) * devicePixelRatioF()));
}

// Remembers the scale it loads at, for paintEvent to compare, and lowers muestraFoto_ first: only
// a photo that really decodes in cargarFotoDesdeURL raises it again.
void KRMCargador::recargarFoto() {
    escalaCargada_ = devicePixelRatioF();
    muestraFoto_ = false;
    KRMMO* registro = primerRegistro(matrizDeFoto_);
    if (!registro) {
        setImagenCG(ajustada(conTema(programa_, [](const KRMTema& tema) { return tema.noItem(); })));
        opacidad_ = 0.5;
        update();
        return;
    }
    // A record whose path is empty or whose file is gone gets the drop placeholder at full
    // opacity; the dimmed picture is kept for an empty selection.
    const QString ruta = registro->fotoNormalRuta();
    if (ruta.isEmpty() || !QFileInfo::exists(ruta))
        ponerFotoVacia();
    else
        cargarFotoDesdeURL(QUrl::fromLocalFile(ruta));
    opacidad_ = 1.0;
    update();
}

void KRMCargador::cargarFotoDesdeURL(const QUrl& url) {
    QImage imagen = QORImagenes::miniaturaCGDesdeURL(url, ladoEnPixeles());
    if (imagen.isNull()) return ponerFotoVacia();
    // The pixels were requested in device units; tagging the ratio lets paintEvent get the size
    // back in widget units.
    imagen.setDevicePixelRatio(devicePixelRatioF());
    setImagenCG(imagen);
    muestraFoto_ = true;
}

void KRMCargador::ponerFotoVacia() {
    muestraFoto_ = false;
    setImagenCG(ajustada(conTema(programa_, [](const KRMTema& tema) { return tema.noFotoDrag(); })));
}

// The placeholder rendered at the size it takes in the bounds, in device pixels.
QImage KRMCargador::ajustada(const QImage& placeholder) const {
    // Returning early also avoids dividing by a zero width before the well has been laid out.
    if (placeholder.isNull() || width() <= 0 || height() <= 0) return placeholder;
    const double w = placeholder.width(), h = placeholder.height();
    const double W = width(), H = height();
    // Fits the whole placeholder inside the bounds. A 100 x 100 picture in a 200 x 100 well has H
    // / W = 0.5, not above h / w = 1, so the height rules: 100 x 100, centred at x = 50. At scale
    // 2 it is rendered as 200 x 200 pixels.
    const QSizeF ajuste = H / W > h / w ? QSizeF(W, h * W / w) : QSizeF(w * H / h, H);
    const QRectF centrado(QPointF((W - ajuste.width()) * 0.5, (H - ajuste.height()) * 0.5), ajuste);
    const QRect integral = centrado.toAlignedRect();
    const double escala = devicePixelRatioF();
    QImage imagen = placeholder.scaled((QSizeF(integral.size()) * escala).toSize(), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    imagen.setDevicePixelRatio(escala);
    return imagen;
}

void KRMCargador::mostrarHighlight() {
    highlight_ = true;
    update();
}

void KRMCargador::quitarHighlight() {
    highlight_ = false;
    update();
}

// The reload is queued rather than run here, since it replaces the picture being painted and asks
// for another paint. It stores the new scale, which ends the requests; a stored scale of 0 means
// nothing has been loaded yet.
void KRMCargador::paintEvent(QPaintEvent*) {
    // A move to a screen of another scale reloads at the new pixel size.
    if (escalaCargada_ != 0 && escalaCargada_ != devicePixelRatioF())
        QTimer::singleShot(0, this, &KRMCargador::recargarFoto);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!imagenCG_.isNull()) {
        // Fits the picture to the current size, so an old one is stretched until the resize timer
        // reloads it. A 400 x 300 image at ratio 2 counts as 200 x 150; in a 100 x 100 well it is
        // drawn 100 x 75, 12.5 from the top.
        const QSizeF tamano = imagenCG_.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatio);
        const QRectF destino(QPointF((width() - tamano.width()) / 2, (height() - tamano.height()) / 2),
                             tamano);
        pintor.setOpacity(opacidad_);
        pintor.drawImage(destino, imagenCG_);
        pintor.setOpacity(1.0);
    }
    if (highlight_) {
        pintor.fillRect(rect(), QColor(0, 0, 0, 64));
        pintor.setPen(QPen(Qt::gray, 1.0));
        // The half-unit inset keeps the one-unit pen inside the bounds instead of half clipped by
        // them.
        pintor.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void KRMCargador::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    finDeResize_.start();
}

// Raises the highlight only when it answers CopyAction, so a refused drag leaves no mark.
// prepareForDragOperation or dragLeaveEvent takes it down again.
Qt::DropAction KRMCargador::draggingEntered(const QMimeData* data, QObject* source) {
    // A drag that began in one of the program's grids is a cell, not a new photo.
    if (qobject_cast<kit::bind::GridView*>(source)) return Qt::IgnoreAction;
    if (data && matrizDeFoto_ && kit::image::canMakeImage(*data) && matrizDeFoto_->canAdd()) {
        mostrarHighlight();
        return Qt::CopyAction;
    }
    return Qt::IgnoreAction;
}

bool KRMCargador::prepareForDragOperation(const QMimeData* data) {
    quitarHighlight();
    return data && kit::image::canMakeImage(*data);
}

// Checks everything that can refuse the drop before touching the data, so no record is added for a
// picture that cannot be used.
bool KRMCargador::performDragOperation(const QMimeData* data, bool sobreElCargador) {
    if (!matrizDeFoto_ || !data || !matrizDeFoto_->canAdd()) return false;
    // A file that passes the type test but does not decode would leave a record without a photo.
    if (!kit::image::decodesImage(*data)) return false;
    if (!primerRegistro(matrizDeFoto_) || !sobreElCargador) agregarRegistro();
    // Read again because agregarRegistro may have changed the selection: the photo goes to
    // whichever record is first now.
    KRMMO* registro = primerRegistro(matrizDeFoto_);
    if (!registro) return false;
    kit::Error error;
    const bool importada = registro->importarImagenOriginalWithPasteboard(data, &error);
    // The photo files are already on disk: the record's adjustments must reach the store with them.
    if (importada && programa_) programa_->saveAction();
    // A photo that could not be written (a full disk) is said, never dropped in silence.
    if (!importada && error.isSet()) kit::ui::presentError(error, window());
    return importada;
}

// Pending edits are committed before the insertion. The delegate hears of the record once it is in
// the controller and before saveAction, so what it changes on the record is there when the save
// runs.
void KRMCargador::agregarRegistro() {
    if (!matrizDeFoto_) return;
    matrizDeFoto_->commitEditing();
    const QString entidad = matrizDeFoto_->entityName();
    kit::data::Context* contexto = matrizDeFoto_->managedObjectContext();
    if (!entidad.isEmpty() && contexto) {
        if (auto* registro = dynamic_cast<KRMMO*>(contexto->insertNewObject(entidad))) {
            matrizDeFoto_->addObject(registro);
            if (kit::undo::UndoManager* deshacer = contexto->undoManager())
                deshacer->setActionName(QStringLiteral("Add ") + registro->entidad());
            if (delegado_) delegado_->objetoEnCargadorHaSidoAgregado(registro);
        }
    }
    if (programa_) programa_->saveAction();
}

void KRMCargador::dragEnterEvent(QDragEnterEvent* event) {
    const Qt::DropAction accion = draggingEntered(event->mimeData(), event->source());
    if (accion == Qt::IgnoreAction) return event->ignore();
    event->setDropAction(accion);
    event->accept();
}

void KRMCargador::dragLeaveEvent(QDragLeaveEvent*) {
    quitarHighlight();
}

void KRMCargador::dropEvent(QDropEvent* event) {
    // Preparing comes first because it also removes the highlight, even when the drop is then
    // refused.
    if (!prepareForDragOperation(event->mimeData()) || !performDragOperation(event->mimeData(), true))
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Left empty on purpose: the press stays accepted, whereas QWidget's own handler would ignore it
// and pass it to the parent.
void KRMCargador::mousePressEvent(QMouseEvent*) {}

// An empty well has no photo to edit: a double click chooses one.
void KRMCargador::mouseDoubleClickEvent(QMouseEvent*) {
    if (primerRegistro(matrizDeFoto_) && muestraFoto_)
        abrirEditor(this);
    else
        elegirFoto();
}

// The delegate's editor answers the request (connected when the well is made).
void KRMCargador::abrirEditor(QObject* sender) {
    // Tests only that some picture is loaded, and a placeholder counts; the test for a real photo
    // is in mouseDoubleClickEvent.
    if (imagenCG_.isNull() || !matrizDeFoto_) return;
    emit edicionPedida(matrizDeFoto_, sender);
}

void KRMCargador::elegirFoto() {
    if (!matrizDeFoto_ || !matrizDeFoto_->canAdd()) return;
    kit::ui::OpenPanelOptions opciones;
    opciones.title = tr("Choose Photo");
    opciones.nameFilters = {tr("Pictures (%1)").arg(kit::image::decodableNamePatterns().join(u' '))};
    const QStringList elegidas = kit::ui::openPanel(opciones, window());
    if (elegidas.isEmpty()) return;

    // A damaged or unreadable file says why, where a drop would only be refused.
    kit::Error error;
    // A trial decode bounded to 64, whose result is thrown away; it is there to obtain the error
    // text.
    if (kit::image::decodeBounded(elegidas.first(), 64, &error).isNull())
        return kit::ui::presentError(error, window());
    QMimeData datos;
    datos.setUrls({QUrl::fromLocalFile(elegidas.first())});
    // The stack-held data is enough because both steps finish before returning. Passing true lets
    // a selected record take the photo instead of adding one.
    if (prepareForDragOperation(&datos)) performDragOperation(&datos, true);
}

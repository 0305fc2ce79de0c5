/*
 * Adjusts the photo of a controller's first selected record with four sliders and quarter turns,
 * then stores the adjustments in the record or exports the result to a file. pedirEdicion starts a
 * session: it observes the selection and runs procesarRegistro, which restores the stored
 * adjustments and calls cargarImagen. From then on each change goes through actualizar, which
 * filters imagenOriginalCI anew into imagenFinalCI, the picture shown, measured and exported.
 * Every session starts from limpiar, and closing the window ends it by dropping the observation,
 * the controller and the images.
 */
#include "images/KRMEditorWCtr.h"

#include "shell/KRMDelegado.h"
#include "store/KRMMO.h"
#include "store/QORImagenes.h"

#include "kit/controllers/Observation.h"
#include "kit/core/Diagnostic.h"
#include "kit/data/Numbers.h"
#include "kit/image/Resampling.h"
#include "kit/image/Writing.h"
#include "kit/ui/FloatSlider.h"
#include "kit/ui/ImageSaveOptions.h"
#include "kit/ui/LayerView.h"
#include "kit/ui/Panels.h"
#include "kit/ui/TextNumbers.h"
#include "kit/ui/UndoMenuActions.h"

#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

#include <climits>
#include <cmath>
#include <optional>

namespace {

// The neutral values of the four sliders.
constexpr double kBrilloNeutro = 0;
constexpr double kContrasteNeutro = 1;
constexpr double kSaturacionNeutra = 1;
constexpr double kExposicionNeutra = 0;

// An export is rendered whole in memory: beyond this many pixels it is refused with a message.
constexpr qint64 kMaximoPixelesExportados = 100'000'000;

// Returns the plain data object, since most readers here only fetch values by key; grabar casts it
// to KRMMO itself.
kit::data::Object* primerSeleccionado(KRMContrladorMatrizConFotos* matriz) {
    if (!matriz) return nullptr;
    const kit::data::ObjectList seleccion = matriz->selectedObjects();
    return seleccion.isEmpty() ? nullptr : seleccion.first();
}

// A stored value as a single-precision float: a number, or a text that starts with one.
std::optional<float> valorFloat(const QVariant& valor) {
    if (kit::isNumber(valor)) return float(kit::doubleValue(valor));
    if (valor.typeId() == QMetaType::QString) {
        if (const std::optional<double> leido = kit::ui::leadingNumber(valor.toString()))
            return float(*leido);
    }
    return std::nullopt;
}

// A size derived from a typed value, or nothing when it is not a finite whole number an int holds.
std::optional<int> enteroHaciaAbajo(double valor) {
    const double piso = std::floor(valor);
    // Converting a double outside int's range is undefined in C++, so infinities, NaN and
    // oversized values are stopped before the cast. 533.33 gives 533.
    if (!std::isfinite(piso) || piso < double(INT_MIN) || piso > double(INT_MAX)) return std::nullopt;
    return int(piso);
}

// Seven significant digits, about what a float holds: a third of 100 shows as 33.33333, while 50
// stays 50, with no trailing zeros.
QString textoDeFloat(float valor) {
    return QString::number(double(valor), 'g', 7);
}

} // namespace

KRMEditorWCtr::KRMEditorWCtr(KRMDelegado& programa)
    : programa_(programa) {}

// The window is asked for only when it is loaded, as there is no filter to remove otherwise.
KRMEditorWCtr::~KRMEditorWCtr() {
    dejarDeObservar();
    if (isWindowLoaded()) window()->removeEventFilter(this);
}

// What the window file connects: the outlets, the actions of the controls, the size fields' edits,
// the menus, and the window's delegate.
void KRMEditorWCtr::connectForm() {
    vistaEditor = ui.vistaEditor;
    anchoTxt = ui.anchoTxt;
    altoTxt = ui.altoTxt;
    porcentajeTalleTxt = ui.porcentajeTalleTxt;
    brilloSlider = ui.brilloSlider;
    contrasteSlider = ui.contrasteSlider;
    saturacionSlider = ui.saturacionSlider;
    exposicionSlider = ui.exposicionSlider;
    grabarBtn = ui.grabarBtn;
    exportarBtn = ui.exportarBtn;
    restaurarOriginalBtn = ui.restaurarOriginalBtn;
    rotarIzquierdaBtn = ui.rotarIzquierdaBtn;
    rotarDerechaBtn = ui.rotarDerechaBtn;

    for (kit::ui::FloatSlider* slider : {brilloSlider, contrasteSlider, saturacionSlider, exposicionSlider})
        connect(slider, &kit::ui::FloatSlider::floatValueMoved, this, [this] { actualizar(); });
    // Both buttons share one handler and differ by their "tag" property: 0 turns by +90, any other
    // value by -90.
    for (QPushButton* boton : {rotarIzquierdaBtn, rotarDerechaBtn})
        connect(boton, &QPushButton::clicked, this, [this, boton] { rotar(boton->property("tag").toInt()); });
    connect(restaurarOriginalBtn, &QPushButton::clicked, this, [this] { restaurarOriginal(); });
    connect(grabarBtn, &QPushButton::clicked, this, [this] { grabar(); });
    connect(exportarBtn, &QPushButton::clicked, this, [this] { exportarImagen(); });
    // textEdited fires for typing but not for setText, so the fields can fill one another in
    // without calling controlTextDidChange again.
    for (QLineEdit* campo : {anchoTxt, altoTxt, porcentajeTalleTxt})
        connect(campo, &QLineEdit::textEdited, this, [this, campo] { controlTextDidChange(campo); });

    connect(ui.actionCerrar, &QAction::triggered, this, &KRMEditorWCtr::close);
    new kit::ui::UndoMenuActions(
        ui.menuEdicion, ui.actionDeshacer, ui.actionRehacer, [this] { return windowWillReturnUndoManager(); },
        this);
}

void KRMEditorWCtr::windowDidLoad() {
    QWidget* ventana = window();
    ventana->installEventFilter(this);
    if (QScreen* pantalla = ventana->screen()) {
        // The frame's rectangle includes the title bar and borders, and move() places that same
        // outer corner, so the window is centred as the user sees it.
        QRect marco = ventana->frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        ventana->move(marco.topLeft());
    }
    limpiar();
}

// Only listens: the event goes on to the base class, so the close itself is not blocked here.
bool KRMEditorWCtr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::Close) windowWillClose();
    return FormWindowController::eventFilter(watched, event);
}

// The observation goes first, so that clearing the controller and the form cannot start another
// procesarRegistro.
void KRMEditorWCtr::windowWillClose() {
    dejarDeObservar();
    matrizDeFoto = nullptr;
    limpiar();
}

// May be called while another session is open: the old observation is dropped before the
// controller changes. A null controller is accepted and leaves an empty, disabled form.
void KRMEditorWCtr::pedirEdicion(KRMContrladorMatrizConFotos* matriz) {
    // Called for its effect, not its result: procesarRegistro gives up when the window is not
    // loaded.
    window();
    cerrando_ = false;
    dejarDeObservar();
    matrizDeFoto = matriz;
    if (matriz)
        cambioSeleccionFotoNormalRuta_ =
            kit::controllers::observe(matriz, QStringLiteral("selection.fotoNormalRuta"), this, [this] {
                if (!cerrando_) procesarRegistro();
            });
    procesarRegistro();
}

void KRMEditorWCtr::dejarDeObservar() {
    // Deleting null does nothing, so this can run before any observation exists.
    delete cambioSeleccionFotoNormalRuta_.data();
}

kit::undo::UndoManager* KRMEditorWCtr::windowWillReturnUndoManager() {
    return programa_.windowWillReturnUndoManager();
}

// Puts the form in its empty state: neutral adjustments, no images, controls disabled. The
// controller and the record are left alone, so a reload can follow, and cargarImagen enables the
// controls again once it has a picture.
void KRMEditorWCtr::limpiar() {
    if (!isWindowLoaded()) return;
    brilloSlider->setFloatValue(kBrilloNeutro);
    contrasteSlider->setFloatValue(kContrasteNeutro);
    saturacionSlider->setFloatValue(kSaturacionNeutra);
    exposicionSlider->setFloatValue(kExposicionNeutra);
    rotacion = 0;
    imagenFinalCI = QImage();
    imagenOriginalCI = QImage();
    anchoTxt->setText(QStringLiteral("0"));
    altoTxt->setText(QStringLiteral("0"));
    porcentajeTalleTxt->setText(QStringLiteral("100"));
    habilitarControles(false);
    vistaEditor->setContents(QImage());
}

void KRMEditorWCtr::habilitarControles(bool habilitados) {
    const QList<QWidget*> controles{brilloSlider,         contrasteSlider,   saturacionSlider,
                                    exposicionSlider,     anchoTxt,          altoTxt,
                                    porcentajeTalleTxt,   grabarBtn,         exportarBtn,
                                    restaurarOriginalBtn, rotarIzquierdaBtn, rotarDerechaBtn};
    for (QWidget* control : controles)
        control->setEnabled(habilitados);
}

// Starts from the neutral values, so an adjustment that is missing or unreadable in the record
// simply stays neutral and nothing carries over from the previous record.
void KRMEditorWCtr::procesarRegistro() {
    limpiar();
    kit::data::Object* registro = primerSeleccionado(matrizDeFoto);
    if (!registro || !isWindowLoaded()) return;

    const QVariant guardado = registro->value(QStringLiteral("fotoFiltroDiccionario"));
    // Anything stored that is not a map counts as no adjustments.
    const QVariantMap diccionario =
        guardado.typeId() == QMetaType::QVariantMap ? guardado.toMap() : QVariantMap();
    const std::pair<const char*, kit::ui::FloatSlider*> sliders[] = {
        {"brillo", brilloSlider},
        {"contraste", contrasteSlider},
        {"saturacion", saturacionSlider},
        {"exposicion", exposicionSlider},
    };
    for (const auto& [clave, slider] : sliders) {
        if (const std::optional<float> valor = valorFloat(diccionario.value(QLatin1String(clave))))
            slider->setFloatValue(*valor);
    }
    // A NaN or infinite angle would survive every later turn, since adding 90 does not change it;
    // it is left at 0 instead.
    if (const std::optional<float> valor = valorFloat(diccionario.value(QStringLiteral("rotacion"))))
        if (std::isfinite(*valor)) rotacion = double(*valor);
    // Comes last because it filters the picture with the slider values and the rotation set above.
    cargarImagen();
}

// When there is no path, no file or no decodable picture it falls back to limpiar, which also
// undoes the adjustments procesarRegistro has just restored.
void KRMEditorWCtr::cargarImagen() {
    kit::data::Object* registro = primerSeleccionado(matrizDeFoto);
    const QVariant ruta = registro ? registro->value(QStringLiteral("fotoOriginalRuta")) : QVariant();
    if (ruta.typeId() != QMetaType::QString || !QFileInfo::exists(ruta.toString())) {
        limpiar();
        return;
    }
    const double escala = window() ? window()->devicePixelRatioF() : 1.0;
    // Loads a picture sized for the view rather than the whole file: a 600 x 400 view at scale 2
    // asks for 1200. The size fields and the export start from this working picture.
    const double lado = std::max(vistaEditor->width(), vistaEditor->height());
    const QImage imagen =
        QORImagenes::miniaturaCGDesdeURL(QUrl::fromLocalFile(ruta.toString()), escala * lado);
    if (imagen.isNull()) {
        limpiar();
        return;
    }
    imagenOriginalCI = imagen;
    habilitarControles(true);
    actualizar();
    // The size is taken after filtering, because a stored rotation can swap width and height.
    ponerTalle(imagenFinalCI.size());
}

void KRMEditorWCtr::ponerTalle(const QSize& talle) {
    anchoTxt->setText(QString::number(talle.width()));
    altoTxt->setText(QString::number(talle.height()));
    porcentajeTalleTxt->setText(QStringLiteral("100"));
}

// Serves both as the filter's input and as the value grabar stores; procesarRegistro reads the
// same keys back, so a renamed key has to change in both places.
QVariantMap KRMEditorWCtr::diccionarioDeAjustes() const {
    return {
        {QStringLiteral("exposicion"), float(exposicionSlider->floatValue())},
        {QStringLiteral("brillo"), float(brilloSlider->floatValue())},
        {QStringLiteral("contraste"), float(contrasteSlider->floatValue())},
        {QStringLiteral("saturacion"), float(saturacionSlider->floatValue())},
        {QStringLiteral("rotacion"), rotacion},
    };
}

// Always filters the untouched original, so moving a slider back really undoes it and repeated
// changes do not pile up.
void KRMEditorWCtr::actualizar() {
    if (!isWindowLoaded()) return;
    imagenFinalCI = imagenOriginalCI.isNull()
                        ? QImage()
                        : QORImagenes::aplicarFiltro(imagenOriginalCI, diccionarioDeAjustes());
    vistaEditor->setContents(imagenFinalCI);
}

void KRMEditorWCtr::rotar(int tag) {
    rotacion += tag == 0 ? 90 : -90;
    // A full turn returns to 0 in either direction: 270 + 90 and -270 - 90 both end there.
    if (rotacion == 360 || rotacion == -360) rotacion = 0;
    actualizar();
    // The fields describe the picture as exported: a turn trades its width and height.
    if (!imagenFinalCI.isNull()) ponerTalle(imagenFinalCI.size());
}

// Clears the adjustments, then loads the file again because limpiar also dropped the image. The
// record keeps its stored adjustments until grabar.
void KRMEditorWCtr::restaurarOriginal() {
    limpiar();
    cargarImagen();
    actualizar();
}

// The adjustments are stored and both files generated before the version goes up: the photo well
// observes versionImagen and reads its file again on that change, so raising it earlier could show
// the old photo.
void KRMEditorWCtr::grabar() {
    if (imagenFinalCI.isNull()) return;
    if (auto* registro = dynamic_cast<KRMMO*>(primerSeleccionado(matrizDeFoto))) {
        registro->setValue("fotoFiltroDiccionario", diccionarioDeAjustes());
        registro->generarYGrabarImagen(KRMMO::tipoFotoRuta::normal, 800);
        registro->generarYGrabarImagen(KRMMO::tipoFotoRuta::miniatura, 200);
        // The window closes right after: reloading the record for it would be wasted.
        cerrando_ = true;
        registro->setVersionImagen(registro->versionImagen() + 1);
    }
    close();
    // Lowered only after close(), so the observer stays quiet through the version change and the
    // closing.
    cerrando_ = false;
}

// Keeps the three fields in proportion, never rewriting the one being typed in. For a 1200 x 800
// picture, typing width 600 sets height 800 * 600 / 1200 = 400 and 50 percent; typing 33 percent
// sets 396 x 264. The divisors cannot be zero, since a non-null image has both sides. A result
// that does not fit leaves the other field as it was.
void KRMEditorWCtr::controlTextDidChange(QLineEdit* campo) {
    if (!campo || imagenFinalCI.isNull()) return;
    const double ancho = imagenFinalCI.width();
    const double alto = imagenFinalCI.height();
    const auto ponerEntero = [](QLineEdit* destino, double valor) {
        if (const std::optional<int> entero = enteroHaciaAbajo(valor))
            destino->setText(QString::number(*entero));
    };
    const auto ponerPorcentaje = [this](double valor) {
        const float porcentaje = float(valor);
        if (std::isfinite(porcentaje)) porcentajeTalleTxt->setText(textoDeFloat(porcentaje));
    };
    const double valor = kit::ui::floatValue(campo->text());
    if (campo == anchoTxt) {
        ponerEntero(altoTxt, alto * valor / ancho);
        ponerPorcentaje(valor / ancho * 100);
    } else if (campo == altoTxt) {
        ponerEntero(anchoTxt, ancho * valor / alto);
        ponerPorcentaje(valor / alto * 100);
    } else if (campo == porcentajeTalleTxt) {
        ponerEntero(anchoTxt, ancho * valor / 100);
        ponerEntero(altoTxt, alto * valor / 100);
    }
}

void KRMEditorWCtr::exportarImagen() {
    if (imagenFinalCI.isNull()) return;
    // The proposed name is the record's name as typed so far.
    if (matrizDeFoto && !matrizDeFoto->commitEditing()) return;
    // The scale, in single precision as typed, and the working image scaled by it.
    const float porcentaje = kit::ui::floatValue(porcentajeTalleTxt->text());
    // The percentage field alone decides the scale; width and height only crop afterwards. 12.5
    // gives 0.125, turning 1200 x 800 into 150 x 100.
    const double escala = double(porcentaje / 100.0f);
    const double anchoEscalado = std::round(imagenFinalCI.width() * escala);
    const double altoEscalado = std::round(imagenFinalCI.height() * escala);
    const bool hayEscalado = std::isfinite(anchoEscalado) && std::isfinite(altoEscalado) &&
                             anchoEscalado >= 1 && altoEscalado >= 1;
    // Multiplied as doubles, so a huge percentage cannot overflow. 10000 x 10000 is just allowed.
    // Passing this test with both sides at least 1 also means each side fits the int casts below.
    if (hayEscalado && anchoEscalado * altoEscalado > double(kMaximoPixelesExportados)) {
        kit::ui::beginAlertSheet(
            {tr("The exported picture would be too large."),
             tr("Choose a size of at most %L1 million pixels.").arg(kMaximoPixelesExportados / 1'000'000),
             {tr("OK")},
             kit::ui::Alert::Style::Warning},
            window(), {});
        return;
    }

    // The crop (0, 0, width, height) counts from the bottom-left corner of the scaled picture.
    QImage imagen;
    if (hayEscalado) {
        const QSize talle{int(anchoEscalado), int(altoEscalado)};
        const qint64 ancho = kit::ui::intValue(anchoTxt->text());
        const qint64 alto = kit::ui::intValue(altoTxt->text());
        // The fields round down while the scale rounds to nearest, so they can differ by one. A
        // 1000 x 667 picture at width 500 shows height 333 but scales to 334; the crop is then 500
        // x 333 starting at y = 1, which drops the top row. The minimum keeps the crop inside the
        // picture, as QImage::copy would fill the outside with blank pixels.
        const qint64 anchoRecorte = std::min<qint64>(ancho, talle.width());
        const qint64 altoRecorte = std::min<qint64>(alto, talle.height());
        if (anchoRecorte >= 1 && altoRecorte >= 1) {
            // At the working size the picture is used as it is, which spares it a needless
            // resampling.
            const QImage escalada = talle == imagenFinalCI.size()
                                        ? imagenFinalCI
                                        : kit::image::scaledLanczos(imagenFinalCI, talle);
            imagen = escalada.copy(
                QRect(0, int(talle.height() - altoRecorte), int(anchoRecorte), int(altoRecorte)));
        }
    }

    // Made at the first export and reused by later ones.
    if (!opcionesExportar_) opcionesExportar_ = new kit::ui::ImageSaveOptions(window());
    opcionesExportar_->hide();
    kit::data::Object* registro = primerSeleccionado(matrizDeFoto);
    const QVariant nombre = registro ? registro->value(QStringLiteral("nombre")) : QVariant();
    // A name that is not text, or is only spaces, gives way to the generic one, so the suggestion
    // is never just a suffix.
    const QString base = nombre.typeId() == QMetaType::QString && !nombre.toString().trimmed().isEmpty()
                             ? nombre.toString().trimmed()
                             : tr("Photo");
    kit::ui::SavePanelOptions panel;
    panel.title = tr("Export Photo");
    panel.prompt = tr("Export");
    panel.directory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    panel.suggestedName = base + u'.' + opcionesExportar_->suffix();
    panel.defaultSuffix = opcionesExportar_->suffix();
    panel.accessory = opcionesExportar_;
    // The answer can arrive after the editor is gone, so the callback checks a QPointer. The image
    // is captured by value: sliders moved meanwhile do not alter what is written.
    const QPointer<KRMEditorWCtr> editor(this);
    kit::ui::beginSavePanelSheet(panel, window(), [editor, imagen](const QString& ruta) {
        if (editor && editor->opcionesExportar_)
            editor->saveImageToPath(!ruta.isEmpty(), *editor->opcionesExportar_, imagen, ruta);
    });
}

// A cancelled panel ends silently before anything else is looked at; a missing picture leaves a
// diagnostic and no file.
void KRMEditorWCtr::saveImageToPath(bool aceptado, const kit::ui::ImageSaveOptions& opciones,
                                    const QImage& imagen, const QString& ruta) {
    if (!aceptado) return;
    if (imagen.isNull() || imagen.width() < 1 || imagen.height() < 1) {
        kit::writeDiagnostic(QStringLiteral("*** saveImageToPath - no image"));
        return;
    }
    if (ruta.isEmpty()) return;
    // The name says the format: "x.png" written as JPEG becomes "x.jpg". The panel asked about
    // replacing the name it was given, so a file of the new name is asked about here.
    const QString archivo = opciones.pathForFormat(ruta);
    // Asks only when the format changed the name, so the user is not asked twice about the same
    // file.
    if (archivo != ruta && QFileInfo::exists(archivo)) {
        const int boton = kit::ui::runAlert(
            {tr("“%1” already exists. Do you want to replace it?").arg(QFileInfo(archivo).fileName()),
             tr("A file with the same name already exists. Replacing it will overwrite its current "
                "contents."),
             {tr("Replace"), tr("Cancel")},
             kit::ui::Alert::Style::Warning},
            window());
        // 0 is the first button, Replace; any other answer leaves the existing file untouched.
        if (boton != 0) return;
    }
    kit::Error error;
    if (!kit::image::writeImage(imagen, archivo, opciones.imageProperties(), &error))
        kit::ui::presentError(error, window());
}

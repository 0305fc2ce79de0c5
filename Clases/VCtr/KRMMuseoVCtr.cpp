/*
 * Builds a small room as a 3D scene and hangs on its back wall the first artwork selected in the
 * works controller. viewDidLoad starts the observation of that controller, then armarMuseo makes
 * the walls, floor, lights and camera once; after that recargarObra replaces only what hangs under
 * the "Obras" anchor. A new selection, a change of frame and each showing of the view all end in
 * recargarObra. The next and previous actions only move the controller's selection, and the
 * observation does the rest. The zoom actions move the camera along z and set the two flags that
 * enable the zoom items.
 */
#include "VCtr/KRMMuseoVCtr.h"

#include "shell/KRMBundle.h"
#include "shell/KRMConsolaWCtr.h"
#include "store/KRMObraMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/controllers/Observation.h"
#include "kit/image/Decoding.h"
#include "kit/scene/SceneView.h"

#include <QEvent>
#include <QToolBar>
#include <QtMath>

#include <cmath>

using kit::scene::Geometry;
using kit::scene::MaterialPtr;
using kit::scene::Node;
using kit::scene::NodePtr;

namespace {

// The mid-size file is 800 pixels; a larger file planted there is read smaller, in its proportions.
constexpr int kLadoTexturaMaximo = 4096;

MaterialPtr materialDeColor(const QColor& color) {
    MaterialPtr material = kit::scene::makeMaterial();
    material->diffuseColor = color;
    return material;
}

// Linear filtering within and between mip levels keeps the parquet and the photo smooth when they
// are seen from afar or at a slant.
MaterialPtr materialDeImagen(const QImage& imagen) {
    MaterialPtr material = kit::scene::makeMaterial();
    material->diffuseImage = imagen;
    material->minificationFilter = kit::scene::FilterMode::Linear;
    material->magnificationFilter = kit::scene::FilterMode::Linear;
    material->mipFilter = kit::scene::FilterMode::Linear;
    return material;
}

NodePtr nodoConCaja(double ancho, double alto, double largo, const MaterialPtr& material,
                    const QVector3D& posicion) {
    NodePtr nodo = Node::make();
    Geometry caja = Geometry::box(ancho, alto, largo, 0);
    // Without a material the box keeps what Geometry::box gave it; the ceiling is made this way.
    if (material) caja.materials = {material};
    nodo->setGeometry(caja);
    nodo->setPosition(posicion);
    return nodo;
}

// One side of the artwork in centimetres. A size counts only above 0, as the data model has it:
// 0, a negative size or no number at all is a missing one, which counts 100.
double medidaEnCm(const QVariant& valor, const QVariant& unidad) {
    double medida = 100;
    if (valor.isValid() && !valor.isNull()) {
        const double leida = double(valor.toFloat());
        if (leida > 0) medida = leida;
    }
    // A missing unit is read as centimetres. With 20 and "in" the result is 20 * 2.54 = 50.8.
    const QString texto = unidad.isValid() && !unidad.isNull() ? unidad.toString() : QStringLiteral("cm");
    if (texto == u"cm") return medida;
    if (texto == u"in") return medida * 2.54;
    if (texto == u"ft") return medida * 30.48;
    if (texto == u"m") return medida * 100;
    // With a unit other than these four the number can't be converted, so it is dropped and the
    // side counts 100.
    return 100;
}

// The plane with the artwork's area and the photo's proportions.
QSizeF tamanoPlano(const KRMObraMO& obra, const QSize& foto) {
    const double w =
        medidaEnCm(obra.value(QStringLiteral("ancho")), obra.value(QStringLiteral("anchoUnidad")));
    const double h = medidaEnCm(obra.value(QStringLiteral("alto")), obra.value(QStringLiteral("altoUnidad")));
    // s is the side of the square with the artwork's area, and k scales the photo to that area. An
    // artwork of 160 x 40 cm has s = 80; a photo of 400 x 400 pixels gives k = 80 / 400 = 0.2 and
    // a plane of 80 x 80, which is again 6400 square centimetres.
    const double s = std::sqrt(w * h);
    const double k = s / std::sqrt(double(foto.width()) * double(foto.height()));
    return QSizeF(foto.width() * k, foto.height() * k);
}

} // namespace

// The materials are made once and shared by the nodes that use them, so a change to one of them
// shows on every wall or frame bar that has it.
KRMMuseoVCtr::KRMMuseoVCtr(KRMDelegado& programa, QObject* parent)
    : KRMSeccionConForm(programa, parent)
    , materialZocalo(materialDeColor(QColor::fromRgbF(0.6f, 0.4f, 0.2f)))
    , materialParquet(materialDeImagen(KRMBundle::imagenNombrada(QStringLiteral("Parquet"))))
    , materialPared(materialDeColor(Qt::white))
    , materialMarco(materialDeColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f)))
    , materialPaspartout(materialDeColor(QColor::fromHsvF(0, 0, 0.9f, 1))) {}

kit::controllers::ArrayController* KRMMuseoVCtr::matrizObras() const {
    return matrizObras_;
}

void KRMMuseoVCtr::setMatrizObras(kit::controllers::ArrayController* matriz) {
    if (matriz == matrizObras_) return;
    matrizObras_ = matriz;
    // Before the view is loaded the pointer is only stored; viewDidLoad then starts the
    // observation.
    if (isViewLoaded()) observarMatrizObras();
}

void KRMMuseoVCtr::setUsaMarco(bool usa) {
    const bool cambia = usa != usaMarco_;
    // The value is stored before the signal goes out. The signal sets the switch, whose toggled
    // handler compares with usaMarco_ and so finds nothing left to change; otherwise the two would
    // call each other.
    usaMarco_ = usa;
    if (cambia) emit valueChanged(QStringLiteral("usaMarco"));
    recargarObra();
}

void KRMMuseoVCtr::setPuedeCamaraMas(bool puede) {
    if (puede == puedeCamaraMas_) return;
    puedeCamaraMas_ = puede;
    emit valueChanged(QStringLiteral("puedeCamaraMas"));
}

void KRMMuseoVCtr::setPuedeCamaraMenos(bool puede) {
    if (puede == puedeCamaraMenos_) return;
    puedeCamaraMenos_ = puede;
    emit valueChanged(QStringLiteral("puedeCamaraMenos"));
}

void KRMMuseoVCtr::crearBarra() {
    QToolBar* barra = nuevaBarra(QStringLiteral("MuseoToolbar"));
    barra->addAction(ui.salirAct);
    barra->addSeparator();
    barra->addAction(ui.anteriorAct);
    barra->addAction(ui.siguienteAct);
    barra->addSeparator();
    barra->addAction(ui.zoomMenosAct);
    barra->addAction(ui.zoomMasAct);
    barra->addSeparator();
    barra->addAction(ui.marcoAct);
    barraTool = barra;
}

void KRMMuseoVCtr::connectForm() {
    vistaMuseo = ui.vistaMuseo;
    connect(ui.salirAct, &QAction::triggered, this, &KRMMuseoVCtr::salir);
    connect(ui.anteriorAct, &QAction::triggered, this, &KRMMuseoVCtr::anterior);
    connect(ui.siguienteAct, &QAction::triggered, this, &KRMMuseoVCtr::siguiente);
    connect(ui.zoomMasAct, &QAction::triggered, this, &KRMMuseoVCtr::zoomMas);
    connect(ui.zoomMenosAct, &QAction::triggered, this, &KRMMuseoVCtr::zoomMenos);
    // The frame switch writes usaMarco and shows it; the zoom items follow the two flags.
    connect(ui.marcoAct, &QAction::toggled, this, [this](bool on) {
        if (on != usaMarco_) setUsaMarco(on);
    });
    const auto mostrar = [this] {
        ui.marcoAct->setChecked(usaMarco_);
        ui.zoomMasAct->setEnabled(puedeCamaraMas_);
        ui.zoomMenosAct->setEnabled(puedeCamaraMenos_);
    };
    connect(this, &KRMMuseoVCtr::valueChanged, this, mostrar);
    // The signal comes only with a change, so the starting values are shown here by hand.
    mostrar();
}

void KRMMuseoVCtr::viewDidLoad() {
    if (vistaMuseo) vistaMuseo->setAntialiasingSamples(16);
    observarMatrizObras();
    armarMuseo();
    // The filter reports when the view is shown, and that event hangs the first artwork;
    // viewDidLoad itself hangs none.
    view()->installEventFilter(this);
}

bool KRMMuseoVCtr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::Show) viewWillAppear();
    // The event is passed on, so watching it takes nothing from the view.
    return KRMSeccionConForm::eventFilter(watched, event);
}

void KRMMuseoVCtr::viewWillAppear() {
    recargarObra();
}

void KRMMuseoVCtr::observarMatrizObras() {
    // The earlier observation goes first, so that a replaced controller no longer calls back.
    // Deleting it also clears the QPointer, so with no controller set there is simply no
    // observation.
    delete observacion_.data();
    if (!matrizObras_) return;
    observacion_ = kit::controllers::observe(matrizObras_, QStringLiteral("selection.versionImagen"), this,
                                             [this] { cambioObraSeleccion(); });
}

// Changes made while the museum is hidden are picked up when it shows again.
void KRMMuseoVCtr::cambioObraSeleccion() {
    if (isViewLoaded() && view()->isVisible()) recargarObra();
}

// The wall stands on the floor because its centre is at half its height. Its box is 10 deep, so
// its front face is at local z = 5. The skirting, 2 deep and centred at 6, touches that face, and
// for a wall 280 high its centre at 5 - 140 = -135 puts it between 0 and 10 above the floor. The
// anchor at 6 lies 1 in front of the face.
NodePtr KRMMuseoVCtr::pared(double ancho, double alto, double rotacion, double posicionX, double posicionZ) {
    NodePtr nodo = nodoConCaja(ancho, alto, 10, materialPared,
                               QVector3D(float(posicionX), float(alto * 0.5), float(posicionZ)));
    QVector3D angulos = nodo->eulerAngles();
    angulos.setY(float(rotacion * M_PI / 180));
    nodo->setEulerAngles(angulos);
    nodo->addChildNode(nodoConCaja(ancho, 10, 2, materialZocalo, QVector3D(0, float(5 - alto * 0.5), 6)));
    NodePtr obras = Node::make(QStringLiteral("Obras"));
    obras->setPosition(QVector3D(0, 0, 6));
    nodo->addChildNode(obras);
    return nodo;
}

// For a plane of 100 x 80 the passe-partout is 119 x 99. The side bars are centred at x = 59 and
// -59 and cover 58 to 60, which hides its edge at 59.5 and leaves a border of 8 around the plane.
// The horizontal bars do the same at y = 49 and -49. In depth the passe-partout runs from 0 to 2
// and the bars from 1 to 5, so they stand out in front.
NodePtr KRMMuseoVCtr::marco(double anchoObra, double altoObra) {
    const double p = anchoObra;
    const double q = altoObra;
    NodePtr paspartout = nodoConCaja(p + 19, q + 19, 2, materialPaspartout, QVector3D(0, 0, 1));
    paspartout->addChildNode(nodoConCaja(p + 20, 2, 4, materialMarco, QVector3D(0, float(q * 0.5 + 9), 2)));
    paspartout->addChildNode(nodoConCaja(p + 20, 2, 4, materialMarco, QVector3D(0, float(-q * 0.5 - 9), 2)));
    paspartout->addChildNode(nodoConCaja(2, q + 20, 4, materialMarco, QVector3D(float(-p * 0.5 - 9), 0, 2)));
    paspartout->addChildNode(nodoConCaja(2, q + 20, 4, materialMarco, QVector3D(float(p * 0.5 + 9), 0, 2)));
    return paspartout;
}

void KRMMuseoVCtr::armarMuseo() {
    escena_ = new kit::scene::Scene(this);
    escena_->setBackground(Qt::white);
    Node* raiz = escena_->rootNode();

    // Each wall brings an anchor named "Obras", and recargarObra looks one up by name alone. The
    // back wall is added first so that its anchor is the one found.
    const NodePtr fondo = pared(420, 280, 0, 0, -405);
    raiz->addChildNode(fondo);
    // The side walls are turned by 90 and -90 degrees so that their fronts, with skirting and
    // anchor, face the room. Centred at x = -205 and 205 and 10 thick, they leave an inner width
    // of exactly 400, the size of the floor.
    raiz->addChildNode(pared(400, 280, 90, -205, -200));
    raiz->addChildNode(pared(400, 280, -90, 205, -200));

    raiz->addChildNode(nodoConCaja(420, 10, 400, nullptr, QVector3D(0, 285, -200)));
    NodePtr piso = Node::make();
    Geometry plano = Geometry::plane(400, 400);
    plano.materials = {materialParquet};
    piso->setGeometry(plano);
    // A plane is made upright, facing +z; a quarter turn back about x lays it down with its
    // parquet side up.
    piso->setEulerAngles(QVector3D(float(-M_PI / 2), 0, 0));
    piso->setPosition(QVector3D(0, 0, -200));
    raiz->addChildNode(piso);

    NodePtr camara = Node::make(QStringLiteral("Camara"));
    camara->setPosition(QVector3D(0, 140, -100));
    kit::scene::Camera lente;
    lente.automaticallyAdjustsZRange = true;
    camara->setCamera(lente);
    // The camera keeps looking at the back wall's centre, which is at its own height of 140, so
    // stepping along z leaves the view level.
    camara->setLookAt(kit::scene::LookAtConstraint{fondo, {}});
    raiz->addChildNode(camara);
    if (vistaMuseo) vistaMuseo->setAllowsCameraControl(true);

    NodePtr ambiente = Node::make();
    ambiente->setLight(
        kit::scene::Light{kit::scene::Light::Type::Ambient, QColor::fromRgbF(0.1f, 0.1f, 0.1f)});
    raiz->addChildNode(ambiente);
    NodePtr omni = Node::make();
    omni->setLight(kit::scene::Light{kit::scene::Light::Type::Omni, QColor::fromRgbF(0.9f, 0.9f, 0.9f)});
    omni->setPosition(QVector3D(0, 140, -200));
    raiz->addChildNode(omni);

    if (vistaMuseo) {
        vistaMuseo->setScene(escena_);
        vistaMuseo->play();
    }
}

void KRMMuseoVCtr::recargarObra() {
    Node* obras = escena_ ? escena_->rootNode()->childNodeWithName(QStringLiteral("Obras"), true) : nullptr;
    if (!obras) return;
    // The wall is cleared before anything is checked, so each early return below leaves it empty
    // and not with the artwork shown before.
    while (!obras->childNodes().isEmpty())
        obras->childNodes().last()->removeFromParentNode();

    if (!matrizObras_) return;
    const kit::data::ObjectList seleccion = matrizObras_->selectedObjects();
    const auto* obra = seleccion.isEmpty() ? nullptr : dynamic_cast<const KRMObraMO*>(seleccion.first());
    if (!obra) return;

    const QString ruta = obra->fotoNormalRuta();
    if (ruta.isEmpty()) return;
    // The longest side of the texture is bounded here, while the plane's size comes from the
    // recorded measures and the photo's proportions.
    const QImage imagen = kit::image::decodeBounded(ruta, kLadoTexturaMaximo);
    if (imagen.isNull()) return;

    // A photo without pixels, or sizes too large to hold, give no plane to hang.
    const QSizeF tamano = tamanoPlano(*obra, imagen.size());
    const double p = tamano.width();
    const double q = tamano.height();
    if (!std::isfinite(p) || !std::isfinite(q) || !(p > 0) || !(q > 0)) return;

    NodePtr nodoObra = Node::make(QStringLiteral("Obra"));
    NodePtr lamina = Node::make();
    Geometry plano = Geometry::plane(p, q);
    plano.materials = {materialDeImagen(imagen)};
    lamina->setGeometry(plano);
    QVector3D posicion = lamina->position();
    // The passe-partout's front face is at z = 2. The photo hangs 0.1 in front of it, since two
    // surfaces at the same depth would flicker through each other.
    posicion.setZ(2.1f);
    lamina->setPosition(posicion);
    nodoObra->addChildNode(lamina);

    if (usaMarco_) nodoObra->addChildNode(marco(p, q));
    obras->addChildNode(nodoObra);
}

// The flags come from the position the camera has after the move. It starts at z = -100: two steps
// nearer bring it to -300, where puedeCamaraMas turns false, and one step back from the start
// brings it to 0, the open front of the room, where puedeCamaraMenos turns false. The limits work
// through the disabled zoom items; the move itself is not clamped.
void KRMMuseoVCtr::moverCamara(double paso) {
    Node* camara = escena_ ? escena_->rootNode()->childNodeWithName(QStringLiteral("Camara"), true) : nullptr;
    if (!camara) return;
    QVector3D posicion = camara->position();
    posicion.setZ(float(posicion.z() + paso));
    const kit::scene::CameraControl control =
        vistaMuseo ? vistaMuseo->cameraControl() : kit::scene::CameraControl();
    control.moveTo(*camara, posicion);
    const float z = camara->position().z();
    setPuedeCamaraMas(z > -300);
    setPuedeCamaraMenos(z < 0);
}

void KRMMuseoVCtr::zoomMas() {
    moverCamara(-100);
}

void KRMMuseoVCtr::zoomMenos() {
    moverCamara(100);
}

void KRMMuseoVCtr::siguiente() {
    if (matrizObras_) matrizObras_->selectNext();
}

void KRMMuseoVCtr::anterior() {
    if (matrizObras_) matrizObras_->selectPrevious();
}

void KRMMuseoVCtr::salir() {
    // Leaving only asks the console to show the artworks; without a console nothing happens.
    if (KRMConsolaWCtr* consola = KRMConsolaWCtr::consolaEnDelegado()) consola->mostrarObras();
}

#pragma once

#include "shell/KRMSeccionConForm.h"

#include "kit/scene/Scene.h"

#include "ui_Museo.h"

#include <QPointer>

class QToolBar;
namespace kit::controllers {
class ArrayController;
class Observation;
} // namespace kit::controllers
namespace kit::scene {
class SceneView;
}

// The museum: the artwork selected in the works controller hangs on the back wall of a small lit
// room, with the area of its recorded size and the proportions of its photo, framed or not. One
// scene unit is one centimetre, y is up and the camera looks along -z.
class KRMMuseoVCtr : public KRMSeccionConForm<Ui::Museo> {
    Q_OBJECT
public:
    explicit KRMMuseoVCtr(KRMDelegado& programa, QObject* parent = nullptr);

    // The works controller whose first selected artwork hangs, and whose selection the next and
    // previous actions step; held weakly.
    kit::controllers::ArrayController* matrizObras() const;
    void setMatrizObras(kit::controllers::ArrayController* matriz);

    // Every assignment rehangs the artwork.
    bool usaMarco() const { return usaMarco_; }
    void setUsaMarco(bool usa);
    // Whether the camera may step nearer, or back; the zoom items follow them.
    bool puedeCamaraMas() const { return puedeCamaraMas_; }
    void setPuedeCamaraMas(bool puede);
    bool puedeCamaraMenos() const { return puedeCamaraMenos_; }
    void setPuedeCamaraMenos(bool puede);

    // Rebuilds what hangs on the back wall from the works controller's selection.
    void recargarObra();
    // A new wall node (with its skirting and its "Obras" anchor), added nowhere.
    kit::scene::NodePtr pared(double ancho, double alto, double rotacion, double posicionX, double posicionZ);
    // A new passe-partout with its four frame bars for a plane of that size, added nowhere.
    kit::scene::NodePtr marco(double anchoObra, double altoObra);
    // Builds the room and starts the view.
    void armarMuseo();

    // Toolbar actions.
    void salir();
    void siguiente();
    void anterior();
    void zoomMas();
    void zoomMenos();

    // Outlets.
    QPointer<kit::scene::SceneView> vistaMuseo;
    QPointer<QToolBar> barraTool;

signals:
    void valueChanged(const QString& key);

protected:
    void connectForm() override;
    void crearBarra() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewWillAppear();
    void observarMatrizObras();
    void cambioObraSeleccion();
    void moverCamara(double paso);

    bool usaMarco_ = false;
    bool puedeCamaraMas_ = true;
    bool puedeCamaraMenos_ = true;
    const kit::scene::MaterialPtr materialZocalo;
    const kit::scene::MaterialPtr materialParquet;
    const kit::scene::MaterialPtr materialPared;
    const kit::scene::MaterialPtr materialMarco;
    const kit::scene::MaterialPtr materialPaspartout;

    QPointer<kit::controllers::ArrayController> matrizObras_;
    QPointer<kit::controllers::Observation> observacion_;
    kit::scene::Scene* escena_ = nullptr;
    KRMVistaPrimero vistaPrimero_{this};
};

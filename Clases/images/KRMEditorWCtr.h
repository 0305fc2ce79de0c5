#pragma once

#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/ui/FormWindowController.h"

#include "ui_Editor.h"

#include <QImage>
#include <QPointer>
#include <QString>

class KRMDelegado;
class QLineEdit;
class QPushButton;
namespace kit::controllers {
class Observation;
}
namespace kit::ui {
class FloatSlider;
class ImageSaveOptions;
class LayerView;
} // namespace kit::ui
namespace kit::undo {
class UndoManager;
}

// The photo editor: shows the photo of the record selected in a photo well's array controller,
// changes its exposure, brightness, contrast and saturation and turns it by quarter turns, and on
// Save stores those settings in the record's adjustment dictionary and has the record rewrite its
// mid-size and small files; the full-size photo is never changed. It also exports the photo as
// shown, at a size set in three linked fields. While its window is open it follows the selection of
// the controller it was given. Its steps go to the undo manager of the program that made it.
class KRMEditorWCtr : public kit::ui::FormWindowController<Ui::Editor> {
    Q_OBJECT
public:
    explicit KRMEditorWCtr(KRMDelegado& programa);
    ~KRMEditorWCtr() override;

    // Outlets.
    QPointer<kit::ui::LayerView> vistaEditor;
    QPointer<QLineEdit> anchoTxt;
    QPointer<QLineEdit> altoTxt;
    QPointer<QLineEdit> porcentajeTalleTxt;
    QPointer<kit::ui::FloatSlider> brilloSlider;
    QPointer<kit::ui::FloatSlider> contrasteSlider;
    QPointer<kit::ui::FloatSlider> saturacionSlider;
    QPointer<kit::ui::FloatSlider> exposicionSlider;
    QPointer<QPushButton> grabarBtn;
    QPointer<QPushButton> exportarBtn;
    QPointer<QPushButton> restaurarOriginalBtn;
    QPointer<QPushButton> rotarIzquierdaBtn;
    QPointer<QPushButton> rotarDerechaBtn;

    // The working image (the full-size photo bounded by the preview's larger side in device
    // pixels) with the current settings, and as loaded; null when nothing is loaded.
    QImage imagenFinalCI;
    QImage imagenOriginalCI;
    // The current turn in degrees.
    double rotacion = 0;
    // The controller whose first selected record is edited; held until the window closes.
    QPointer<KRMContrladorMatrizConFotos> matrizDeFoto;

    // Starts editing the first selected record of `matriz`, following its selection from now on.
    // Call it with the window shown (showWindow), as a photo well does on a double click.
    void pedirEdicion(KRMContrladorMatrizConFotos* matriz);
    // The window closes: the controller is let go and the editor cleared.
    void windowWillClose();
    // The context's undo manager, which every window of the program shares.
    kit::undo::UndoManager* windowWillReturnUndoManager();

    // Actions.
    void exportarImagen();
    void restaurarOriginal();
    void actualizar();
    // Tag 0 turns a quarter counter-clockwise, any other clockwise.
    void rotar(int tag);
    void grabar();
    // One of the three size fields was edited: the other two follow.
    void controlTextDidChange(QLineEdit* campo);

    void cargarImagen();
    void limpiar();
    void procesarRegistro();

    // Writes the rendered export to `ruta` as the options say; `aceptado` false is a Cancel.
    void saveImageToPath(bool aceptado, const kit::ui::ImageSaveOptions& opciones, const QImage& imagen,
                         const QString& ruta);

protected:
    void connectForm() override;
    void windowDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariantMap diccionarioDeAjustes() const;
    void habilitarControles(bool habilitados);
    void ponerTalle(const QSize& talle);
    void dejarDeObservar();

    KRMDelegado& programa_;
    QPointer<kit::controllers::Observation> cambioSeleccionFotoNormalRuta_;
    QPointer<kit::ui::ImageSaveOptions> opcionesExportar_;
    // Set while Save closes the window, so that its own raise of the photo version reloads nothing.
    bool cerrando_ = false;
};

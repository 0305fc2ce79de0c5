#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class KRMCargadorDelegadoProtocolo;
class KRMDelegado;
class KRMContrladorMatrizConFotos;
class QAction;
class QMimeData;

// The photo well: shows the mid-size photo of the record selected in its array controller (a drop
// placeholder when the record has none, the "NoItem" picture dimmed when nothing is selected),
// takes a dragged picture as that record's new photo (adding a record first when nothing is
// selected), and asks for the photo editor on a double click. "Choose Photo…" (its context menu, or
// a double click while it shows no photo) takes a picture file as a drop would.
class KRMCargador : public QWidget {
    Q_OBJECT
public:
    explicit KRMCargador(QWidget* parent = nullptr);
    ~KRMCargador() override;

    // The program the well works in: it draws in its theme, saves its store after an import and
    // asks its photo editor to open. Handed by whoever makes the well, before its controller.
    void setPrograma(KRMDelegado& programa);
    KRMContrladorMatrizConFotos* matrizDeFoto() const;
    void setMatrizDeFoto(KRMContrladorMatrizConFotos* matriz);
    KRMCargadorDelegadoProtocolo* delegado() const { return delegado_; }
    void setDelegado(KRMCargadorDelegadoProtocolo* delegado) { delegado_ = delegado; }

    // Once the form has connected the controller: follows its selection's photo and canAdd.
    void awakeFromNib();

    QImage imagenCG() const { return imagenCG_; }
    double opacidad() const { return opacidad_; }
    bool muestraHighlight() const { return highlight_; }

    virtual void cargarFotoDesdeURL(const QUrl& url);
    virtual void ponerFotoVacia();
    virtual void recargarFoto();
    // Adds a record of the controller's entity, tells the delegate, then saves.
    void agregarRegistro();
    virtual void mostrarHighlight();
    void quitarHighlight();

    // The drop steps, also run by the section for drops elsewhere. `source` is the drag's source.
    Qt::DropAction draggingEntered(const QMimeData* data, QObject* source);
    bool prepareForDragOperation(const QMimeData* data);
    // `sobreElCargador`: the drop is on the well itself, so a selected record takes the photo.
    bool performDragOperation(const QMimeData* data, bool sobreElCargador);

    virtual void abrirEditor(QObject* sender);
    // Opens a file chooser of the pictures that can be read and takes the chosen one as a drop on
    // the well.
    void elegirFoto();
    QAction* elegirFotoAccion() const { return elegirFotoAccion_; }

signals:
    // The photo editor should open on the controller's first selected record.
    void edicionPedida(KRMContrladorMatrizConFotos* matriz, QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setImagenCG(const QImage& imagen);
    QImage ajustada(const QImage& placeholder) const;
    int ladoEnPixeles() const;

    QPointer<KRMDelegado> programa_;
    QPointer<KRMContrladorMatrizConFotos> matrizDeFoto_;
    KRMCargadorDelegadoProtocolo* delegado_ = nullptr;
    QImage imagenCG_;
    double opacidad_ = 1.0;
    bool highlight_ = false;
    bool observando_ = false;
    bool muestraFoto_ = false; // the selected record's own photo, not a placeholder
    QAction* elegirFotoAccion_ = nullptr;
    double escalaCargada_ = 0;
    // A resize reloads once it settles, as a live resize reloads at its end.
    QTimer finDeResize_;
};

#pragma once

#include <QString>
#include <QToolButton>

// The button placed in the program's forms: a thin light-grey rounded border, a light-grey background
// while the pointer is over it, and the button's own bezel only while the pointer is inside. It shows
// a bundle image by name, and that image's lit version (the name with "Luz" or "_luz") while selected.
class KRMBotonTema : public QToolButton {
    Q_OBJECT
public:
    explicit KRMBotonTema(QWidget* parent = nullptr);

    QString nombreImagen() const { return nombreImagen_; }
    void setNombreImagen(const QString& nombre);
    bool seleccionado() const { return seleccionado_; }
    void setSeleccionado(bool seleccionado);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ponerImagen();
    bool punteroDentro() const;

    QString nombreImagen_;
    bool seleccionado_ = false;
};

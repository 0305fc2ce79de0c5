#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

// Shows the image file at fotoUrl, decoded no larger than the view needs in device pixels, or the
// theme's no-photo picture when there is no file or it cannot be read.
class KRMVistaFoto : public QWidget {
    Q_OBJECT
public:
    explicit KRMVistaFoto(QWidget* parent = nullptr);

    QUrl fotoUrl() const { return fotoUrl_; }
    // Every assignment, also of nothing, reloads.
    void setFotoUrl(const QUrl& url);
    QImage imagenCG() const { return imagenCG_; }

    virtual void recargarFoto();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QUrl fotoUrl_;
    QImage imagenCG_;
    double escalaCargada_ = 0;
};

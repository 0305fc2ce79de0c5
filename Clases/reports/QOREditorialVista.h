#pragma once

#include "kit/text/PrintOperation.h"

#include <QRectF>

#include <memory>

class QOREditorialCtr;
class QWidget;

// The view a report is printed through: it lays the report's text out in page-sized containers,
// is as tall as those pages stacked (y downward, page n from (n - 1) x the page height), draws each
// page through the report and the footer in every page's border.
class QOREditorialVista : public kit::text::PrintView {
public:
    explicit QOREditorialVista(std::shared_ptr<QOREditorialCtr> editorialCtr);
    // A view on a plain report, as one restored from an archive.
    QOREditorialVista();
    ~QOREditorialVista() override;

    virtual std::shared_ptr<QOREditorialCtr> editorialCtr() const { return editorialCtr_; }
    virtual void setEditorialCtr(std::shared_ptr<QOREditorialCtr> editorialCtr);
    virtual QRectF campoAnterior() const { return campoAnterior_; }
    virtual void setCampoAnterior(const QRectF& campo) { campoAnterior_ = campo; }
    QRectF frame() const { return frame_; }

    // Lays the report out again when the page's content rectangle changed since the last layout.
    virtual void paginar();
    // Composes the report and runs its print operation; the outcome is not looked at.
    void imprimir(QWidget* ventana = nullptr);

    int pageCount() override;
    QRectF rectForPage(int page) override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void drawPageBorder(QPainter& painter, const QSizeF& borderSize) override;

    // The free strip at the bottom of every page.
    static constexpr double kFranjaLibre = 10;

private:
    std::shared_ptr<QOREditorialCtr> editorialCtr_;
    QRectF campoAnterior_;
    QRectF frame_;
};

#pragma once

#include "images/KRMVistaFondoCelda.h"

#include "kit/bind/GridView.h"
#include "kit/image/ThumbnailCache.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class KRMCargador;
class KRMMO;

// The cell of the catalogue's grids ("ObraCelda" for artworks, "ColeccionCelda" for collections):
// a background that shows the selection, the record's photo (from the file its grid names, decoded
// off the GUI thread at the cell's size in device pixels) and its title lines. One object paints
// every cell of its grid.
class ItemCelda : public QObject, public kit::bind::GridCellPainter {
    Q_OBJECT
public:
    explicit ItemCelda(const QString& identificador, QObject* parent = nullptr);

    QString identificador() const { return identificador_; }
    // The image file a cell shows for its record; none shows the no-photo picture.
    std::function<QString(kit::data::Object*)> rutaFoto;
    // The photo well whose editor a double click opens (the artworks grid sets it).
    QPointer<KRMCargador> cargador;

    kit::image::ThumbnailCache& miniaturas() { return miniaturas_; }

    // The look of the background for a selection state.
    static void aplicarAspectoSeleccion(KRMVistaFondoCelda& fondo, bool seleccionada, const QPalette& paleta);
    // Where the photo goes in a cell.
    static QRect marcoFoto(const QRect& celda);

    void paintCell(QPainter* painter, const QRect& cell, kit::data::Object* object, bool selected,
                   kit::bind::GridView* grid) override;
    bool mouseDown(kit::bind::GridView* grid, int index, int clickCount) override;

private:
    void seguir(kit::bind::GridView* grid);
    QImage sinFoto(const QSize& pixeles);
    QStringList lineas(kit::data::Object* object) const;

    QString identificador_;
    kit::image::ThumbnailCache miniaturas_;
    QSet<kit::bind::GridView*> seguidas_;
    QHash<quint64, QImage> sinFotoPorTamano_;
};

#pragma once

#include "kit/core/Error.h"
#include "store/KRMRegistroMO.h"

#include <QImage>
#include <QRectF>
#include <QUrl>
#include <QVariantMap>

class QMimeData;
class QPainter;

// The base of every record that carries a photo: its record number, its three photo files in the
// data folder's "imagenes" folder (the full-size photo as received, and mid-size and small copies
// that carry the stored adjustments), their import and undo, and the in-memory markers that tell
// observers a photo or a related record changed.
class KRMMO : public KRMRegistroMO {
public:
    // The derived photo files.
    enum class tipoFotoRuta { normal, miniatura };

    // The display name of the record kind, used in undo action names.
    QString entidad() const override;

    QVariant value(const QString& key) const override;
    QStringList transientKeys() const override;
    KeyDependencies keyDependencies() const override;
    void awakeFromInsert() override;

    // Paths and file URLs of the three files; empty without a delegate or a record number (the
    // full-size one also comes from fotoNombre).
    virtual QString fotoOriginalRuta() const;
    virtual QUrl fotoOriginalURL() const;
    virtual QString fotoMiniaturaRuta() const;
    virtual QUrl fotoMiniaturaURL() const;
    virtual QString fotoNormalRuta() const;
    virtual QUrl fotoNormalURL() const;
    // The mid-size file's picture; null when it cannot be read.
    QImage fotoNormalNS() const;
    // The small file's picture, or the theme's no-photo image.
    QImage fotoMiniaturaNS() const;
    // The full-size photo upright at full resolution with the stored adjustments applied; null when
    // it cannot be read. Decoded afresh on every call.
    virtual QImage fotoCI() const;
    // The same picture, ready to draw with dibujarFotoCI.
    virtual QImage fotoNS() const;
    // Draws the picture scaled into the rectangle; always true.
    static bool dibujarFotoCI(QPainter* painter, const QImage& imagen, const QRectF& destino);

    // Imports the photo of a drop: the file at the pasteboard's URL when one exists there, else the
    // image data the pasteboard holds. False, with the record's photo as it was, when nothing there
    // is a picture that can be read; *error then says why.
    virtual bool importarImagenOriginalWithPasteboard(const QMimeData* pasteboard,
                                                      kit::Error* error = nullptr);
    // A ".jpg" file is copied as it is, any other picture is written as JPEG.
    virtual bool importarImagenOriginalWithDesdeURL(const QUrl& url, kit::Error* error = nullptr);
    // Writes the picture as the full-size photo, stores the adjustments and rewrites the derived
    // files. False when nothing was written (a null picture, or the old photo could not be put aside
    // for undo, in which case it stays as it was).
    virtual bool generarYGrabarImagenOriginal(const QImage& imagen, const QVariantMap& filtro);
    // Rewrites one derived file from the full-size photo, bounded to `maximo` pixels.
    virtual void generarYGrabarImagen(tipoFotoRuta tipo, double maximo);
    virtual void generarYGrabarImagenNormal();
    virtual void generarYGrabarImagenMiniatura();
    // Moves the file at `url` into a numbered backup and registers the undo step that puts it back.
    // True when nothing is left at `url` (moved, or there was nothing); false when the file could
    // not be put aside: it is then left in place and no step is registered.
    virtual bool prepararUndoImagenRuta(const QUrl& url, const QUrl& redoURL);
    // The undo (and redo) step: the file now at `hasta` goes to a backup, the backup comes back.
    virtual void undearMoverImagenDe(const QUrl& respaldo, const QUrl& hasta, const QUrl& redoURL);

    // Raised by one after the record's photo files change.
    qint64 versionImagen() const;
    void setVersionImagen(qint64 version);
    // The decimal digits of registroId; "0" without one.
    QString imagenUID() const;

private:
    QString rutaDerivada(const char* final) const;
    void subirVersionImagen();
    bool importarArchivo(const QString& origen, kit::Error* error);
    // Writes one derived file into its free place; `reducida`, when given, is the full-size photo
    // already bounded.
    void grabarDerivada(tipoFotoRuta tipo, double maximo, const QImage& reducida);
    bool grabarOriginal(const QImage& imagen, const QVariantMap& filtro, kit::Error* error);
    // Moves the files at `rutas` into numbered backups, all of them or, on a failure, none, and
    // registers the undo step of each; *error says why a failure happened.
    bool apartar(const QStringList& rutas, kit::Error* error);
    static QString tr(const char* texto);
    // Both derived files from the full-size photo bounded to the mid-size side.
    void grabarDerivadas(const QImage& reducida);
    // Puts the new full-size file `nuevo` in the place of the photo, the old one going to a backup.
    bool colocarOriginal(const QString& nuevo, const QString& destino, const char* lineaFallo,
                         kit::Error* error);
};

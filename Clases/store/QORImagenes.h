#pragma once

#include <QImage>
#include <QUrl>
#include <QVariantMap>

// The image operations the photo files of records rest on: reading a file upright, whole or bounded,
// and applying a record's adjustment dictionary ("exposicion", "brillo", "contraste", "saturacion",
// "rotacion"). Keeps no state; safe on any thread.
class QORImagenes {
public:
    // The whole picture with the file's orientation applied; null when the URL names no local file
    // or the file is not a readable picture.
    static QImage imagenCGDesdeURL(const QUrl& url);
    // The same, with its longer side at most `maximo` pixels.
    static QImage miniaturaCGDesdeURL(const QUrl& url, double maximo);
    // Exposure, colour controls and rotation as the dictionary says; a missing or non-numeric value
    // is neutral. The answer starts at the origin and is null only for a null image.
    static QImage aplicarFiltro(const QImage& imagen, const QVariantMap& filtro);
};

// The operations that write a record's photo files, and their undo.

#include "store/KRMMO.h"

#include "store/KRMEntorno.h"
#include "store/KRMResguardo.h"
#include "store/QORImagenes.h"

#include "kit/core/Diagnostic.h"
#include "kit/data/Context.h"
#include "kit/image/Decoding.h"
#include "kit/image/ImageError.h"
#include "kit/image/Resampling.h"
#include "kit/image/Writing.h"
#include "kit/undo/UndoManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

constexpr int kLadoNormal = 800;
constexpr int kLadoMiniatura = 200;

// Two names of one file: copying it onto itself would first put it away and then find nothing to copy.
bool mismoArchivo(const QString& a, const QString& b) {
    struct stat datosA {};
    struct stat datosB {};
    if (stat(QFile::encodeName(a).constData(), &datosA) != 0) return false;
    if (stat(QFile::encodeName(b).constData(), &datosB) != 0) return false;
    return datosA.st_dev == datosB.st_dev && datosA.st_ino == datosB.st_ino;
}

bool rechazar(kit::Error* error, const kit::Error& motivo) {
    kit::writeDiagnostic(QStringLiteral("No pudo leer la imagen a importar: ") + motivo.description);
    kit::setError(error, motivo);
    return false;
}

// JPEG data starts with a start-of-image marker and another marker, whatever the file is named.
bool esJpeg(const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) return false;
    const QByteArray inicio = archivo.read(3);
    return inicio.size() == 3 && quint8(inicio[0]) == 0xFF && quint8(inicio[1]) == 0xD8 &&
           quint8(inicio[2]) == 0xFF;
}

kit::Error sinResguardo(const QString& motivo) {
    return {QStringLiteral("KRMResguardo"), 1, QStringLiteral("The photo could not be replaced."), motivo};
}

QString sinImportar() {
    return QStringLiteral("The photo could not be imported.");
}

// Why a copy failed, in words. A copy cut short is told as an input/output error, and a full disk
// is its usual cause.
kit::Error sinCopia(const std::error_code& fallo) {
    const bool lleno = fallo == std::errc::no_space_on_device || fallo == std::errc::file_too_large ||
                       fallo == std::errc::io_error;
    return {kit::image::errorDomain, int(kit::image::ErrorCode::CannotWrite), sinImportar(),
            lleno ? QStringLiteral("It could not be written in full: the disk may be full. Make room on it, "
                                   "then try again.")
                  : QString::fromStdString(fallo.message())};
}

kit::Error sinImagen() {
    return {kit::image::errorDomain,
            int(kit::image::ErrorCode::NotAnImage),
            QStringLiteral("There is no picture here that can be imported."),
            {}};
}

// The picture a pasteboard holds as image data, decoded with the same bounds as a file.
QImage imagenDe(const QMimeData* pasteboard, kit::Error* error) {
    if (pasteboard->hasImage()) {
        const QImage imagen = qvariant_cast<QImage>(pasteboard->imageData());
        if (!imagen.isNull()) return imagen;
    }
    for (const QString& formato : pasteboard->formats()) {
        if (!formato.startsWith(QLatin1String("image/"))) continue;
        const QImage imagen = kit::image::decodeFull(pasteboard->data(formato), error);
        if (!imagen.isNull()) return imagen;
    }
    if (error && !error->isSet()) *error = sinImagen();
    return {};
}

// The full-size photo reduced for the mid-size file, on white as the full-size JPEG is.
QImage reducidaDe(const QImage& imagen) {
    return kit::image::flattenedOnWhite(kit::image::scaledToBound(imagen, kLadoNormal));
}

} // namespace

QString KRMMO::tr(const char* texto) {
    return QCoreApplication::translate("KRMMO", texto);
}

bool KRMMO::importarImagenOriginalWithPasteboard(const QMimeData* pasteboard, kit::Error* error) {
    if (!pasteboard) return rechazar(error, sinImagen());
    const QList<QUrl> urls = pasteboard->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile() && KRMResguardo::existe(urls.first().toLocalFile()))
        return importarImagenOriginalWithDesdeURL(urls.first(), error);

    kit::Error motivo;
    const QImage imagen = imagenDe(pasteboard, &motivo);
    if (imagen.isNull()) return rechazar(error, motivo);
    return grabarOriginal(imagen, {}, error);
}

bool KRMMO::importarImagenOriginalWithDesdeURL(const QUrl& url, kit::Error* error) {
    // Only files of this computer: fetching a remote address here would hold the window up.
    const QString origen = url.isLocalFile() ? url.toLocalFile() : QString();
    if (origen.isEmpty() || !KRMResguardo::existe(origen))
        return rechazar(error, {kit::image::errorDomain, int(kit::image::ErrorCode::CannotOpen),
                                QStringLiteral("The picture could not be found."), url.toDisplayString()});
    return importarArchivo(origen, error);
}

bool KRMMO::importarArchivo(const QString& origen, kit::Error* error) {
    // The source is read before anything of the record changes, so a file that is not a picture
    // leaves the photo as it was. Only JPEG data named ".jpg" is copied: a PNG under that name is
    // written as JPEG like any other picture.
    kit::Error motivo;
    const bool copiar = QFileInfo(origen).suffix().toLower() == u"jpg" && esJpeg(origen);
    if (!copiar) {
        const QImage completa = kit::image::decodeFull(origen, &motivo);
        if (completa.isNull()) return rechazar(error, motivo);
        return grabarOriginal(completa, {}, error);
    }
    // A copied JPEG is never decoded whole: the bounded decode checks it and gives the mid-size picture.
    const QImage reducida = kit::image::decodeBounded(origen, kLadoNormal, &motivo);
    if (reducida.isNull()) return rechazar(error, motivo);

    const QString destino = rutaDerivada(" original.jpg");
    if (destino.isEmpty()) return false;
    if (mismoArchivo(origen, destino)) {
        if (!apartar({fotoNormalRuta(), fotoMiniaturaRuta()}, error)) return false;
    } else {
        const QString nuevo = destino + QStringLiteral(".nuevo");
        if (KRMResguardo::existe(nuevo)) QFile::remove(nuevo);
        // The kernel copies the bytes (copy_file_range), several times faster than a read/write loop.
        std::error_code fallo;
        if (!std::filesystem::copy_file(QFile::encodeName(origen).toStdString(),
                                        QFile::encodeName(nuevo).toStdString(), fallo)) {
            kit::writeDiagnostic(QStringLiteral("No pudo copiar item en KRMMO"));
            // A copy cut short (a full disk) leaves nothing behind; the photo stays as it was.
            QFile::remove(nuevo);
            kit::setError(error, sinCopia(fallo));
            return false;
        }
        if (!colocarOriginal(nuevo, destino, "No pudo copiar item en KRMMO", error)) return false;
    }
    if (Object::value("fotoNombre").isValid()) setValue("fotoNombre", QVariant());
    setValue("fotoFiltroDiccionario", QVariantMap());
    grabarDerivadas(reducida);
    subirVersionImagen();
    return true;
}

bool KRMMO::generarYGrabarImagenOriginal(const QImage& imagen, const QVariantMap& filtro) {
    return grabarOriginal(imagen, filtro, nullptr);
}

bool KRMMO::grabarOriginal(const QImage& imagen, const QVariantMap& filtro, kit::Error* error) {
    if (imagen.isNull()) return false;
    // The photo takes the standard name; a file under an earlier name stays where it is.
    const QString destino = rutaDerivada(" original.jpg");
    bool escrita = false;
    if (!destino.isEmpty()) {
        // Encoded beside the photo first, so that a failure leaves the old photo in place.
        const QString nuevo = destino + QStringLiteral(".nuevo");
        kit::Error escritura;
        if (!kit::image::writeJpeg(imagen, nuevo, 0.9, &escritura)) {
            kit::setError(error, {escritura.domain, escritura.code, sinImportar(), escritura.reason});
            return false;
        }
        if (!colocarOriginal(nuevo, destino, nullptr, error)) return false;
        escrita = true;
    }
    if (Object::value("fotoNombre").isValid()) setValue("fotoNombre", QVariant());
    setValue("fotoFiltroDiccionario", filtro);
    // Made from the picture in memory: decoding the JPEG just written would cost a second full decode.
    grabarDerivadas(reducidaDe(imagen));
    subirVersionImagen();
    return escrita;
}

void KRMMO::generarYGrabarImagen(tipoFotoRuta tipo, double maximo) {
    const QString destino = tipo == tipoFotoRuta::normal ? fotoNormalRuta() : fotoMiniaturaRuta();
    if (fotoOriginalRuta().isEmpty() || destino.isEmpty()) return;
    const QUrl url = QUrl::fromLocalFile(destino);
    if (!prepararUndoImagenRuta(url, url)) return;
    grabarDerivada(tipo, maximo, {});
}

void KRMMO::generarYGrabarImagenNormal() {
    generarYGrabarImagen(tipoFotoRuta::normal, kLadoNormal);
}

void KRMMO::generarYGrabarImagenMiniatura() {
    generarYGrabarImagen(tipoFotoRuta::miniatura, kLadoMiniatura);
}

void KRMMO::grabarDerivadas(const QImage& reducida) {
    grabarDerivada(tipoFotoRuta::normal, kLadoNormal, reducida);
    grabarDerivada(tipoFotoRuta::miniatura, kLadoMiniatura,
                   kit::image::scaledToBound(reducida, kLadoMiniatura));
}

// The file's place is free: the caller put the old one aside.
void KRMMO::grabarDerivada(tipoFotoRuta tipo, double maximo, const QImage& reducida) {
    const QString origen = fotoOriginalRuta();
    if (origen.isEmpty()) return;
    const QString destino = tipo == tipoFotoRuta::normal ? fotoNormalRuta() : fotoMiniaturaRuta();
    if (destino.isEmpty()) return;

    // Without a full-size photo the old derived file stays in its backup and no new one is written.
    const QImage miniatura =
        reducida.isNull() ? QORImagenes::miniaturaCGDesdeURL(QUrl::fromLocalFile(origen), maximo) : reducida;
    if (miniatura.isNull()) return;

    // aplicarFiltro answers null only for a null picture, which was refused above.
    kit::image::writeJpeg(
        QORImagenes::aplicarFiltro(miniatura, Object::value("fotoFiltroDiccionario").toMap()), destino, 0.8);
}

// The three files go aside together, or none does: a new photo never stands beside old copies.
bool KRMMO::colocarOriginal(const QString& nuevo, const QString& destino, const char* lineaFallo,
                            kit::Error* error) {
    if (!apartar({destino, fotoNormalRuta(), fotoMiniaturaRuta()}, error)) {
        QFile::remove(nuevo);
        return false;
    }
    // The place is free now; rename never replaces, so nothing unsaved can be overwritten.
    QFile archivo(nuevo);
    if (!archivo.rename(destino)) {
        if (lineaFallo) kit::writeDiagnostic(QString::fromLatin1(lineaFallo));
        kit::setError(error, {kit::image::errorDomain, int(kit::image::ErrorCode::CannotWrite), sinImportar(),
                              archivo.errorString()});
        QFile::remove(nuevo);
        return false;
    }
    return true;
}

bool KRMMO::apartar(const QStringList& rutas, kit::Error* error) {
    QStringList presentes;
    for (const QString& ruta : rutas)
        if (!ruta.isEmpty() && KRMResguardo::existe(ruta)) presentes << ruta;
    KRMEntorno* entorno = KRMEntorno::actual();
    if (!entorno) return presentes.isEmpty();

    QString motivo;
    const QString carpeta = KRMResguardo::subcarpeta(QStringLiteral("Quirelo"), &motivo);
    if (carpeta.isEmpty()) {
        kit::writeDiagnostic(QStringLiteral("No pudo crear directorio para undo en KrmCargador"));
        if (presentes.isEmpty()) return true;
        kit::setError(error, sinResguardo(motivo));
        return false;
    }

    // Every file is numbered, also one that is not there: its step puts back "no file".
    QList<QPair<QString, QString>> movidos; // place, backup
    for (const QString& ruta : rutas) {
        if (ruta.isEmpty()) continue;
        const QString respaldo =
            KRMResguardo::ruta(carpeta, entorno->nuevoPunteroUndoImagenes(), QFileInfo(ruta).suffix());
        // Also a place that holds nothing is noted: a new file comes to it after this.
        KRMResguardo::anotar(KRMResguardo::existe(ruta) ? respaldo : QString(), ruta);
        if (!KRMResguardo::mover(ruta, respaldo, "No pudo borrar la imagen respaldo en KRMCargador",
                                 "No pudo mover la imagenActiva a imagenRespaldo en KRMCargador")) {
            for (const auto& [lugar, hecho] : std::as_const(movidos))
                if (KRMResguardo::existe(hecho)) QFile::rename(hecho, lugar);
            kit::setError(error,
                          sinResguardo(tr("“%1” could not be put aside for undo, so it was left as it was.")
                                           .arg(QFileInfo(ruta).fileName())));
            return false;
        }
        movidos.append({ruta, respaldo});
    }

    kit::data::Context* contexto = context();
    if (kit::undo::UndoManager* deshacer = contexto ? contexto->undoManager() : nullptr) {
        for (const auto& [lugar, respaldo] : std::as_const(movidos)) {
            const QUrl url = QUrl::fromLocalFile(lugar);
            const QUrl urlRespaldo = QUrl::fromLocalFile(respaldo);
            deshacer->registerUndo(this,
                                   [this, urlRespaldo, url] { undearMoverImagenDe(urlRespaldo, url, url); });
        }
    }
    return true;
}

bool KRMMO::prepararUndoImagenRuta(const QUrl& url, const QUrl& redoURL) {
    // In this program the redo place is always the file's own place.
    Q_UNUSED(redoURL);
    return apartar({url.toLocalFile()}, nullptr);
}

void KRMMO::undearMoverImagenDe(const QUrl& respaldo, const QUrl& hasta, const QUrl& redoURL) {
    // The file now in the place goes to a backup of its own; registered now, that is the reverse step.
    if (!prepararUndoImagenRuta(redoURL, hasta)) {
        kit::writeDiagnostic(QStringLiteral("No pudo remover una RutaHasta Imagen en KRMCargador"));
        return;
    }
    // Without a backup the step goes back to no photo.
    const QString origen = respaldo.toLocalFile();
    if (KRMResguardo::existe(origen)) {
        KRMResguardo::anotarVuelta(origen, hasta.toLocalFile());
        if (!QFile::rename(origen, hasta.toLocalFile()))
            kit::writeDiagnostic(QStringLiteral("No pudo mover imagen en KRMCargador"));
    }
    subirVersionImagen();
}

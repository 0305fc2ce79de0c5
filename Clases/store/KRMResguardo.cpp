/*
 * Sets photo files aside under numbered names and brings them back after a run that was cut short.
 * The index operations begin with carpetaPrivada(), which makes and checks the folder, and they
 * stop when it answers an empty path. anotar() appends one line per event, recuperarFotos() reads
 * those lines from the end, and vaciar() removes both backups and index. The index line has to be
 * written before mover() runs, or a run ending between the two would leave a backup that nothing
 * points to.
 */
#include "store/KRMResguardo.h"

#include "store/KRMEntorno.h"
#include "store/KRMMO.h"

#include "kit/core/Diagnostic.h"
#include "kit/data/Context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kSubcarpeta = "Quirelo";
const char* const kIndice = "indice";

QString tr(const char* texto) {
    return QCoreApplication::translate("KRMResguardo", texto);
}

// lstat, not stat: a link planted under the folder's name must not lead the backups elsewhere.
QString motivoDe(const QString& ruta) {
    struct stat datos {};
    if (lstat(QFile::encodeName(ruta).constData(), &datos) != 0)
        return tr("The folder for the undo copies of photos, “%1”, cannot be made.").arg(ruta);
    if (S_ISLNK(datos.st_mode))
        return tr("The folder for the undo copies of photos, “%1”, is a link to another place. "
                  "No photo is replaced or put aside until a folder of your own stands there.")
            .arg(ruta);
    // The mask covers the group and other bits: mode 0700 passes, while 0750 is refused.
    if (!S_ISDIR(datos.st_mode) || datos.st_uid != geteuid() || (datos.st_mode & 077) != 0)
        return tr("The folder for the undo copies of photos, “%1”, is not a private folder of "
                  "yours. No photo is replaced or put aside until it is.")
            .arg(ruta);
    return {};
}

QString asegurar(const QString& ruta, QString* motivo) {
    // Making the folder first and accepting EEXIST avoids a gap between looking and making. A
    // folder just made and one already there then go through the same checks.
    if (mkdir(QFile::encodeName(ruta).constData(), 0700) != 0 && errno != EEXIST) {
        if (motivo) *motivo = motivoDe(ruta);
        return {};
    }
    const QString fallo = motivoDe(ruta);
    // On success this clears *motivo, so an earlier reason does not linger.
    if (motivo) *motivo = fallo;
    return fallo.isEmpty() ? ruta : QString();
}

const QRegularExpression& nombreDeRespaldo() {
    // The digits are captured as the number: "KRM_resguardo_12.jpg" gives 12. The rest may not
    // hold a slash, which respaldoDe() relies on to keep names inside the folder.
    static const QRegularExpression nombre(QStringLiteral("^KRM_resguardo_(\\d+)\\.[^/]*$"));
    return nombre;
}

// The backups of both folders, by path, with their numbers.
QHash<QString, qint64> respaldos(const QString& privada) {
    QHash<QString, qint64> todos;
    // Only the private folder and this one subfolder are searched. Backups put in a subfolder of
    // another name would be neither counted by recuperarFotos() nor deleted by vaciar().
    for (const QString& carpeta : {privada, privada + u'/' + QLatin1String(kSubcarpeta)}) {
        const QStringList nombres = QDir(carpeta).entryList({QStringLiteral("KRM_resguardo_*")},
                                                            QDir::Files | QDir::System | QDir::Hidden);
        for (const QString& nombre : nombres) {
            const QRegularExpressionMatch encontrado = nombreDeRespaldo().match(nombre);
            if (encontrado.hasMatch())
                todos.insert(carpeta + u'/' + nombre, encontrado.captured(1).toLongLong());
        }
    }
    return todos;
}

// The backup an index line names, when it is one of the private folder's own.
QString respaldoDe(const QString& privada, const QString& relativa) {
    // The subfolder prefix is taken off only for the test, and the returned path keeps it.
    // Anything with a further slash, such as "../x", fails the pattern, and so does the empty name
    // that anotarVacio() writes.
    const QString nombre = relativa.startsWith(QLatin1String(kSubcarpeta) + u'/')
                               ? relativa.mid(int(qstrlen(kSubcarpeta)) + 1)
                               : relativa;
    if (!nombreDeRespaldo().match(nombre).hasMatch()) return {};
    return privada + u'/' + relativa;
}

} // namespace

QString KRMResguardo::carpetaPrivada(QString* motivo) {
    KRMEntorno* entorno = KRMEntorno::actual();
    // With no environment *motivo is left untouched, so an empty path can come without a reason.
    if (!entorno) return {};
    return asegurar(entorno->carpetaResguardos(), motivo);
}

QString KRMResguardo::subcarpeta(const QString& nombre, QString* motivo) {
    const QString privada = carpetaPrivada(motivo);
    if (privada.isEmpty()) return {};
    return asegurar(privada + u'/' + nombre, motivo);
}

QString KRMResguardo::ruta(const QString& carpeta, qint64 numero, const QString& extension) {
    return carpeta + QStringLiteral("/KRM_resguardo_") + QString::number(numero) + u'.' + extension;
}

bool KRMResguardo::existe(const QString& ruta) {
    const QFileInfo info(ruta);
    // exists() follows links and is false for a dangling one, hence the second test.
    return info.exists() || info.isSymLink();
}

bool KRMResguardo::mover(const QString& desde, const QString& hasta, const char* falloOcupado,
                         const char* falloMover) {
    // Nothing to move counts as success, so a record without a file does not stop its caller.
    if (!existe(desde)) return true;
    if (existe(hasta)) {
        kit::writeDiagnostic(QString::fromLatin1(falloOcupado));
        return false;
    }
    // QFile::rename refuses a taken name, so nothing can be overwritten between the look and the move.
    if (QFile::rename(desde, hasta)) return true;
    kit::writeDiagnostic(QString::fromLatin1(falloMover));
    return false;
}

void KRMResguardo::anotar(const QString& respaldo, const QString& origen) {
    const QString privada = carpetaPrivada();
    // A backup outside the private folder is not noted. An empty one is let through, as it marks a
    // place left empty.
    if (privada.isEmpty() || (!respaldo.isEmpty() && !respaldo.startsWith(privada + u'/'))) return;
    QFile indice(privada + u'/' + QLatin1String(kIndice));
    if (!indice.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    // Kept relative to the private folder, with the 1 skipping the slash:
    // "/d/p/KRM_resguardo_3.jpg" inside "/d/p" becomes "KRM_resguardo_3.jpg".
    const QByteArray relativa =
        respaldo.isEmpty() ? QByteArray() : QFile::encodeName(respaldo.mid(privada.size() + 1));
    indice.write(relativa + '\t' + QFile::encodeName(origen) + '\n');
}

void KRMResguardo::anotarVacio(const QString& lugar) {
    anotar(QString(), lugar);
}

qint64 KRMResguardo::recuperarFotos(kit::data::Context& contexto) {
    const QString privada = carpetaPrivada();
    if (privada.isEmpty()) return 0;

    // After a run that ended as it should, there is no index and nothing to look for.
    QFile indice(privada + u'/' + QLatin1String(kIndice));
    QList<QByteArray> lineas;
    if (indice.open(QIODevice::ReadOnly)) lineas = indice.readAll().split('\n');

    // Only the places of records that exist: the index never leads a file anywhere else.
    QSet<QString> lugares;
    for (const auto& entidad : contexto.model().entities()) {
        // Without index lines the records need not be walked; the highest number is still worked
        // out below.
        if (lineas.isEmpty()) break;
        for (kit::data::Object* objeto : contexto.objects(entidad->name)) {
            const auto* registro = dynamic_cast<const KRMMO*>(objeto);
            if (!registro) continue;
            for (const QString& lugar :
                 {registro->fotoOriginalRuta(), registro->fotoNormalRuta(), registro->fotoMiniaturaRuta()})
                if (!lugar.isEmpty()) lugares.insert(lugar);
        }
    }

    // Newest first: the last line of a place says what was there last, a file now in a backup or,
    // after an undo that left it empty, nothing. Older lines of the place no longer count.
    for (auto linea = lineas.crbegin(); linea != lineas.crend(); ++linea) {
        const int tab = linea->indexOf('\t');
        // The piece after the last line break is empty and has no tab, so it is passed over here.
        if (tab < 0) continue;
        const QString lugar = QFile::decodeName(linea->mid(tab + 1));
        // remove() is true only the first time a place turns up, so its newest line decides and
        // older ones are ignored. It must come before existe(), so that a place is used up even
        // when its file is there. If backup 3 is noted for a place and a later line marks it
        // empty, backup 3 stays where it is.
        if (!lugares.remove(lugar) || existe(lugar)) continue;
        const QString respaldo = respaldoDe(privada, QFile::decodeName(linea->left(tab)));
        if (respaldo.isEmpty() || !existe(respaldo)) continue;
        // A failed move is only reported, and the remaining places are still tried.
        if (!QFile::rename(respaldo, lugar))
            kit::writeDiagnostic(QStringLiteral("No pudo recuperar una foto de su respaldo"));
    }

    // Listed after the moves, so a backup that went back to its place no longer holds its number.
    // With none left the answer is 0.
    const QHash<QString, qint64> quedan = respaldos(privada);
    qint64 mayor = 0;
    for (qint64 numero : quedan)
        mayor = std::max(mayor, numero);
    return mayor;
}

void KRMResguardo::vaciar() {
    const QString privada = carpetaPrivada();
    if (privada.isEmpty()) return;
    const QHash<QString, qint64> todos = respaldos(privada);
    for (auto respaldo = todos.cbegin(); respaldo != todos.cend(); ++respaldo)
        QFile::remove(respaldo.key());
    // The index goes last. If the removal is cut short, its lines may name backups already gone,
    // which recuperarFotos() skips.
    QFile::remove(privada + u'/' + QLatin1String(kIndice));
}

#include "store/KRMResguardo.h"

#include "store/KRMEntorno.h"
#include "store/KRMMO.h"

#include "kit/core/Diagnostic.h"
#include "kit/data/Context.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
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

namespace {

// One line of the index: "backup<TAB>place" for a file leaving its place for a backup ("" as the
// backup when the place held nothing), "<backup<TAB>place" for a backup going back to its place.
void anotarLinea(const QString& respaldo, const QString& lugar, const char* prefijo) {
    const QString privada = KRMResguardo::carpetaPrivada();
    if (privada.isEmpty() || (!respaldo.isEmpty() && !respaldo.startsWith(privada + u'/'))) return;
    QFile indice(privada + u'/' + QLatin1String(kIndice));
    if (!indice.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QByteArray relativa =
        respaldo.isEmpty() ? QByteArray() : QFile::encodeName(respaldo.mid(privada.size() + 1));
    indice.write(prefijo + relativa + '\t' + QFile::encodeName(lugar) + '\n');
}

// Where the file that each place held at the last save is now, from the moves the index noted
// since: the place itself, a backup, or nowhere (the place held nothing then). Places the index
// does not name kept their saved file.
QHash<QString, QString> guardadasSegunIndice(const QString& privada, const QList<QByteArray>& lineas,
                                             const QSet<QString>& lugares) {
    QHash<QString, QString> guardadas;
    for (const QByteArray& linea : lineas) {
        const int tab = linea.indexOf('\t');
        if (tab < 0) continue;
        const QString lugar = QFile::decodeName(linea.mid(tab + 1));
        if (!lugares.contains(lugar)) continue;
        const bool vuelta = linea.startsWith('<');
        const QString respaldo = respaldoDe(privada, QFile::decodeName(linea.left(tab).mid(vuelta ? 1 : 0)));
        const auto guardada = guardadas.constFind(lugar);
        if (vuelta) {
            if (guardada != guardadas.cend() && !respaldo.isEmpty() && *guardada == respaldo)
                guardadas.insert(lugar, lugar);
        } else if (guardada == guardadas.cend() || *guardada == lugar) {
            // The first move since the save took the saved file (or found the place empty).
            guardadas.insert(lugar, respaldo);
        }
    }
    return guardadas;
}

// The file goes into the folder of files put aside, under its own name (numbered when taken).
bool apartarSinGuardar(const QString& privada, const QString& ruta) {
    const QString carpeta = asegurar(privada + QStringLiteral("/apartadas"), nullptr);
    if (carpeta.isEmpty()) return false;
    const QString nombre = QFileInfo(ruta).fileName();
    QString destino = carpeta + u'/' + nombre;
    for (int n = 2; KRMResguardo::existe(destino); ++n)
        destino = carpeta + u'/' + nombre + QStringLiteral(" (%1)").arg(n);
    if (QFile::rename(ruta, destino)) return true;
    kit::writeDiagnostic(QStringLiteral("No pudo apartar una foto sin guardar"));
    return false;
}

// The record number a photo file's name carries ("krm 12 mid.jpg"), or -1. Read by hand: a
// folder of 20,000 artworks holds 60,000 names.
qint64 numeroDeFoto(QStringView nombre) {
    if (!nombre.startsWith(u"krm ")) return -1;
    qsizetype fin = 4;
    while (fin < nombre.size() && nombre[fin].isDigit() && nombre[fin].unicode() < 128)
        ++fin;
    if (fin == 4 || fin == nombre.size() || nombre[fin] != u' ') return -1;
    bool ok = false;
    const qint64 numero = nombre.mid(4, fin - 4).toLongLong(&ok);
    return ok ? numero : -1;
}

} // namespace

void KRMResguardo::anotar(const QString& respaldo, const QString& origen) {
    anotarLinea(respaldo, origen, "");
}

void KRMResguardo::anotarVuelta(const QString& respaldo, const QString& lugar) {
    if (!respaldo.isEmpty()) anotarLinea(respaldo, lugar, "<");
}

void KRMResguardo::guardado() {
    const QString privada = carpetaPrivada();
    if (!privada.isEmpty()) QFile::remove(privada + u'/' + QLatin1String(kIndice));
}

KRMResguardo::Recuperacion KRMResguardo::recuperarFotos(kit::data::Context& contexto) {
    Recuperacion recuperacion;
    KRMEntorno* entorno = KRMEntorno::actual();
    const QString privada = carpetaPrivada();
    if (!entorno || privada.isEmpty()) return recuperacion;

    // The places of the records the store holds: the index never leads a file anywhere else.
    QSet<QString> lugares;
    for (const auto& entidad : contexto.model().entities()) {
        for (kit::data::Object* objeto : contexto.objects(entidad->name)) {
            const auto* registro = dynamic_cast<const KRMMO*>(objeto);
            if (!registro) continue;
            for (const QString& lugar :
                 {registro->fotoOriginalRuta(), registro->fotoNormalRuta(), registro->fotoMiniaturaRuta()})
                if (!lugar.isEmpty()) lugares.insert(lugar);
        }
    }

    // After a run that saved its last photo change, there is no index and nothing to put back.
    QFile indice(privada + u'/' + QLatin1String(kIndice));
    QList<QByteArray> lineas;
    if (indice.open(QIODevice::ReadOnly)) lineas = indice.readAll().split('\n');
    indice.close();
    const QHash<QString, QString> guardadas = guardadasSegunIndice(privada, lineas, lugares);
    for (auto guardada = guardadas.cbegin(); guardada != guardadas.cend(); ++guardada) {
        const QString& lugar = guardada.key();
        const QString& respaldo = guardada.value();
        if (respaldo == lugar) continue;
        // A saved file whose backup is gone cannot come back: what stands there now stays.
        if (!respaldo.isEmpty() && !existe(respaldo)) continue;
        if (existe(lugar) && !apartarSinGuardar(privada, lugar)) continue;
        if (!respaldo.isEmpty() && !QFile::rename(respaldo, lugar))
            kit::writeDiagnostic(QStringLiteral("No pudo recuperar una foto de su respaldo"));
    }
    QFile::remove(indice.fileName());

    // Photo files of no record, and the numbers photo files carry, also those put aside before.
    const QString imagenes = entorno->applicationSupportFolder() + QStringLiteral("/imagenes");
    for (const QString& carpeta : {imagenes, privada + QStringLiteral("/apartadas")}) {
        QStringList sinRegistro;
        for (QDirIterator archivo(carpeta, QDir::Files | QDir::System | QDir::Hidden); archivo.hasNext();) {
            const QString ruta = archivo.next();
            const qint64 numero = numeroDeFoto(archivo.fileName());
            if (numero < 0) continue;
            recuperacion.mayorFoto = std::max(recuperacion.mayorFoto, numero);
            if (carpeta == imagenes && !lugares.contains(ruta)) sinRegistro << ruta;
        }
        // Moved once the folder has been read through.
        for (const QString& ruta : std::as_const(sinRegistro))
            apartarSinGuardar(privada, ruta);
    }

    for (qint64 numero : respaldos(privada))
        recuperacion.mayorResguardo = std::max(recuperacion.mayorResguardo, numero);
    return recuperacion;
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

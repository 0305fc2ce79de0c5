#include "store/KRMResguardo.h"

#include "kit/core/Diagnostic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat, not stat: a link planted under the folder's name must not lead the backups elsewhere.
bool esPrivada(const QByteArray& ruta) {
    struct stat datos {};
    if (lstat(ruta.constData(), &datos) != 0) return false;
    return S_ISDIR(datos.st_mode) && datos.st_uid == geteuid() && (datos.st_mode & 077) == 0;
}

QString asegurar(const QString& ruta) {
    const QByteArray nativa = QFile::encodeName(ruta);
    if (mkdir(nativa.constData(), 0700) != 0 && errno != EEXIST) return {};
    return esPrivada(nativa) ? ruta : QString();
}

} // namespace

QString KRMResguardo::carpetaPrivada() {
    // Asked each time: the temporary folder is the environment's, which may change while running.
    return asegurar(QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/Quirelo-") +
                    QString::number(geteuid()));
}

QString KRMResguardo::subcarpeta(const QString& nombre) {
    const QString privada = carpetaPrivada();
    if (privada.isEmpty()) return {};
    return asegurar(privada + u'/' + nombre);
}

QString KRMResguardo::ruta(const QString& carpeta, qint64 numero, const QString& extension) {
    return carpeta + QStringLiteral("/KRM_resguardo_") + QString::number(numero) + u'.' + extension;
}

bool KRMResguardo::existe(const QString& ruta) {
    const QFileInfo info(ruta);
    return info.exists() || info.isSymLink();
}

bool KRMResguardo::mover(const QString& desde, const QString& hasta, const char* falloBorrar,
                         const char* falloMover) {
    // rename never replaces, so a stale file left at `hasta` makes the move fail too.
    if (existe(hasta) && !QFile::remove(hasta)) kit::writeDiagnostic(QString::fromLatin1(falloBorrar));
    if (!existe(desde)) return true;
    if (QFile::rename(desde, hasta)) return true;
    kit::writeDiagnostic(QString::fromLatin1(falloMover));
    return false;
}

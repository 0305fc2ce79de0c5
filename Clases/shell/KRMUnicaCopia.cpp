#include "shell/KRMUnicaCopia.h"

#include "shell/KRMDelegado.h"

#include "kit/ui/Panels.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const char* const kPedido = "al frente\n";

// In the user's runtime folder: one per user, gone at logout.
QString nombreDelSocket() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/Quirelo.socket");
}

} // namespace

KRMUnicaCopia::KRMUnicaCopia(const QString& candado)
    : candado_(candado) {
    // A lock is stale only when its process is gone, never for its age: the program runs for days.
    candado_.setStaleLockTime(0);
}

KRMUnicaCopia::~KRMUnicaCopia() {
    servidor_.close();
}

std::unique_ptr<KRMUnicaCopia> KRMUnicaCopia::tomar(KRMDelegado& delegado) {
    const QString carpeta = delegado.applicationSupportFolder();
    std::unique_ptr<KRMUnicaCopia> unica(new KRMUnicaCopia(carpeta + QStringLiteral("/Quirelo.lock")));
    // Without a data folder there is nothing to share yet: the store stack says what is wrong.
    if (!QDir().mkpath(carpeta)) return unica;

    if (unica->candado_.tryLock(0)) {
        unica->delegado_ = &delegado;
        // A socket left by a copy that ended without closing it is ours to replace: we hold the lock.
        QLocalServer::removeServer(nombreDelSocket());
        unica->servidor_.setSocketOptions(QLocalServer::UserAccessOption);
        if (unica->servidor_.listen(nombreDelSocket()))
            connect(&unica->servidor_, &QLocalServer::newConnection, unica.get(), &KRMUnicaCopia::atender);
        return unica;
    }
    // Only a lock that another process holds means another copy: a lock file that cannot be made
    // says what keeps the data folder from being written.
    if (unica->candado_.error() != QLockFile::LockFailedError) {
        kit::ui::Alert alerta;
        alerta.style = kit::ui::Alert::Style::Critical;
        alerta.messageText = tr("Quirelo cannot open your saved data.");
        alerta.informativeText =
            unica->candado_.error() == QLockFile::PermissionError
                ? tr("The folder “%1” cannot be written to. Check who may write there, then open Quirelo "
                     "again.")
                      .arg(QDir::toNativeSeparators(carpeta))
                : tr("Nothing can be written in the folder “%1”: the disk that holds it may be full. Make "
                     "room on it, then open Quirelo again.")
                      .arg(QDir::toNativeSeparators(carpeta));
        alerta.buttons = {tr("Quit")};
        kit::ui::runAlert(alerta);
        return nullptr;
    }

    QLocalSocket socket;
    socket.connectToServer(nombreDelSocket());
    if (socket.waitForConnected(3000)) {
        socket.write(kPedido);
        socket.waitForBytesWritten(3000);
        socket.disconnectFromServer();
    } else {
        // Nothing comes forward, so the user is told why nothing opens.
        kit::ui::Alert alerta;
        alerta.messageText = tr("Quirelo is already open.");
        alerta.informativeText =
            tr("Another copy of Quirelo is using your saved data but does not answer: it may still be "
               "starting, or run on another computer that shares this folder. If no other copy runs, "
               "remove “%1” and open Quirelo again.")
                .arg(unica->candado_.fileName());
        alerta.buttons = {tr("Quit")};
        kit::ui::runAlert(alerta);
    }
    return nullptr;
}

void KRMUnicaCopia::atender() {
    while (QLocalSocket* socket = servidor_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains('\n') && delegado_) delegado_->traerAlFrente();
        });
    }
}

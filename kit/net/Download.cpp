/*
 * Runs a download as a chain of asynchronous steps: the file is streamed into a temporary file,
 * then its signature is fetched, then the two are checked together. Each step either starts the
 * next or ends in finish(), which resets the running state and emits the result. The current
 * request is kept in one pointer, so cancelling works in both network phases. The temporary file
 * outlives the run only after a successful check, until it is saved or another start drops it.
 */
#include "Download.h"

#include "NetError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace kit::net {

namespace {

// Bounds the memory save() needs, however large the file is.
constexpr qint64 copyChunk = 1024 * 1024;

kit::Error unverified(const QString& reason) {
    return failure(Unverified, QStringLiteral("The download could not be verified."), reason);
}

kit::Error cancelled() {
    return failure(Cancelled, QStringLiteral("The download was cancelled."));
}

kit::Error notStored(const QString& reason) {
    return failure(WriteFailed, QStringLiteral("The download could not be stored."), reason);
}

QUrl signatureUrl(QUrl url) {
    // Only the path changes, so a query survives: "a.zip?x=1" becomes "a.zip.sig?x=1".
    url.setPath(url.path() + QStringLiteral(".sig"));
    return url;
}

// Only a plain name is ever suggested: no folders, nothing hidden, nothing that climbs.
QString plainFileName(const QString& name) {
    // QFileInfo keeps what follows the last slash, so "../../a.zip" becomes "a.zip". A name ending
    // in a slash comes out empty and is rejected below.
    const QString plain = QFileInfo(name.trimmed()).fileName();
    const bool usable = !plain.isEmpty() && !plain.startsWith(QLatin1Char('.')) &&
                        !plain.contains(QLatin1Char('\\')) &&
                        std::none_of(plain.begin(), plain.end(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    return usable ? plain : QString();
}

QString offeredFileName(const HttpResponse& response) {
    const QByteArray disposition = response.header("Content-Disposition");
    const qsizetype at = disposition.indexOf("filename=");
    if (at >= 0) {
        // Skips the nine characters of "filename=". From 'attachment; filename="a.zip"; size=3'
        // the steps leave "a.zip" without its quotes. A name that plainFileName() rejects falls
        // through to the address instead.
        QByteArray name = disposition.mid(at + 9);
        const qsizetype end = name.indexOf(';');
        if (end >= 0) name.truncate(end);
        name = name.trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        const QString plain = plainFileName(QString::fromUtf8(name));
        if (!plain.isEmpty()) return plain;
    }
    return plainFileName(response.url.fileName());
}

} // namespace

Download::Download(const kit::security::Ed25519Verifier& verifier, QObject* parent)
    : QObject(parent)
    , verifier_(verifier) {}

Download::~Download() = default;

void Download::start(const QUrl& url) {
    if (running_) return;
    running_ = true;
    cancelled_ = false;
    verified_ = false;
    suggestedFileName_.clear();
    file_.reset();
    url_ = url;

    // Without a key nothing could be kept: do not fetch what would only be thrown away.
    if (!verifier_.hasKey()) {
        // Failures found inside start() are reported through the event loop, so the caller gets
        // finished() only after start() has returned.
        finishLater(unverified(verifier_.keyError().description));
        return;
    }
    // The object owns the file on disk: destroying or resetting it also deletes the file.
    file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/download-XXXXXX"));
    if (!file_->open()) {
        finishLater(notStored(file_->errorString()));
        return;
    }
    transfer_ = client_.stream(url, idleTimeoutMs_, maxBytes_);
    // Connecting after the request was made loses nothing, because a Transfer queues its finished
    // signal even when it refuses the address at once.
    connect(transfer_, &Transfer::received, this, &Download::store);
    connect(transfer_, &Transfer::progressed, this, &Download::progressed);
    connect(transfer_, &Transfer::finished, this, &Download::fileArrived);
}

void Download::cancel() {
    if (!running_) return;
    // The flag is needed besides the abort: a transfer that has already ended ignores abort(), and
    // its queued answer must still be reported as cancelled.
    cancelled_ = true;
    if (transfer_) transfer_->abort(cancelled());
}

bool Download::save(const QString& path, kit::Error* error) {
    if (!verified_ || !file_) {
        setError(error, failure(WriteFailed, QStringLiteral("There is no verified download to save.")));
        return false;
    }
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly)) {
        setError(error, failure(WriteFailed, QStringLiteral("The download could not be saved."),
                                target.errorString()));
        return false;
    }
    // Storing the chunks left the position at the end, and an earlier failed save may have left it
    // anywhere.
    file_->seek(0);
    for (QByteArray chunk = file_->read(copyChunk); !chunk.isEmpty(); chunk = file_->read(copyChunk)) {
        if (target.write(chunk) != chunk.size()) break;
    }
    const bool readFine = file_->error() == QFileDevice::NoError;
    // After cancelWriting() commit() returns false, and it does so after a failed write too, so
    // read and write failures share the branch below. The temporary file is kept there for another
    // attempt.
    if (!readFine) target.cancelWriting();
    if (!target.commit()) {
        setError(error, failure(WriteFailed, QStringLiteral("The download could not be saved."),
                                readFine ? target.errorString() : file_->errorString()));
        return false;
    }
    file_.reset();
    verified_ = false;
    return true;
}

void Download::store(const QByteArray& chunk) {
    // A full disk, for example, ends the transfer with this error, which comes back through
    // fileArrived() as response.error.
    if (file_->write(chunk) != chunk.size()) transfer_->abort(notStored(file_->errorString()));
}

void Download::fileArrived(const HttpResponse& response) {
    if (cancelled_ || !response.ok()) {
        finish(cancelled_ ? cancelled() : response.error);
        return;
    }
    // The verifier opens the file by name, so bytes still in this object's write buffer would be
    // absent from what it reads.
    if (!file_->flush()) {
        finish(notStored(file_->errorString()));
        return;
    }
    suggestedFileName_ = offeredFileName(response);
    transfer_ = client_.get(signatureUrl(url_), idleTimeoutMs_, maxSignatureBytes, this,
                            [this](const HttpResponse& signature) { signatureArrived(signature); });
}

void Download::signatureArrived(const HttpResponse& response) {
    if (cancelled_) {
        finish(cancelled());
        return;
    }
    if (!response.ok()) {
        finish(unverified(response.status == 404 ? QStringLiteral("No signature was published for it.")
                                                 : response.error.description));
        return;
    }
    kit::Error error;
    if (!verifier_.verifyFile(file_->fileName(), response.body, &error)) {
        finish(unverified(error.description));
        return;
    }
    // Must be set before finish(), since a slot connected to finished() may call save() straight
    // away.
    verified_ = true;
    finish({});
}

void Download::finishLater(const kit::Error& error) {
    QMetaObject::invokeMethod(
        this, [this, error] { finish(error); }, Qt::QueuedConnection);
}

void Download::finish(const kit::Error& error) {
    if (!running_) return;
    // The state is cleared before the signal goes out, so a slot may call start() again from
    // within it. A failure deletes the temporary file first.
    running_ = false;
    transfer_ = nullptr;
    if (error.isSet()) file_.reset();
    emit finished(error);
}

} // namespace kit::net

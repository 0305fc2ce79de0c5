#pragma once

#include "HttpClient.h"
#include "kit/core/Error.h"
#include "kit/security/Ed25519Verifier.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>

namespace kit::net {

// Fetches a file into a private temporary file, fetches its signature from the same address with ".sig"
// added to its path, and verifies the file against the maker's key. Only a verified file is ever handed over,
// through save(); an unsigned or badly signed one is deleted.
class Download : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultIdleTimeoutMs = 60000;
    static constexpr qint64 maxSignatureBytes = 4096;

    explicit Download(const kit::security::Ed25519Verifier& verifier, QObject* parent = nullptr);
    ~Download() override;

    void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }

    // Ignored while a download runs; a previous verified file that was not saved is dropped.
    void start(const QUrl& url);
    // The download then finishes with a Cancelled error.
    void cancel();
    bool isRunning() const { return running_; }

    // After a verified finish: a plain file name the server offered, or the last part of the address.
    QString suggestedFileName() const { return suggestedFileName_; }
    // Writes the verified file to `path` atomically. On failure nothing is left at `path` and the
    // verified file stays here for another try.
    bool save(const QString& path, kit::Error* error);

signals:
    void progressed(qint64 received, qint64 total); // total is -1 when the server did not say
    // Once per start(). Unset error: the file is verified and waits for save().
    void finished(const kit::Error& error);

private:
    void store(const QByteArray& chunk);
    void fileArrived(const HttpResponse& response);
    void signatureArrived(const HttpResponse& response);
    void finishLater(const kit::Error& error);
    void finish(const kit::Error& error);

    kit::security::Ed25519Verifier verifier_;
    HttpClient client_;
    QPointer<Transfer> transfer_;
    std::unique_ptr<QTemporaryFile> file_;
    QUrl url_;
    QString suggestedFileName_;
    int idleTimeoutMs_ = defaultIdleTimeoutMs;
    qint64 maxBytes_ = kit::security::Ed25519Verifier::maxFileSize;
    bool running_ = false;
    bool cancelled_ = false;
    bool verified_ = false;
};

} // namespace kit::net

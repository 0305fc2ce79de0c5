#pragma once

#include "kit/core/Error.h"

#include <QByteArray>
#include <QString>

namespace kit::security {

// Checks that data was signed by the holder of one Ed25519 key. A verifier made from an empty or
// unreadable key refuses everything, saying why, so a missing key can never pass a file.
class Ed25519Verifier {
public:
    enum Failure { NoKey = 1, BadKey, BadSignature, Mismatch, Unreadable, TooLarge };

    static constexpr const char* errorDomain = "kit.security";
    // Ed25519 signs a message in one piece, so a file is read whole; beyond this it is refused.
    static constexpr qint64 maxFileSize = qint64(2) * 1024 * 1024 * 1024;

    // The key as PEM (SubjectPublicKeyInfo) or as base64 of its 32 raw bytes.
    explicit Ed25519Verifier(const QByteArray& publicKey);

    bool hasKey() const { return !key_.isEmpty(); }
    // Why there is no key, when there is none.
    const kit::Error& keyError() const { return keyError_; }

    // The signature is the 64 raw bytes or their base64 text; whitespace in the text is ignored.
    bool verify(const QByteArray& data, const QByteArray& signature, kit::Error* error) const;
    bool verifyFile(const QString& path, const QByteArray& signature, kit::Error* error) const;

private:
    QByteArray key_; // the 32 raw bytes; empty when there is no usable key
    kit::Error keyError_;
};

} // namespace kit::security

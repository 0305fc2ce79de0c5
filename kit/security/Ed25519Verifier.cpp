/*
 * Checks Ed25519 signatures over bytes or whole files with OpenSSL. The constructor turns the key
 * text into raw bytes once, or keeps an error that says why it could not. Both checks return that
 * error first when there is no key. A file is read into memory and then goes the same way as plain
 * data: the signature is decoded to its raw form and OpenSSL compares it with the data and the
 * key.
 */
#include "Ed25519Verifier.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace kit::security {

namespace {

constexpr qsizetype rawKeySize = 32;
constexpr qsizetype rawSignatureSize = 64;
constexpr qint64 readChunk = 1024 * 1024;

// These deleters let unique_ptr own OpenSSL's objects, so every early return below frees them.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

kit::Error failure(Ed25519Verifier::Failure code, const QString& description, const QString& reason = {}) {
    return {Ed25519Verifier::errorDomain, code, description, reason};
}

// Tools wrap base64 into lines (openssl at 64 columns, base64 at 76), so all whitespace goes.
QByteArray strictBase64(QByteArray text) {
    // The cast keeps bytes above 127 from turning negative and then into huge code points.
    text.removeIf([](char c) { return QChar::isSpace(uchar(c)); });
    // With this option a foreign character makes the decoding fail instead of being skipped.
    // Failure gives an empty array, which callers notice by its size.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// OpenSSL queues an entry for every failed parse; drop them so they never show up in a later report.
QByteArray rawKeyFromPem(const QByteArray& pem, QString* problem) {
    // The BIO reads the bytes of pem in place, without a copy, so pem must outlive it.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Key key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    if (!key) {
        *problem = QStringLiteral("The PEM text holds no public key.");
        return {};
    }
    // The PEM reader accepts other kinds of public key too, such as RSA, so the type needs its own
    // test.
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        *problem = QStringLiteral("The public key is not an Ed25519 key.");
        return {};
    }
    QByteArray raw(rawKeySize, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes written.
    size_t length = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
        length != size_t(rawKeySize)) {
        ERR_clear_error();
        *problem = QStringLiteral("The public key could not be read.");
        return {};
    }
    return raw;
}

// A .sig file holds the raw bytes or their base64 text; base64 of 64 bytes is never 64 characters long.
QByteArray decodeSignature(const QByteArray& text) {
    // Raw bytes must be recognised before any whitespace is removed, since a signature may contain
    // such bytes. The base64 form has 88 characters; any other decoded length gives an empty
    // result, meaning malformed.
    if (text.size() == rawSignatureSize) return text;
    const QByteArray decoded = strictBase64(text);
    return decoded.size() == rawSignatureSize ? decoded : QByteArray();
}

bool signatureMatches(const QByteArray& rawKey, const QByteArray& data, const QByteArray& signature) {
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(rawKey.constData()),
                                        size_t(rawKey.size())));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // The chain stops at the first failure, so a null key or context never reaches the next call.
    // The digest stays null because Ed25519 does its own hashing. The comparison with 1 matters:
    // OpenSSL can return a negative number on an error, which would count as true by itself.
    const bool matches =
        key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                         size_t(data.size())) == 1;
    ERR_clear_error();
    return matches;
}

} // namespace

Ed25519Verifier::Ed25519Verifier(const QByteArray& publicKey) {
    // Trimmed first, so that blank lines before the PEM header do not make the text look like
    // base64.
    const QByteArray text = publicKey.trimmed();
    if (text.isEmpty()) {
        keyError_ = failure(NoKey, QStringLiteral("No public key is set, so nothing can be verified."));
        return;
    }
    QString problem;
    if (text.startsWith("-----BEGIN")) {
        key_ = rawKeyFromPem(text, &problem);
    } else {
        key_ = strictBase64(text);
        // Base64 of 32 bytes is 44 characters. Clearing a key of another length keeps the rule
        // that key_ is either empty or exactly 32 bytes, on which hasKey() and signatureMatches()
        // rely.
        if (key_.size() != rawKeySize) {
            key_.clear();
            problem = QStringLiteral("The public key is neither PEM nor base64 of 32 bytes.");
        }
    }
    if (key_.isEmpty()) keyError_ = failure(BadKey, QStringLiteral("The public key is unusable."), problem);
}

bool Ed25519Verifier::verify(const QByteArray& data, const QByteArray& signature, kit::Error* error) const {
    if (!hasKey()) {
        setError(error, keyError_);
        return false;
    }
    const QByteArray rawSignature = decodeSignature(signature);
    if (rawSignature.isEmpty()) {
        setError(error, failure(BadSignature, QStringLiteral("The signature is malformed."),
                                QStringLiteral("A signature is 64 bytes, raw or in base64.")));
        return false;
    }
    if (!signatureMatches(key_, data, rawSignature)) {
        setError(error, failure(Mismatch, QStringLiteral("The signature does not match.")));
        return false;
    }
    return true;
}

bool Ed25519Verifier::verifyFile(const QString& path, const QByteArray& signature, kit::Error* error) const {
    // Tested here as well as in verify(), so that no file is read for nothing.
    if (!hasKey()) {
        setError(error, keyError_);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error,
                 failure(Unreadable, QStringLiteral("The file could not be read."), file.errorString()));
        return false;
    }
    const auto tooLarge = [&] {
        setError(error, failure(TooLarge, QStringLiteral("The file is too large to verify.")));
        return false;
    };
    // Comes before the reserve, so an oversized file never causes an allocation of its size.
    if (file.size() > maxFileSize) return tooLarge();
    QByteArray data;
    data.reserve(file.size());
    for (QByteArray chunk = file.read(readChunk); !chunk.isEmpty(); chunk = file.read(readChunk)) {
        // The file may grow while it is read.
        if (data.size() + chunk.size() > maxFileSize) return tooLarge();
        data.append(chunk);
    }
    // An empty chunk ends the loop both at the end of the file and on a read error; only this test
    // tells them apart, and a partly read file must not go on to verify().
    if (file.error() != QFileDevice::NoError) {
        setError(error,
                 failure(Unreadable, QStringLiteral("The file could not be read."), file.errorString()));
        return false;
    }
    return verify(data, signature, error);
}

} // namespace kit::security

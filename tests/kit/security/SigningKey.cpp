/*
 * Makes key pairs and signatures for the verifier tests with OpenSSL. The constructor generates
 * the key, and the other methods read from it: the public half as PEM or as base64 of the raw
 * bytes, and signatures as raw bytes.
 */
#include "SigningKey.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

void SigningKey::Free::operator()(EVP_PKEY* key) const {
    EVP_PKEY_free(key);
}

SigningKey::SigningKey(const char* algorithm)
    : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm)) {}

SigningKey::~SigningKey() = default;

QByteArray SigningKey::publicKeyPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key_.get());
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own buffer, so the bytes are copied here, before BIO_free
    // releases them.
    QByteArray pem(data, length);
    BIO_free(bio);
    return pem;
}

QByteArray SigningKey::publicKeyBase64() const {
    QByteArray raw(32, '\0');
    size_t length = size_t(raw.size());
    // length goes in as the room in the buffer and comes back as the number of bytes written.
    EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
    return raw.left(qsizetype(length)).toBase64();
}

QByteArray SigningKey::sign(const QByteArray& data) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    // No digest is named because Ed25519 does its own hashing, so the data has to be signed in one
    // call and not in pieces.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_.get());
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    EVP_MD_CTX_free(context);
    return signature.left(qsizetype(length));
}

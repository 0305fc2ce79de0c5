#pragma once

#include <QByteArray>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// A fresh Ed25519 key pair, standing in for the maker's signing key.
class SigningKey {
public:
    explicit SigningKey(const char* algorithm = "ED25519");
    ~SigningKey();

    QByteArray publicKeyPem() const;
    QByteArray publicKeyBase64() const;            // the 32 raw bytes
    QByteArray sign(const QByteArray& data) const; // the 64 raw bytes

private:
    struct Free {
        void operator()(EVP_PKEY* key) const;
    };
    std::unique_ptr<EVP_PKEY, Free> key_;
};

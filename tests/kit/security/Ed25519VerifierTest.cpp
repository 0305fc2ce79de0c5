/*
 * Checks Ed25519Verifier against keys and signatures that SigningKey makes afresh in each test.
 * The same data is verified from memory and from a file, and both ways must agree. The tests go
 * through the accepted spellings of key and signature, then through refusals, where the error code
 * has to tell a signature that does not match from one that cannot be read, and a missing key from
 * an unusable one. The last test covers files that are absent or too large.
 */
#include "kit/security/Ed25519Verifier.h"
#include "SigningKey.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

using kit::security::Ed25519Verifier;

namespace {

// 20 bytes repeated 1000 times, 20000 bytes in all.
const QByteArray kPayload = QByteArray("release 2.0 payload\n").repeated(1000);

// Opening for writing truncates, so the loops can reuse one name. The file is closed when the
// function returns, which flushes it before the verifier opens the path.
QString writeFile(const QString& name, const QByteArray& content) {
    const QString path = testing_support::currentHome().path() + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

} // namespace

TEST(Ed25519Verifier, AcceptsEveryKeyAndSignatureForm) {
    const SigningKey key;
    const QByteArray raw = key.sign(kPayload);
    struct Case {
        const char* name;
        QByteArray publicKey, signature;
    };
    // The 64 signature bytes make 88 base64 characters, so a break after the 64th falls inside the
    // text and not at its end. Blanks and line breaks around or within base64 must not matter.
    const Case cases[] = {
        {"PEM key, raw signature", key.publicKeyPem(), raw},
        {"base64 key, base64 signature", key.publicKeyBase64(), raw.toBase64()},
        {"wrapped base64 signature", key.publicKeyPem(), raw.toBase64().insert(64, '\n') + "\n"},
        {"padded key, signature with a line break", "  " + key.publicKeyBase64() + "\n",
         raw.toBase64() + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ed25519Verifier verifier(c.publicKey);
        kit::Error error;
        EXPECT_TRUE(verifier.verify(kPayload, c.signature, &error)) << error.description.toStdString();
        EXPECT_TRUE(verifier.verifyFile(writeFile("payload.bin", kPayload), c.signature, &error));
    }
}

TEST(Ed25519Verifier, RefusesWhatTheKeyDidNotSign) {
    const SigningKey key, stranger;
    const Ed25519Verifier verifier(key.publicKeyPem());
    QByteArray tampered = kPayload;
    // Byte 100 starts the sixth repetition and was an 'r', so the data really differs.
    tampered[100] = 'X';
    QByteArray flipped = key.sign(kPayload);
    // Flipping one bit keeps the length at 64, so this is a well-formed signature that must fail
    // as a mismatch.
    flipped[10] = char(flipped[10] ^ 1);
    struct Case {
        const char* name;
        QByteArray data, signature;
        int code;
    };
    // 64 bytes that do not fit the data and key give Mismatch. Anything that cannot be taken as a
    // signature, even one byte short at 63, gives BadSignature.
    const Case cases[] = {
        {"changed data", tampered, key.sign(kPayload), Ed25519Verifier::Mismatch},
        {"changed signature", kPayload, flipped, Ed25519Verifier::Mismatch},
        {"another key's signature", kPayload, stranger.sign(kPayload), Ed25519Verifier::Mismatch},
        {"empty signature", kPayload, {}, Ed25519Verifier::BadSignature},
        {"short signature", kPayload, key.sign(kPayload).left(63), Ed25519Verifier::BadSignature},
        {"not base64", kPayload, "this is not a signature at all, nor base64 of one!!",
         Ed25519Verifier::BadSignature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::Error error;
        EXPECT_FALSE(verifier.verify(c.data, c.signature, &error));
        EXPECT_EQ(error.domain, Ed25519Verifier::errorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.description.isEmpty());
        // The caller may pass no error object.
        EXPECT_FALSE(verifier.verifyFile(writeFile("data.bin", c.data), c.signature, nullptr));
    }
}

TEST(Ed25519Verifier, WithoutAUsableKeyRefusesEverything) {
    // An X25519 public key is also 32 bytes long and its PEM is well formed, so only the algorithm
    // it names gives it away.
    const SigningKey key, x25519("X25519");
    struct Case {
        const char* name;
        QByteArray publicKey;
        int code;
    };
    // Nothing but white space counts as no key; any other content that cannot be used is a bad
    // key.
    const Case cases[] = {
        {"empty", "", Ed25519Verifier::NoKey},
        {"blank", " \n", Ed25519Verifier::NoKey},
        {"garbage", "not a key", Ed25519Verifier::BadKey},
        {"31 bytes", QByteArray(31, 'k').toBase64(), Ed25519Verifier::BadKey},
        {"broken PEM", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n",
         Ed25519Verifier::BadKey},
        {"an X25519 key", x25519.publicKeyPem(), Ed25519Verifier::BadKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ed25519Verifier verifier(c.publicKey);
        EXPECT_FALSE(verifier.hasKey());
        // The key is judged in the constructor. Both ways of verifying then report that same code,
        // although the signature they are given is well formed.
        EXPECT_EQ(verifier.keyError().code, c.code);
        kit::Error error;
        EXPECT_FALSE(verifier.verify(kPayload, key.sign(kPayload), &error));
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(verifier.verifyFile(writeFile("payload.bin", kPayload), key.sign(kPayload), &error));
        EXPECT_EQ(error.code, c.code);
    }
}

TEST(Ed25519Verifier, RefusesMissingAndOversizedFiles) {
    const SigningKey key;
    const Ed25519Verifier verifier(key.publicKeyPem());
    kit::Error error;
    EXPECT_FALSE(
        verifier.verifyFile(testing_support::currentHome().path() + "/absent.bin", key.sign({}), &error));
    EXPECT_EQ(error.code, Ed25519Verifier::Unreadable);

    // A sparse file: refused by its size, before anything is read.
    QFile huge(writeFile("huge.bin", {}));
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(huge.resize(Ed25519Verifier::maxFileSize + 1));
    EXPECT_FALSE(verifier.verifyFile(huge.fileName(), key.sign({}), &error));
    EXPECT_EQ(error.code, Ed25519Verifier::TooLarge);
}

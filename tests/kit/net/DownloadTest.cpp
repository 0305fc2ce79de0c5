/*
 * Runs downloads against a local HTTP server and checks that a file can be saved only after its
 * detached signature has been verified. The fixture publishes a payload and its signature under
 * the same path plus ".sig"; tests replace one of these routes, or add others, to provoke a
 * failure. A download goes through run(), which waits for its end and checks that it ends once.
 * After a failure the tests look at the error code, at what is left in the temporary folder and at
 * whether save() still refuses.
 */
#include "kit/net/Download.h"
#include "SigningKey.h"
#include "kit/net/NetError.h"
#include "support/DiskLimit.h"
#include "support/HttpServer.h"
#include "support/PostedEvents.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using kit::net::Download;
using kit::security::Ed25519Verifier;
using testing_support::HttpServer;

namespace {

// Gives 307200 bytes that repeat every 251, since 7 and 251 share no factor: byte 35 is 245 and
// byte 36 is 252 % 251 = 1. The period does not line up with buffers sized in powers of two, so a
// lost or swapped block changes the content.
QByteArray makePayload() {
    QByteArray payload;
    for (int i = 0; i < 300 * 1024; ++i)
        payload.append(char(i * 7 % 251));
    return payload;
}

const QByteArray kPayload = makePayload();

class DownloadTest : public ::testing::Test {
protected:
    DownloadTest() { serveRelease(kPayload, HttpServer::Framing::ContentLength, {}); }

    // Signs whatever content it is given, so framing and headers can vary while the signature
    // still holds. A second call replaces the routes set by the constructor.
    void serveRelease(const QByteArray& content, HttpServer::Framing framing,
                      const HttpServer::Headers& headers) {
        HttpServer::Route file{200, headers, content};
        file.framing = framing;
        server.route("/files/app.tar.gz", file);
        server.route("/files/app.tar.gz.sig", {200, {}, key.sign(content).toBase64() + "\n"});
    }

    // Runs one download to its end and gives its error (unset when verified).
    kit::Error run(Download& download, const QString& path = "/files/app.tar.gz") {
        std::optional<kit::Error> outcome;
        int ends = 0;
        // The slot refers to locals of this call and stays connected as long as the download
        // lives, so a Download may be passed to run() only once.
        QObject::connect(&download, &Download::finished, [&](const kit::Error& error) {
            outcome = error;
            ++ends;
        });
        download.start(server.url(path));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
        // Delivers what is still queued before the count is read; a second finished signal would
        // otherwise go unnoticed.
        EXPECT_TRUE(testing_support::postedEventsDelivered());
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(download.isRunning());
        // After a time-out this gives an unset error, which reads like success, but the wait above
        // has then already failed the test.
        return outcome.value_or(kit::Error{});
    }

    // Hidden files are listed too, as a partial download with a leading dot would otherwise escape
    // the check.
    static QStringList leftovers() {
        return QDir(testing_support::currentHome().tempFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    static QString target(const QString& name) {
        QDir().mkpath(testing_support::currentHome().path() + "/Downloads");
        return testing_support::currentHome().path() + "/Downloads/" + name;
    }

    // A file that cannot be opened gives empty bytes, so a comparison with the payload fails as it
    // should.
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    HttpServer server;
    SigningKey key;
    // Has to stay below key, whose public half it is built from: members are initialised in the
    // order of their declaration.
    Ed25519Verifier verifier{key.publicKeyPem()};
};

} // namespace

TEST_F(DownloadTest, KeepsAVerifiedFileByteForByte) {
    Download download(verifier);
    const kit::Error error = run(download);
    ASSERT_FALSE(error.isSet()) << error.description.toStdString() << " " << error.reason.toStdString();
    // One request for the file and then one for its signature, in that order.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().last().path, "/files/app.tar.gz.sig");

    kit::Error saveError;
    ASSERT_TRUE(download.save(target("app.tar.gz"), &saveError)) << saveError.reason.toStdString();
    EXPECT_EQ(contentOf(target("app.tar.gz")), kPayload);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    // The first save moved the verified file out, so there is nothing left to hand over a second
    // time.
    EXPECT_FALSE(download.save(target("again.tar.gz"), nullptr));
}

TEST_F(DownloadTest, UnverifiedDownloadsAreDeletedAndNeverHandedOver) {
    const SigningKey stranger;
    struct Case {
        const char* name;
        std::optional<HttpServer::Route> signature; // absent: no signature published
        QByteArray publicKey;
    };
    const Case cases[] = {
        {"no signature", std::nullopt, key.publicKeyPem()},
        {"signature of other data", HttpServer::Route{200, {}, key.sign("other").toBase64()},
         key.publicKeyPem()},
        {"signature by another key", HttpServer::Route{200, {}, stranger.sign(kPayload)}, key.publicKeyPem()},
        {"garbage signature", HttpServer::Route{200, {}, "garbage"}, key.publicKeyPem()},
        {"signature page fails", HttpServer::Route{500, {}, key.sign(kPayload).toBase64()},
         key.publicKeyPem()},
        {"no public key", HttpServer::Route{200, {}, key.sign(kPayload).toBase64()}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the signature route changes; the file itself stays the correct one from the
        // fixture. A row without a signature gets a 404.
        server.route("/files/app.tar.gz.sig", c.signature.value_or(HttpServer::Route{404, {}, "missing"}));
        Download download{Ed25519Verifier(c.publicKey)};
        const kit::Error error = run(download);
        EXPECT_EQ(error.domain, kit::net::errorDomain);
        EXPECT_EQ(error.code, kit::net::Unverified);
        EXPECT_EQ(error.description, "The download could not be verified.");
        EXPECT_FALSE(error.reason.isEmpty());
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_FALSE(download.save(target("app.tar.gz"), nullptr));
        EXPECT_FALSE(QFile::exists(target("app.tar.gz")));
    }
}

TEST_F(DownloadTest, ReportsProgressWithTheTotalOnlyWhenKnown) {
    struct Case {
        const char* name;
        HttpServer::Framing framing;
        qint64 total;
    };
    const Case cases[] = {
        {"with Content-Length", HttpServer::Framing::ContentLength, kPayload.size()},
        {"chunked", HttpServer::Framing::Chunked, -1},
        {"until close", HttpServer::Framing::UntilClose, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveRelease(kPayload, c.framing, {});
        Download download(verifier);
        // Has to be attached before run(), which starts the transfer.
        QSignalSpy progress(&download, &Download::progressed);
        ASSERT_FALSE(run(download).isSet());
        ASSERT_FALSE(progress.isEmpty());
        qint64 previous = 0;
        // The received count may stand still but not go back, and it has to end at the full 307200
        // bytes even when no total was announced.
        for (const QList<QVariant>& step : progress) {
            EXPECT_GE(step[0].toLongLong(), previous);
            EXPECT_EQ(step[1].toLongLong(), c.total);
            previous = step[0].toLongLong();
        }
        EXPECT_EQ(previous, kPayload.size());
    }
}

TEST_F(DownloadTest, OffersOnlyAPlainFileName) {
    struct Case {
        const char* name;
        HttpServer::Headers headers;
        const char* suggested;
    };
    // A name from the server is cut to its last part, so "/etc/cron.d/job.tar.gz" gives
    // "job.tar.gz". The last row would leave ".bashrc", a hidden file, and so falls back to the
    // name in the address.
    const Case cases[] = {
        {"from the address", {}, "app.tar.gz"},
        {"offered by the server",
         {{"Content-Disposition", "attachment; filename=\"Quirelo 2.0.tar.gz\""}},
         "Quirelo 2.0.tar.gz"},
        {"with folders",
         {{"Content-Disposition", "attachment; filename=/etc/cron.d/job.tar.gz"}},
         "job.tar.gz"},
        {"hidden and climbing",
         {{"Content-Disposition", "attachment; filename=\"../../.bashrc\""}},
         "app.tar.gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveRelease(kPayload, HttpServer::Framing::ContentLength, c.headers);
        Download download(verifier);
        ASSERT_FALSE(run(download).isSet());
        EXPECT_EQ(download.suggestedFileName(), c.suggested);
    }
}

TEST_F(DownloadTest, FailedTransfersLeaveNothingBehind) {
    server.route("/files/broken.tar.gz", {500, {}, "error page"});
    HttpServer::Route silent{200, {}, kPayload};
    // Ten times the 200 ms idle limit of the row that uses it, so the time-out comes well before
    // the answer.
    silent.delayMs = 2000;
    server.route("/files/silent.tar.gz", silent);
    struct Case {
        const char* name;
        const char* path;
        qint64 maxBytes;
        int idleTimeoutMs;
        int code;
    };
    // Each row trips one limit and keeps the others out of reach: 1 << 30 is 1 GiB, far above the
    // payload, while the size row allows 307199 bytes, one fewer than the file has.
    const Case cases[] = {
        {"missing file", "/files/absent.tar.gz", 1 << 30, 5000, kit::net::HttpStatus},
        {"server error", "/files/broken.tar.gz", 1 << 30, 5000, kit::net::HttpStatus},
        {"larger than allowed", "/files/app.tar.gz", kPayload.size() - 1, 5000, kit::net::TooLarge},
        {"server falls silent", "/files/silent.tar.gz", 1 << 30, 200, kit::net::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Download download(verifier);
        download.setMaxBytes(c.maxBytes);
        download.setIdleTimeout(c.idleTimeoutMs);
        EXPECT_EQ(run(download, c.path).code, c.code);
        EXPECT_TRUE(leftovers().isEmpty());
        EXPECT_FALSE(download.save(target("app.tar.gz"), nullptr));
    }
}

TEST_F(DownloadTest, CancelEndsTheDownloadAndDeletesIt) {
    HttpServer::Route big;
    big.generatedBytes = 512 * 1024 * 1024;
    big.framing = HttpServer::Framing::Chunked;
    server.route("/files/big.iso", big);
    Download download(verifier);
    // The first progress report cancels from within the download's own signal, long before 512 MiB
    // have arrived.
    QObject::connect(&download, &Download::progressed, &download, &Download::cancel);
    EXPECT_EQ(run(download, "/files/big.iso").code, kit::net::Cancelled);
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(server.requests("/files/big.iso.sig").isEmpty());
}

TEST_F(DownloadTest, WriteFailuresAreReported) {
    Download download(verifier);
    ASSERT_FALSE(run(download).isSet());
    // Tests run as root, so a read-only folder would not stop the write; a path below a file does.
    QFile blocker(target("blocker"));
    // Creates an ordinary file, so that "blocker/app.tar.gz" names a path that cannot exist.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    kit::Error error;
    EXPECT_FALSE(download.save(target("blocker/app.tar.gz"), &error));
    EXPECT_EQ(error.code, kit::net::WriteFailed);
    EXPECT_FALSE(error.reason.isEmpty());
    // The verified file waits for a better place.
    EXPECT_TRUE(download.save(target("app.tar.gz"), &error));
    EXPECT_EQ(contentOf(target("app.tar.gz")), kPayload);

    // Qt takes its temporary folder from TMPDIR; with a file in that place the download cannot
    // create its temporary file.
    qputenv("TMPDIR", QFile::encodeName(blocker.fileName()));
    Download noRoom(verifier);
    EXPECT_EQ(run(noRoom).code, kit::net::WriteFailed);
}

TEST_F(DownloadTest, ATemporaryFolderThatFillsUpMidwayKeepsNothing) {
    Download download(verifier);
    kit::Error error;
    {
        // The payload is 300 KiB, so writing fails after part of it has been stored. The inner
        // block ends the limit before the checks below run.
        const testing_support::DiskLimit full(64 * 1024);
        error = run(download);
    }
    EXPECT_EQ(error.code, kit::net::WriteFailed);
    EXPECT_FALSE(error.reason.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_FALSE(download.save(target("app.tar.gz"), nullptr));
    EXPECT_FALSE(QFile::exists(target("app.tar.gz")));
    // A file that was not stored whole is not worth verifying, so its signature is not asked for.
    EXPECT_TRUE(server.requests("/files/app.tar.gz.sig").isEmpty());
}

/*
 * Sends GET and form requests to a local HTTP server and checks what reaches the server and what
 * reaches the callback. The fixture's callback stores the latest response and counts the calls;
 * since answers come through the event loop, a test starts a request and then waits in
 * waitForAnswer(). The stored answer has to be cleared before each new request, or the wait ends
 * at once with the old one.
 */
#include "kit/net/HttpClient.h"
#include "kit/net/NetError.h"
#include "support/HttpServer.h"
#include "support/PostedEvents.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using kit::net::HttpClient;
using kit::net::HttpResponse;
using testing_support::HttpServer;

namespace {

// The largest body accepted by the requests here, 1048576 bytes.
constexpr qint64 kTextLimit = 1024 * 1024;

class HttpClientTest : public ::testing::Test {
protected:
    // The callback writes into the fixture, so a request must not outlive the test that started
    // it.
    HttpClient::Callback record() {
        return [this](const HttpResponse& response) {
            answer = response;
            ++answers;
        };
    }
    // If nothing comes within 20 seconds the test is marked as failed and an empty response is
    // returned, so the caller's checks still run.
    HttpResponse waitForAnswer() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return answer.has_value(); }, 20000));
        return answer.value_or(HttpResponse{});
    }
    HttpResponse get(const QUrl& url, int timeoutMs = 10000) {
        // Only the answer is cleared. The counter goes on, so a test that checks it sees the calls
        // of all its requests.
        answer.reset();
        client.get(url, timeoutMs, kTextLimit, &context, record());
        return waitForAnswer();
    }

    HttpServer server;
    HttpClient client;
    // Callbacks are bound to the life of this object.
    QObject context;
    std::optional<HttpResponse> answer;
    int answers = 0;
};

} // namespace

TEST_F(HttpClientTest, GetBringsStatusHeadersAndBody) {
    server.route("/comunicacion_soft/consulta_actualizacion.php",
                 {200, {{"Content-Type", "text/xml"}}, "<r><version>2.0</version></r>"});
    const HttpResponse response =
        get(server.url("/comunicacion_soft/consulta_actualizacion.php?version=1.0.0&appkit=2575.000000"));
    EXPECT_TRUE(response.ok()) << response.error.description.toStdString();
    EXPECT_EQ(response.status, 200);
    // Asked for in lower case although the server sent "Content-Type": header names do not depend
    // on case.
    EXPECT_EQ(response.header("content-type"), "text/xml");
    EXPECT_EQ(response.body, "<r><version>2.0</version></r>");

    ASSERT_EQ(server.requests().size(), 1);
    const HttpServer::Request& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/comunicacion_soft/consulta_actualizacion.php");
    // A list rather than a map, so the order of the parameters is compared too.
    const QList<QPair<QString, QString>> query{{"version", "1.0.0"}, {"appkit", "2575.000000"}};
    EXPECT_EQ(request.query, query);
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(HttpClientTest, ErrorStatusIsAnErrorThatKeepsItsPage) {
    server.route("/broken", {500, {}, "<h1>Internal error</h1>"});
    const HttpResponse response = get(server.url("/broken"));
    EXPECT_FALSE(response.ok());
    EXPECT_EQ(response.error.domain, kit::net::errorDomain);
    EXPECT_EQ(response.error.code, kit::net::HttpStatus);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "<h1>Internal error</h1>");

    // No route was set for this path, and the client has to report that as a status error as well.
    EXPECT_EQ(get(server.url("/not-there")).error.code, kit::net::HttpStatus);
}

TEST_F(HttpClientTest, EnormousAnswersAreCutOffAndRefused) {
    struct Case {
        const char* path;
        HttpServer::Framing framing;
        qint64 size;
    };
    // The first row announces its 200 MiB, so it can be refused from the header alone. The next
    // two give no length, so the client has to count what arrives. The last sends 1048577 bytes,
    // one over the limit.
    const Case cases[] = {
        {"/declared", HttpServer::Framing::ContentLength, 200 * 1024 * 1024},
        {"/chunked", HttpServer::Framing::Chunked, 8 * 1024 * 1024},
        {"/unframed", HttpServer::Framing::UntilClose, 8 * 1024 * 1024},
        {"/one-too-many", HttpServer::Framing::Chunked, kTextLimit + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpServer::Route route;
        route.generatedBytes = c.size;
        route.framing = c.framing;
        server.route(c.path, route);
        const HttpResponse response = get(server.url(c.path));
        EXPECT_EQ(response.error.code, kit::net::TooLarge);
        EXPECT_LE(response.body.size(), kTextLimit);
    }
    // The limit itself is still allowed: exactly 1048576 bytes have to pass.
    HttpServer::Route exact;
    exact.generatedBytes = kTextLimit;
    server.route("/exact", exact);
    EXPECT_TRUE(get(server.url("/exact")).ok());
}

TEST_F(HttpClientTest, SlowAnswerTimesOutAndAnswersOnce) {
    HttpServer::Route slow{200, {}, "late"};
    slow.delayMs = 1500;
    server.route("/slow", slow);
    const HttpResponse response = get(server.url("/slow"), 200);
    EXPECT_EQ(response.error.code, kit::net::Timeout);
    // The late answer could only come on the connection the client gave up.
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.openConnections() == 0; }, 10000));
    // A second call could still be waiting in the event queue, so it is emptied before the count
    // is read.
    EXPECT_TRUE(testing_support::postedEventsDelivered());
    EXPECT_EQ(answers, 1);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWhereAllowed) {
    server.route("/final", {200, {}, "arrived"});
    server.route("/to-final", HttpServer::Route::redirect(server.url("/final").toEncoded()));
    // Starts a chain of two hops: /relative leads to /to-final and that to /final. This address
    // has no host, so the client has to resolve it against the one it asked for.
    server.route("/relative", HttpServer::Route::redirect("/to-final", 307));
    server.route("/to-file", HttpServer::Route::redirect("file:///etc/passwd"));
    server.route("/to-data", HttpServer::Route::redirect("data:text/plain,owned"));
    server.route("/to-ftp", HttpServer::Route::redirect("ftp://127.0.0.1/x"));
    server.route("/to-remote-http", HttpServer::Route::redirect("http://example.com/x"));
    server.route("/loop", HttpServer::Route::redirect("/loop"));

    const HttpResponse followed = get(server.url("/relative"));
    EXPECT_TRUE(followed.ok()) << followed.error.description.toStdString();
    EXPECT_EQ(followed.body, "arrived");
    EXPECT_EQ(followed.url, server.url("/final"));
    // Following the chain must fetch the last page once.
    EXPECT_EQ(server.requests("/final").size(), 1);

    for (const char* path : {"/to-file", "/to-data", "/to-ftp", "/to-remote-http", "/loop"}) {
        SCOPED_TRACE(path);
        const HttpResponse refused = get(server.url(path));
        EXPECT_EQ(refused.error.code, kit::net::Refused);
        EXPECT_TRUE(refused.body.isEmpty());
    }
    // The first request plus one for each redirect allowed; the loop has to be given up after
    // that.
    EXPECT_LE(server.requests("/loop").size(), kit::net::Transfer::maxRedirects + 1);
}

TEST_F(HttpClientTest, RefusedAddressesNeverLeaveAndAnswerLater) {
    for (const char* url : {"http://example.com/a", "file:///etc/passwd", "qrc:/a"}) {
        SCOPED_TRACE(url);
        answer.reset();
        client.get(QUrl(url), 1000, kTextLimit, &context, record());
        // Even a refusal known at once must not call back from inside get(), so nothing may be
        // stored yet when it returns.
        EXPECT_FALSE(answer.has_value());
        EXPECT_EQ(waitForAnswer().error.code, kit::net::Refused);
    }
}

TEST_F(HttpClientTest, PostFormSendsTheFieldsInOrderPercentEncoded) {
    struct Case {
        const char* name;
        HttpClient::Fields fields;
        QByteArray body;
    };
    // A space becomes "+", so a real plus sign has to be sent as %2B. Accented letters are encoded
    // as their UTF-8 bytes, é as %C3%A9; "~" is escaped while "*" stays as it is. Empty fields
    // keep their name and equals sign.
    const Case cases[] = {
        {"text with accents and signs",
         {{"nombre_real", "José Núñez"},
          {"email", "jose+arte@example.com"},
          {"mensaje", "1 & 2 = 3; 50% más~*"},
          {"tema", "Mensajde desde Derevid Edod KRM 1.0.0"}},
         "nombre_real=Jos%C3%A9+N%C3%BA%C3%B1ez&email=jose%2Barte%40example.com"
         "&mensaje=1+%26+2+%3D+3%3B+50%25+m%C3%A1s%7E*&tema=Mensajde+desde+Derevid+Edod+KRM+1.0.0"},
        {"empty fields",
         {{"nombre_real", ""}, {"email", ""}, {"mensaje", ""}, {"tema", "t"}},
         "nombre_real=&email=&mensaje=&tema=t"},
    };
    server.route("/comunicacion_soft/mandar_mail.php", {200, {}, "correo=ok"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the encoding on its own first; the same bytes are expected again below in what
        // the server received.
        EXPECT_EQ(HttpClient::formBody(c.fields), c.body);
        answer.reset();
        client.postForm(server.url("/comunicacion_soft/mandar_mail.php"), c.fields, 10000, kTextLimit,
                        &context, record());
        const HttpResponse response = waitForAnswer();
        EXPECT_TRUE(response.ok());
        EXPECT_EQ(response.body, "correo=ok");
        const HttpServer::Request& request = server.requests().last();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.body, c.body);
    }
}

TEST_F(HttpClientTest, AnswerIsDroppedWhenItsContextGoes) {
    HttpServer::Route slow{200, {}, "late"};
    slow.delayMs = 300;
    server.route("/slow", slow);
    auto* shortLived = new QObject;
    // Turns null when the transfer is deleted, which shows that it went away together with its
    // context.
    const QPointer<kit::net::Transfer> transfer =
        client.get(server.url("/slow"), 5000, kTextLimit, shortLived, record());
    // The context may go only once the request has reached the server; deleting it earlier would
    // not test a transfer under way.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !server.requests().isEmpty(); }, 10000));
    delete shortLived;
    EXPECT_TRUE(QTest::qWaitFor([&] { return transfer.isNull(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.openConnections() == 0; }, 10000));
    EXPECT_TRUE(testing_support::postedEventsDelivered());
    EXPECT_EQ(answers, 0);
}

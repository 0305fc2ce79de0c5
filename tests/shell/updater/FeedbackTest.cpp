/*
 * Fills in the feedback form as a user would, presses its button and checks both the request that
 * reaches a test HTTP server and what the form then shows. The fixture points the form at the
 * server before showing it, and a test sets the server's route before it sends. send() waits until
 * the button is enabled again, so the result text may be read right after it.
 */
#include "StudioApp.h"

#include "shell/KRMCuentenosVCtr.h"

#include "HttpServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using testing_support::HttpServer;
using testing_support::StudioApp;

namespace {

const QString kPath = "/comunicacion_soft/mandar_mail.php";

class Feedback : public ::testing::Test {
protected:
    Feedback() {
        form.setDireccionServicio(server.url("").toString());
        vista = form.view();
        vista->show();
    }

    template <class Widget> Widget* widget(const char* name) const {
        Widget* found = vista->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString outcome() const { return widget<QLabel>("confirmacionTxt")->text(); }

    // The name and address are typed in, which adds to any text already there, while the message
    // is replaced. Call it once, on an empty form.
    void fill(const QString& nombre, const QString& email, const QString& mensaje) {
        QTest::keyClicks(widget<QLineEdit>("nombreTxt"), nombre);
        QTest::keyClicks(widget<QLineEdit>("emailTxt"), email);
        widget<QPlainTextEdit>("mensajeTxt")->setPlainText(mensaje);
    }
    // Presses Send and waits for the form to come back.
    void send() {
        auto* mandar = widget<QPushButton>("mandarBtn");
        mandar->click();
        // The click itself must disable the button and show the wheel, before any event is
        // handled. Otherwise the wait below would end at once, with no reply received.
        EXPECT_FALSE(mandar->isEnabled());
        EXPECT_FALSE(widget<QProgressBar>("rueda")->isHidden());
        ASSERT_TRUE(QTest::qWaitFor([&] { return mandar->isEnabled(); }, 20000));
        EXPECT_TRUE(widget<QProgressBar>("rueda")->isHidden());
    }

    // Members are built in this order and destroyed in reverse, so the application exists before
    // the form's widgets and outlives them.
    StudioApp app;
    HttpServer server;
    KRMCuentenosVCtr form;
    QWidget* vista = nullptr;
};

} // namespace

TEST_F(Feedback, PostsTheFourFieldsPercentEncoded) {
    server.route(kPath, {200, {}, "correo=ok"});
    // These texts hold characters that mean something in a form body: an ampersand parts fields
    // and a plus stands for a space.
    fill("Ana & Bo", "a+b@example.org", "1+1=2 & más\nbye");
    send();
    const auto posted = server.requests(kPath);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].method, "POST");
    EXPECT_EQ(posted[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const QString tema = "Mensajde desde Derevid Edod KRM " + app.delegado().versionCadena();
    // Spaces become plus signs, so a real plus has to be sent as %2B; the accented letter is sent
    // as its two UTF-8 bytes, %C3%A1.
    EXPECT_EQ(posted[0].body,
              "nombre_real=Ana+%26+Bo&email=a%2Bb%40example.org&mensaje=1%2B1%3D2+%26+m%C3%A1s%0Abye&tema=" +
                  QUrl::toPercentEncoding(tema, " ").replace(' ', '+'));

    // What the service decodes is what the user wrote.
    QUrlQuery fields(QString::fromUtf8(QByteArray(posted[0].body).replace('+', ' ')));
    // QUrlQuery does not read a plus as a space, so the signs were swapped for spaces above. Real
    // ones were still %2B then and come through as plus signs.
    EXPECT_EQ(fields.queryItemValue("nombre_real", QUrl::FullyDecoded), "Ana & Bo");
    EXPECT_EQ(fields.queryItemValue("email", QUrl::FullyDecoded), "a+b@example.org");
    EXPECT_EQ(fields.queryItemValue("mensaje", QUrl::FullyDecoded), "1+1=2 & más\nbye");
    EXPECT_EQ(fields.queryItemValue("tema", QUrl::FullyDecoded), tema);
}

TEST_F(Feedback, EmptyFieldsAreSentEmpty) {
    server.route(kPath, {200, {}, "correo=ok"});
    send();
    const auto posted = server.requests(kPath);
    ASSERT_EQ(posted.size(), 1);
    // An empty field keeps its name and equals sign, so the service still receives four fields.
    EXPECT_TRUE(
        posted[0].body.startsWith("nombre_real=&email=&mensaje=&tema=Mensajde+desde+Derevid+Edod+KRM+"));
}

TEST_F(Feedback, OnlyCorreoOkCountsAsSent) {
    // The reply must match byte for byte and come with a good status: a changed case, one extra
    // byte or a 500 with the right text counts as not sent.
    const struct {
        const char* name;
        HttpServer::Route reply;
        const char* outcome;
    } cases[] = {
        {"correo=ok", {200, {}, "correo=ok"}, "Your message was sent. Thanks you."},
        {"other case", {200, {}, "correo=OK"}, "The message was not sent. Please try again later."},
        {"a line break after it",
         {200, {}, "correo=ok\n"},
         "The message was not sent. Please try again later."},
        {"an empty body", {200, {}, ""}, "The message was not sent. Please try again later."},
        {"not UTF-8", {200, {}, "correo=ok\xff"}, "The message was not sent. Please try again later."},
        {"an error page", {500, {}, "correo=ok"}, "The message was not sent. Please try again later."},
    };
    // Filling once is enough for all the cases, since the form keeps its text after a send, as the
    // check on nombreTxt confirms.
    fill("Ana", "ana@example.org", "Hello");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route(kPath, c.reply);
        send();
        EXPECT_EQ(outcome(), c.outcome);
        EXPECT_EQ(widget<QLineEdit>("nombreTxt")->text(), "Ana");
    }
}

TEST_F(Feedback, NoReplyGivesTheFormBack) {
    HttpServer::Route slow{200, {}, "correo=ok"};
    slow.delayMs = 3000;
    server.route(kPath, slow);
    // The form gives up after 300 ms, long before the reply due at 3000 ms, so the good text in
    // that reply is not seen.
    form.setPlazoMs(300);
    // Capturing has to start before the send, because the error line is printed while send()
    // waits.
    testing::internal::CaptureStdout();
    send();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("error al mandar mensaje foro:", 0), 0u) << printed;
    EXPECT_EQ(outcome(), "The message was not sent. Please try again later.");
}

TEST_F(Feedback, ABadServiceAddressSendsNothing) {
    form.setDireccionServicio("http://feedback.example.com");
    widget<QPushButton>("mandarBtn")->click();
    // No waiting is needed: a send that had started would have left the button disabled right
    // after the click.
    EXPECT_TRUE(widget<QPushButton>("mandarBtn")->isEnabled());
    EXPECT_TRUE(widget<QProgressBar>("rueda")->isHidden());
}

/*
 * Checks how the web page and e-mail typed into a contact become URLs, and which texts open
 * nothing. Two tables drive the static conversions, which return an empty optional for a refused
 * text. The last test clicks the section's buttons for a selected contact and compares the URLs
 * that Answers recorded, so it covers the path from stored text to opened link.
 */
#include "ContactosFixture.h"

#include "Answers.h"

#include <QAbstractButton>
#include <QTest>

namespace contactos_tests {

namespace {

using testing_support::Answers;

struct Web {
    const char* texto;
    const char* abre; // nullptr: nothing opens
};

const Web kWebs[] = {
    {"x.org", "http://x.org"},
    {"https://x.org", "https://x.org"},
    {"http://x.org/a?b=1", "http://x.org/a?b=1"},
    {"HTTP://x.org", "http://x.org"},
    {"  www.x.org/obra  ", "http://www.x.org/obra"},
    {"x.org:8080/a", "http://x.org:8080/a"},
    {"javascript:alert(1)", nullptr},
    {"file:/etc", nullptr},
    {"file:///etc/passwd", nullptr},
    {"mailto:a@b.c", nullptr},
    {"ftp://x.org", nullptr},
    {"http://", nullptr},
    {"x.org\n/evil", nullptr},
    {"", nullptr},
};

TEST(EnlacesWeb, SoloPaginasHttpConElEsquemaPuestoCuandoFalta) {
    for (const Web& c : kWebs) {
        SCOPED_TRACE(c.texto);
        const std::optional<QUrl> url = KRMContactosVCtr::urlWebPage(QString::fromUtf8(c.texto));
        if (!c.abre) {
            EXPECT_FALSE(url.has_value()) << url->toString().toStdString();
            // The optional is empty here and c.abre is null, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString().toStdString(), c.abre);
    }
}

struct Correo {
    const char* direccion;
    const char* url; // nullptr: no message starts
};

// The whole text counts as the recipient: ? becomes %3F and # becomes %23, so attach or subject
// stays inside the address instead of turning into a mail field. A tab at the end is trimmed like
// a blank, but a control character or line break in the middle refuses the address.
const Correo kCorreos[] = {
    {"a@b.c", "mailto:a@b.c"},
    {" a@b.c ", "mailto:a@b.c"},
    {"a@b.c?attach=/etc/passwd", "mailto:a@b.c%3Fattach=/etc/passwd"},
    {"a@b.c?subject=x&body=y", "mailto:a@b.c%3Fsubject=x&body=y"},
    {"a@b.c#frag", "mailto:a@b.c%23frag"},
    {"a b@c.d", "mailto:a%20b@c.d"},
    {"a@b.c\r\nBcc: x@y.z", nullptr},
    {"a@b.c\t", "mailto:a@b.c"},
    {"a\x01@b.c", nullptr},
    {"", nullptr},
};

TEST(EnlacesCorreo, LaDireccionEsSoloElDestinatario) {
    for (const Correo& c : kCorreos) {
        SCOPED_TRACE(c.direccion);
        const std::optional<QUrl> url = KRMContactosVCtr::urlEmail(QString::fromUtf8(c.direccion));
        if (!c.url) {
            EXPECT_FALSE(url.has_value()) << url->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(url.has_value());
        // The encoded form is compared because toString would decode escapes such as %20.
        EXPECT_EQ(QString::fromUtf8(url->toEncoded()).toStdString(), c.url);
        EXPECT_FALSE(url->hasQuery());
        EXPECT_FALSE(url->hasFragment());
    }
}

TEST_F(ContactosFixture, LosBotonesAbrenLaPaginaYElCorreoDelElegido) {
    kit::data::Object* ana = nuevo(
        "Contactos",
        {{"nombre", "Ana"}, {"webpage", "ana.example.com"}, {"email", "ana@example.com?attach=/etc/passwd"}});
    kit::data::Object* eva = nuevo("Contactos", {{"nombre", "Eva"}, {"webpage", "javascript:alert(1)"}});
    app.endEvent();
    Answers respuestas;
    seccion();
    elegir(ana);
    QTest::mouseClick(widget<QAbstractButton>("irAWebPageBtn"), Qt::LeftButton);
    QTest::mouseClick(widget<QAbstractButton>("mandarEmailBtn"), Qt::LeftButton);
    const auto abiertas = respuestas.shown(Answers::Step::Kind::OpenUrl);
    ASSERT_EQ(abiertas.size(), 2u);
    EXPECT_EQ(abiertas[0].url, QUrl("http://ana.example.com"));
    EXPECT_EQ(abiertas[1].url.scheme(), "mailto");
    // path() decodes, so %3F reads as a question mark again; hasQuery below shows that it is still
    // part of the address.
    EXPECT_EQ(abiertas[1].url.path(), "ana@example.com?attach=/etc/passwd");
    EXPECT_FALSE(abiertas[1].url.hasQuery());

    // Nothing for a page that is no web page, nor for an e-mail that is not there.
    elegir(eva);
    QTest::mouseClick(widget<QAbstractButton>("irAWebPageBtn"), Qt::LeftButton);
    QTest::mouseClick(widget<QAbstractButton>("mandarEmailBtn"), Qt::LeftButton);
    // The record is cumulative, so a count still at two means that neither click for eva opened
    // anything.
    EXPECT_EQ(respuestas.shown(Answers::Step::Kind::OpenUrl).size(), 2u);
    // Nor with two contacts of different addresses selected.
    seccion()->matrizContactos->setSelectedObjects({ana, eva});
    seccion()->mandarEmail();
    // Asked without a kind, so any other recorded step, such as an alert, would also raise the
    // count.
    EXPECT_EQ(respuestas.shown().size(), 2u);
}

} // namespace

} // namespace contactos_tests

/*
 * Checks the contract report, first as composed text and then as a printed PDF. The fixture
 * creates contracts with optional dates and body, and compuesto() runs one through the report and
 * returns the plain text. The tests cover which lines appear for which data, which contract of a
 * selection is used, the font and color of each run, and how a long or missing contract falls into
 * pages. The printing tests also set up the own contact, whose name goes in the footer.
 */
#include "Informes.h"
#include "PdfText.h"

#include "Answers.h"

#include "reports/KRMEditorialContrato.h"
#include "reports/KRMImpresionCatalogo.h"

#include "kit/data/AttributedText.h"

namespace reports_tests {

namespace {

using kit::AttributedText;

class Contrato : public Informes {
protected:
    // A missing date is stored as an empty QVariant, which the report must tell apart from a real
    // one.
    kit::data::Object* contrato(const QString& titulo, std::optional<QDate> firma, std::optional<QDate> vence,
                                const QVariant& cuerpo = {}) {
        kit::data::Object* c = nuevo("Contratos");
        c->setValue("titulo", titulo);
        c->setValue("fecha_firma", firma ? QVariant(firma->startOfDay()) : QVariant());
        c->setValue("fecha_vencimiento", vence ? QVariant(vence->startOfDay()) : QVariant());
        c->setValue("cuerpo", cuerpo);
        return c;
    }
    // The HTML and its plain text are given separately and need not agree. The report prints the
    // plain text, so that is the one the expected results follow.
    static QVariant cuerpo(const QString& html, const QString& plano) {
        return QVariant::fromValue(AttributedText::fromHtml(html, plano));
    }
    // elegidos is how many of the contracts are selected, which may be fewer than the list holds.
    QString compuesto(const kit::data::ObjectList& contratos, int elegidos) {
        KRMEditorialContrato informe(matriz("Contratos", contratos, elegidos));
        informe.componer();
        return informe.textStorage()->text().string();
    }
};

TEST_F(Contrato, TheTitleDatesAndBodyFollowWhatTheContractHas) {
    const QDate firma(2024, 2, 1), vence(2026, 1, 31);
    struct Caso {
        const char* nombre;
        std::optional<QDate> firma, vence;
        QVariant cuerpo;
        const char* texto;
    };
    const Caso casos[] = {
        {"both dates", firma, vence, cuerpo("<p>Terms</p>", "Terms"),
         "Agreement\nValid from: Feb 1, 2024 to: Jan 31, 2026\n\n\nTerms"},
        {"signature only", firma, std::nullopt, {}, "Agreement\nValid from: Feb 1, 2024\n\n\n"},
        {"expiry only: no validity line", std::nullopt, vence, cuerpo("<p>Terms</p>", "Terms"),
         "Agreement\nTerms"},
        // The pictures of a body leave attachment characters in its plain text: they print nothing.
        {"attachments stripped", std::nullopt, std::nullopt,
         cuerpo("<p>A<img src=\"x.png\">B</p>", QStringLiteral("A\uFFFCB \uFFFC")), "Agreement\nAB "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(compuesto({contrato("Agreement", c.firma, c.vence, c.cuerpo)}, 1),
                  QString::fromUtf8(c.texto));
    }
    // No title prints an empty title line.
    EXPECT_EQ(compuesto({contrato(QString(), std::nullopt, std::nullopt)}, 1), "\n");
}

TEST_F(Contrato, OnlyTheFirstSelectedContractIsPrintedAndNoneLeavesTheTextEmpty) {
    const kit::data::ObjectList tres = {contrato("One", std::nullopt, std::nullopt),
                                        contrato("Two", std::nullopt, std::nullopt),
                                        contrato("Three", std::nullopt, std::nullopt)};
    // All three are selected, yet the text ends after the first title.
    EXPECT_EQ(compuesto(tres, 3), "One\n");
    EXPECT_EQ(compuesto(tres, 0), "");
    // A selection of another kind prints nothing either.
    EXPECT_EQ(compuesto({nuevo("Contactos")}, 1), "");
}

TEST_F(Contrato, TheRunsHaveTheReportsFontsAndTheBodyLosesItsOwn) {
    KRMEditorialContrato informe(
        matriz("Contratos",
               {contrato("Agreement", QDate(2024, 2, 1), std::nullopt,
                         cuerpo("<p><b>Bold</b> <span style=\"color:#ff0000\">red</span></p>", "Bold red"))},
               1));
    informe.componer();
    const auto& tramos = informe.textStorage()->text().runs();
    // Stops here on a different count, since the loop below uses the same index for the four
    // expected entries.
    ASSERT_EQ(tramos.size(), 4);
    // The line break after the title is a run of its own, in the subtitle font. The bold and the
    // red words of the HTML would be separate runs if their styles were kept; a single "Bold red"
    // in the normal font and color shows that both were dropped.
    const std::tuple<QString, QFont, QColor> esperados[] = {
        {"Agreement", informe.fuenteTitulo, informe.colorDestacado},
        {"\n", informe.fuenteSubtitulo, informe.colorDestacado},
        {"Valid from: Feb 1, 2024\n\n\n", informe.fuenteDestacado, informe.colorDestacado},
        {"Bold red", informe.fuenteNormal, informe.colorNormal},
    };
    for (int i = 0; i < int(tramos.size()); ++i) {
        SCOPED_TRACE(i);
        const auto& [texto, fuente, color] = esperados[i];
        EXPECT_EQ(tramos[i].text, texto);
        EXPECT_EQ(tramos[i].attributes.font, fuente);
        EXPECT_EQ(tramos[i].attributes.foregroundColor, color);
    }
    EXPECT_TRUE(informe.textStorage()->layoutManager());
}

TEST_F(Contrato, ALongBodyRunsOverPagesAndAFormFeedBreaksThePage) {
    kit::data::Object* estudio = yo();
    estudio->setValue("nombre", "Estudio");
    estudio->setValue("apellido", "Paz");
    QStringList clausulas;
    for (int i = 1; i <= 70; ++i)
        clausulas
            << QStringLiteral("Clause %1. The gallery represents the artist in the territory agreed.").arg(i);
    // A page break after clause 10, and one at the very end that must not leave a blank page.
    const QString plano =
        clausulas.mid(0, 10).join(u'\n') + QChar(0x000C) + clausulas.mid(10).join(u'\n') + QChar(0x000C);
    // The HTML is a mere token here, because the clauses and form feeds that reach the page are
    // those of the plain text.
    kit::data::Object* largo =
        contrato("Representation agreement", QDate(2024, 2, 1), QDate(2026, 1, 31),
                 QVariant::fromValue(AttributedText::fromHtml("<p>clauses</p>", plano)));

    testing_support::Answers respuestas;
    const QString ruta = pdf("contrato");
    respuestas.printTo(ruta);
    KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialContrato>(matriz("Contratos", {largo}, 1)),
                                   nullptr);
    const QStringList paginas = pdf_text::pages(ruta);
    compararConPatron(paginas, "contrato");
    ASSERT_EQ(paginas.size(), pdf_text::pageCount(ruta));
    // One page for clauses 1 to 10, and at least two more for the other 60. This also guards the
    // indexes used below.
    ASSERT_GE(paginas.size(), 3);
    // The first page ends with clause 10; the next begins with clause 11.
    EXPECT_TRUE(paginas[0].contains("Clause 10."));
    EXPECT_FALSE(paginas[0].contains("Clause 11."));
    // trimmed() removes the white space around the page's text, so the clause must be the first
    // thing printed on it.
    EXPECT_TRUE(paginas[1].trimmed().startsWith("Clause 11."));
    // The last page holds the last clause, not only the footer.
    EXPECT_TRUE(paginas.last().contains("Clause 70."));
    // The footer must be on the page cut short by the form feed as well as on the full ones.
    for (const QString& pagina : paginas)
        EXPECT_TRUE(pagina.contains("Estudio Paz"));
}

TEST_F(Contrato, WithNoContractSelectedAPageWithOnlyTheFooterPrints) {
    kit::data::Object* estudio = yo();
    estudio->setValue("nombre", "Estudio");
    testing_support::Answers respuestas;
    const QString ruta = pdf("vacio");
    respuestas.printTo(ruta);
    KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialContrato>(matriz("Contratos", {})), nullptr);
    // An empty text still makes one page. As the own contact has no surname here, its first name
    // is all that the footer shows.
    ASSERT_EQ(pdf_text::pageCount(ruta), 1);
    EXPECT_EQ(pdf_text::pages(ruta).first().trimmed(), "Estudio");
}

} // namespace

} // namespace reports_tests

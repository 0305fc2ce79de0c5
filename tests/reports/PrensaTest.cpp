/*
 * Checks the press review report, from the composed text and its runs to the printed page. The
 * fixture makes reviews whose fields may be missing and writes the result as plain text with the
 * picture spelled out, so that one string shows order, line breaks and picture size together.
 * Composition takes the first selected review and leaves the text empty when there is none or when
 * the object is of another kind. The last test prints to a PDF and finds the clipping by its
 * colour in the rendered page.
 */
#include "Informes.h"
#include "PdfText.h"

#include "Answers.h"

#include "reports/KRMEditorialPrensa.h"
#include "reports/KRMImpresionCatalogo.h"
#include "store/KRMPrensaMO.h"

#include "kit/data/AttributedText.h"

namespace reports_tests {

namespace {

class Resena : public Informes {
protected:
    // A null string or an absent date is stored as an empty value, which is how the cases leave a
    // field out. A null cuerpo is not stored at all.
    KRMPrensaMO* resena(const QString& nombre, const QString& medio, std::optional<QDate> fecha,
                        const QString& cuerpo = {}) {
        auto* r = static_cast<KRMPrensaMO*>(nuevo("Prensa"));
        r->setValue("nombre", nombre.isNull() ? QVariant() : QVariant(nombre));
        r->setValue("medio", medio.isNull() ? QVariant() : QVariant(medio));
        r->setValue("fecha", fecha ? QVariant(fecha->startOfDay()) : QVariant());
        if (!cuerpo.isNull())
            r->setValue("cuerpo", QVariant::fromValue(kit::AttributedText::fromPlainText(cuerpo)));
        return r;
    }
    // The composed text with the picture written as [picture WxH].
    static QString legible(const kit::text::AttributedString& texto) {
        // A picture sits in a run of its own, so the run's text can be replaced whole by the size
        // mark.
        QString resultado;
        for (const auto& tramo : texto.runs())
            resultado += tramo.attributes.attachment ? QStringLiteral("[picture %1x%2]")
                                                           .arg(tramo.attributes.attachment->size().width())
                                                           .arg(tramo.attributes.attachment->size().height())
                                                     : tramo.text;
        return resultado;
    }
    // The first elegidas reviews are meant to be selected; 0 gives a report with no selection.
    QString compuesto(const kit::data::ObjectList& resenas, int elegidas) {
        KRMEditorialPrensa informe(matriz("Prensa", resenas, elegidas));
        informe.componer();
        return legible(informe.textStorage()->text());
    }
};

TEST_F(Resena, NameMediumDateThePhotoAndTheBodyEachWhenPresent) {
    struct Caso {
        const char* nombre;
        QString titulo, medio;
        std::optional<QDate> fecha;
        QString cuerpo;
        const char* texto;
    };
    // The line breaks around the medium go away with it, so "Title" runs straight into "Jan 2,
    // 2020". A review without a photo still gets a 250 x 250 picture. The last body holds U+FFFC,
    // the character that stands for an attachment in text, and it must vanish: "Pic" and "ture"
    // join into "Picture".
    const Caso casos[] = {
        {"everything", "A bold show", "Daily News", QDate(2021, 4, 12), "Twenty works.",
         "A bold show\n\nDaily News\nApr 12, 2021\n\n\n [picture 250x250]\n\n\nTwenty works."},
        {"nothing but the photo, at the very top", QString(), QString(), std::nullopt, QString(),
         " [picture 250x250]"},
        {"no medium", "Title", QString(), QDate(2020, 1, 2), QString(),
         "TitleJan 2, 2020\n\n\n [picture 250x250]"},
        {"body only", QString(), QString(), std::nullopt, QStringLiteral("Pic\uFFFCture"),
         " [picture 250x250]\n\n\nPicture"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(compuesto({resena(c.titulo, c.medio, c.fecha, c.cuerpo)}, 1), QString::fromUtf8(c.texto));
    }
}

TEST_F(Resena, ThePhotoIsFittedInto250PointsAndNeverEnlarged) {
    // The engine fits a picture to whole points of its box, so a side may come out a point larger.
    const std::pair<QSize, QSizeF> casos[] = {
        {{1000, 500}, {250, 125}}, {{100, 80}, {100, 80}}, {{300, 600}, {125, 250}}};
    // 1000 x 500 is scaled by 250 / 1000 to 250 x 125, and 300 x 600 by 250 / 600 to 125 x 250.
    // 100 x 80 is already inside the box and keeps its size.
    for (const auto& [tamano, esperado] : casos) {
        SCOPED_TRACE(tamano.width());
        KRMPrensaMO* r = resena(QString(), QString(), std::nullopt);
        conFoto(r, tamano, Qt::blue);
        KRMEditorialPrensa informe(matriz("Prensa", {r}, 1));
        informe.componer();
        const auto& tramos = informe.textStorage()->text().runs();
        // With no name, medium, date or body there are just two runs, the blank before the picture
        // and the picture itself.
        ASSERT_EQ(tramos.size(), 2);
        ASSERT_TRUE(tramos[1].attributes.attachment.has_value());
        const QSizeF impresa = tramos[1].attributes.attachment->size();
        EXPECT_NEAR(impresa.width(), esperado.width(), 1);
        EXPECT_NEAR(impresa.height(), esperado.height(), 1);
        // The tolerance of one point above would let 251 through, so the upper limit is checked on
        // its own.
        EXPECT_LE(std::max(impresa.width(), impresa.height()), 250);
    }
}

TEST_F(Resena, OnlyTheFirstSelectedReviewIsPrintedAndNoneLeavesTheTextEmpty) {
    const kit::data::ObjectList dos = {resena("One", QString(), std::nullopt),
                                       resena("Two", QString(), std::nullopt)};
    // With both selected, only the first is composed.
    EXPECT_EQ(compuesto(dos, 2), "One [picture 250x250]");
    EXPECT_EQ(compuesto(dos, 0), "");
    // An object of another entity is ignored even though it is selected.
    EXPECT_EQ(compuesto({nuevo("Contratos")}, 1), "");
}

TEST_F(Resena, TheRunsHaveTheReportsFontsAndThePhotoIsCentred) {
    KRMEditorialPrensa informe(matriz("Prensa", {resena("Name", "Medium", QDate(2021, 4, 12), "Body")}, 1));
    informe.componer();
    const auto& tramos = informe.textStorage()->text().runs();
    // A review with all its fields gives title, medium, date, the centred blank, the picture and
    // the body, in that order. The indexes below rely on it.
    ASSERT_EQ(tramos.size(), 6);
    using kit::text::Alignment;
    const std::tuple<QFont, QColor, Alignment> esperados[] = {
        {informe.fuenteTitulo, informe.colorDestacado, Alignment::Natural},
        {informe.fuenteSubtitulo, informe.colorDestacado, Alignment::Natural},
        {informe.fuenteDestacado, informe.colorDestacado, Alignment::Natural},
        {informe.fuenteDestacado, informe.colorNormal, Alignment::Center},
    };
    // Only the first four runs are compared in full. The fourth is the blank before the picture:
    // it shares the picture's line, so its alignment shows that the photo is centred.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& [fuente, color, alineacion] = esperados[i];
        EXPECT_EQ(tramos[i].attributes.font, fuente);
        EXPECT_EQ(tramos[i].attributes.foregroundColor, color);
        EXPECT_EQ(tramos[i].attributes.paragraphStyle->alignment, alineacion);
    }
    EXPECT_TRUE(tramos[4].attributes.attachment.has_value());
    EXPECT_EQ(tramos[5].attributes.font, informe.fuenteNormal);
    EXPECT_EQ(tramos[5].attributes.foregroundColor, informe.colorNormal);
}

TEST_F(Resena, TheReviewPrintsWithItsClippingCentred) {
    // The name is set on the studio's own contact before printing, since it is printed in the
    // footer that the reference text includes.
    kit::data::Object* estudio = yo();
    estudio->setValue("nombre", "Estudio");
    estudio->setValue("apellido", "Paz");
    KRMPrensaMO* r = resena("Light and matter", "Daily News", QDate(2021, 4, 12),
                            "The show brings together twenty new works on paper.");
    // A plain red photo can be told from the rest of the page by colour alone.
    conFoto(r, {1000, 500}, Qt::red);
    testing_support::Answers respuestas;
    const QString ruta = pdf("resena");
    // imprimir takes no path, so the destination has to be given beforehand.
    respuestas.printTo(ruta);
    KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialPrensa>(matriz("Prensa", {r}, 1)), nullptr);
    ASSERT_EQ(pdf_text::pageCount(ruta), 1);
    compararConPatron(pdf_text::pages(ruta), "resena");

    // The clipping: 250 x 125 points, centred between the margins (36 and 559).
    const QList<QImage> paginas = renderizar(ruta, "resena");
    ASSERT_EQ(paginas.size(), 1);
    // Grows into the smallest rectangle around the red pixels. It starts null, and uniting a null
    // rectangle with a pixel gives just that pixel. The loose colour limits allow for small shifts
    // from rendering.
    QRect rojo;
    for (int y = 0; y < paginas[0].height(); ++y)
        for (int x = 0; x < paginas[0].width(); ++x) {
            const QColor color = paginas[0].pixelColor(x, y);
            if (color.red() > 200 && color.green() < 60 && color.blue() < 60) rojo |= QRect(x, y, 1, 1);
        }
    // Pixels are compared directly with points, so this holds only while renderizar draws one
    // pixel per point. The centre between the margins is (36 + 559) / 2 = 297.5.
    EXPECT_NEAR(rojo.width(), 250, 2);
    EXPECT_NEAR(rojo.height(), 125, 2);
    EXPECT_NEAR(rojo.center().x(), (36 + 559) / 2.0, 3);
}

} // namespace

} // namespace reports_tests

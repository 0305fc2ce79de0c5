/*
 * Builds one artist with artworks, prizes, exhibitions and press reviews, composes a
 * KRMEditorialCurriculum from them and checks the result as plain text, as printed PDF pages and
 * as an RTF document read back through LibreOffice. The Curriculum fixture fills the store in
 * SetUp(), and compuesto() turns a choice of contacts and reviews into the report's plain text.
 * The full text in kCompleto serves both the composing test and the RTF test, so a change of
 * layout is made there once. componer() has to run before textStorage() is read.
 */
#include "Informes.h"
#include "PdfText.h"

#include "Answers.h"
#include "TempHome.h"

#include "reports/KRMEditorialCurriculum.h"
#include "reports/KRMImpresionCatalogo.h"
#include "store/KRMContactoMO.h"

#include "kit/data/AttributedText.h"
#include "kit/text/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace reports_tests {

namespace {

using testing_support::Answers;

// Noon on the first of a month, June by default, keeps the year the same under a shift of some
// hours, and the year is what the report prints.
QDateTime el(int ano, int mes = 6) {
    return QDateTime(QDate(ano, mes, 1), QTime(12, 0));
}

class Curriculum : public Informes {
protected:
    // Ana Paz with two artworks, their prizes and exhibitions in no date order, and two reviews.
    void SetUp() override {
        Informes::SetUp();
        ana = static_cast<KRMContactoMO*>(nuevo("Contactos"));
        ana->setValue("nombre", "Ana");
        ana->setValue("apellido", "Paz");
        // The blanks and line breaks at both ends are expected to be trimmed, while the tab inside
        // the sentence stays, as kCompleto shows.
        ana->setValue("biografia", QVariant::fromValue(kit::AttributedText::fromPlainText(
                                       "\n  Born in Rosario.\tPaints.  \n")));
        KRMObraMO* alba = obra("Dawn");
        KRMObraMO* ocaso = obra("Dusk");
        alba->setToOne("autor_rel", ana);
        ocaso->setToOne("autor_rel", ana);
        premio(alba, {}, "Salon", "Rosario", "First prize");
        premio(ocaso, el(2019), "Biennial", nullptr, "Mention");
        premio(alba, el(2012), "Salon", "Santa Fe", nullptr);
        // One exhibition holds both artworks of the same artist, so two detail lines lead to it,
        // yet it must be listed once.
        muestra({alba, ocaso}, el(2021), "Group", "Spring", "Gallery A");
        muestra({ocaso}, el(2015), "Solo", "Light", "Museum B");
        resenas = {resena(el(2016), "Clarín", "Light and dark", "J. Gómez"),
                   resena({}, "Radar", "Interview", nullptr)};
    }

    // A prize points only to its artwork; the artist is reached through the artwork's autor_rel. A
    // null argument leaves its field unset, and an invalid date is stored as a null value.
    void premio(KRMObraMO* o, const QDateTime& fecha, const char* nombre, const char* lugar,
                const char* texto) {
        kit::data::Object* p = nuevo("Premios");
        p->setValue("fecha", fecha.isValid() ? QVariant(fecha) : QVariant());
        if (nombre) p->setValue("nombre", nombre);
        if (lugar) p->setValue("lugar", lugar);
        if (texto) p->setValue("premio", texto);
        p->setToOne("obra_rel", o);
    }
    // Writes a header and one detail line for each artwork, the detail line carrying both links.
    // The date is stored as given, so callers pass a valid one.
    void muestra(const QList<KRMObraMO*>& obras, const QDateTime& fecha, const char* tipo, const char* nombre,
                 const char* lugar) {
        kit::data::Object* m = nuevo("Muestras_enc");
        m->setValue("fecha", fecha);
        m->setValue("tipo", tipo);
        m->setValue("nombre", nombre);
        m->setValue("lugar", lugar);
        for (KRMObraMO* o : obras) {
            kit::data::Object* linea = nuevo("Muestras_det_obras");
            linea->setToOne("obra_rel", o);
            linea->setToOne("muestra_enc_rel", m);
        }
    }
    kit::data::Object* resena(const QDateTime& fecha, const char* medio, const char* nombre,
                              const char* autor) {
        kit::data::Object* r = nuevo("Prensa");
        r->setValue("fecha", fecha.isValid() ? QVariant(fecha) : QVariant());
        r->setValue("medio", medio);
        r->setValue("nombre", nombre);
        if (autor) r->setValue("autor", autor);
        r->setToOne("contacto_rel", ana);
        return r;
    }

    // elegidos is how many of the contacts are selected: 0 gives an empty text, and with 2 only
    // the first is composed.
    QString compuesto(const kit::data::ObjectList& contactos, int elegidos,
                      const kit::data::ObjectList& prensa) {
        KRMEditorialCurriculum cv(matriz("Contactos", contactos, elegidos), matriz("Prensa", prensa));
        cv.componer();
        return cv.textStorage()->text().string();
    }

    KRMContactoMO* ana = nullptr;
    kit::data::ObjectList resenas;
};

// Each dated entry starts with its year and a tab, and its three fields are joined by blanks. A
// missing field keeps its blank: the Biennial without a place gives two blanks before Mention, and
// the Santa Fe prize without a text ends in one.
const char* const kCompleto = "Ana Paz\nCurriculum\n"
                              "\n\nBiography\nBorn in Rosario.\tPaints."
                              "\n\nContests"
                              "\n2012\tSalon Santa Fe "
                              "\n2019\tBiennial  Mention"
                              "\nSalon Rosario First prize"
                              "\n\nExibitions"
                              "\n2015\tSolo Light Museum B"
                              "\n2021\tGroup Spring Gallery A"
                              "\n\nReviews"
                              "\n2016\tClarín Light and dark J. Gómez"
                              "\nRadar Interview ";

TEST_F(Curriculum, ComponeLasListasPorFechaConLasSinFechaAlFinal) {
    EXPECT_EQ(compuesto({ana}, 1, resenas).toStdString(), kCompleto);
    // Composing again replaces the text; the second of two selected contacts is not composed.
    KRMEditorialCurriculum cv(matriz("Contactos", {ana, nuevo("Contactos")}, 2), matriz("Prensa", resenas));
    cv.componer();
    cv.componer();
    EXPECT_EQ(cv.textStorage()->text().string().toStdString(), kCompleto);
}

struct Caso {
    const char* caso;
    const char* nombre;
    const char* biografia;           // nullptr: none
    std::optional<QDateTime> premio; // a prize with only this date, when set
    const char* texto;
};

// A heading appears only with something below it, so a biography that trims to nothing leaves
// none. In the last case three empty fields leave their two blanks after the year and tab.
const Caso kCasos[] = {
    {"nothing but the name", "Eva", nullptr, {}, "Eva\nCurriculum\n"},
    {"no name at all", nullptr, nullptr, {}, "\nCurriculum\n"},
    {"a biography of blanks", "Eva", " \n\t \n", {}, "Eva\nCurriculum\n"},
    {"a prize with only a year", "Eva", nullptr, QDateTime(QDate(2020, 1, 5), QTime(12, 0)),
     "Eva\nCurriculum\n\n\nContests\n2020\t  "},
};

TEST_F(Curriculum, LoQueFaltaQuedaFuera) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.caso);
        // A new contact for each case keeps the prize of one case out of the text of another.
        auto* contacto = static_cast<KRMContactoMO*>(nuevo("Contactos"));
        if (c.nombre) contacto->setValue("nombre", c.nombre);
        if (c.biografia)
            contacto->setValue("biografia",
                               QVariant::fromValue(kit::AttributedText::fromPlainText(c.biografia)));
        if (c.premio) {
            KRMObraMO* o = obra("x");
            o->setToOne("autor_rel", contacto);
            premio(o, *c.premio, nullptr, nullptr, nullptr);
        }
        EXPECT_EQ(compuesto({contacto}, 1, {}).toStdString(), c.texto);
    }
    // With no contact selected nothing is composed, even though reviews are supplied.
    EXPECT_EQ(compuesto({ana}, 0, resenas), QString());
    // Reviews come from the press controller as it arranges them, and only when they are all reviews.
    const QString conOtraCosa = compuesto({ana}, 1, {resenas[0], obra("y")});
    EXPECT_FALSE(conOtraCosa.contains("Reviews"));
}

TEST_F(Curriculum, SeImprimeConSuPie) {
    kit::data::Object* estudio = yo();
    estudio->setValue("nombre", "Estudio");
    estudio->setValue("apellido", "Paz");
    Answers respuestas;
    const QString ruta = pdf("curriculum");
    respuestas.printTo(ruta);
    KRMImpresionCatalogo::imprimir(
        std::make_shared<KRMEditorialCurriculum>(matriz("Contactos", {ana}, 1), matriz("Prensa", resenas)),
        nullptr);
    ASSERT_EQ(pdf_text::pageCount(ruta), 1);
    compararConPatron(pdf_text::pages(ruta), "curriculum");
}

// What a word processor reads of a document: LibreOffice converts it to plain text.
QString leidoPorProcesador(const QString& documento) {
    // Each failure comes back as a marker in angle brackets, so the caller's comparison fails and
    // shows the reason.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) return QStringLiteral("<no soffice>");
    const QString carpeta = QFileInfo(documento).absolutePath();
    QProcess proceso;
    // A profile of its own beside the document keeps the conversion apart from any LibreOffice the
    // user has open or configured.
    proceso.start(
        soffice, {QStringLiteral("-env:UserInstallation=file://") + carpeta + QStringLiteral("/lo-perfil"),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), carpeta, documento});
    // Waits three minutes at most; the result is also false when the process could not start.
    if (!proceso.waitForFinished(180000)) return QStringLiteral("<soffice did not finish>");
    QFile texto(carpeta + u'/' + QFileInfo(documento).completeBaseName() + QStringLiteral(".txt"));
    if (!texto.open(QIODevice::ReadOnly))
        return QStringLiteral("<no text: ") + QString::fromUtf8(proceso.readAllStandardError()) + u'>';
    QString leido = QString::fromUtf8(texto.readAll());
    leido.remove(QChar(0xFEFF));
    // Its text export marks a run of blanks with six-per-em spaces around the middle one.
    leido.remove(QChar(0x2006));
    leido.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only line breaks are removed, since kCompleto ends in a blank that trimmed() would take away
    // too.
    while (leido.endsWith(u'\n'))
        leido.chop(1);
    return leido;
}

TEST_F(Curriculum, ElDocumentoLoLeeUnProcesadorDeTexto) {
    KRMEditorialCurriculum cv(matriz("Contactos", {ana}, 1), matriz("Prensa", resenas));
    cv.componer();
    const QByteArray rtf = kit::text::RtfWriter().write(cv.textStorage()->text());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // Plain ASCII: the accents travel as Unicode escapes.
    for (const char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 128);
    const QString ruta =
        testing_support::currentHome().tempFolder() + QStringLiteral("/Curriculum Ana Paz.doc");
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(rtf);
    // Closing flushes the buffered bytes before the other process reads the file.
    archivo.close();
    EXPECT_EQ(leidoPorProcesador(ruta).toStdString(), kCompleto);
}

} // namespace

} // namespace reports_tests

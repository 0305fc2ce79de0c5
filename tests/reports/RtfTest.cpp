/*
 * Checks the RTF writer from both ends: by looking for control words in the bytes it produces, and
 * by having LibreOffice convert them to plain text and comparing what it read. The helper converts
 * a batch of documents in one run and returns the texts in the same order, so results are matched
 * to cases by index. An empty result means that the conversion could not be run, and the tests
 * then fail instead of being skipped. The second test sends a composed contact card through the
 * same path to cover tables.
 */
#include "Informes.h"

#include "TempHome.h"

#include "reports/KRMEditorialContacto.h"

#include "kit/text/RtfWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace reports_tests {

namespace {

using namespace kit::text;

// Each document converted to plain text by LibreOffice, in one run.
QStringList leidosPorProcesador(const QList<QByteArray>& documentos) {
    const QString carpeta = testing_support::currentHome().tempFolder() + QStringLiteral("/rtf");
    QDir().mkpath(carpeta);
    QStringList rutas;
    for (qsizetype i = 0; i < documentos.size(); ++i) {
        rutas << carpeta + QStringLiteral("/doc%1.doc").arg(i);
        // The file is local to the loop body, so it is closed and flushed at the end of each turn,
        // before the converter reads it.
        QFile archivo(rutas.last());
        if (!archivo.open(QIODevice::WriteOnly)) return {};
        archivo.write(documentos[i]);
    }
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) return {};
    QProcess proceso;
    // The profile folder of its own keeps the run apart from the user's settings and from an
    // instance already open.
    proceso.start(
        soffice,
        QStringList{QStringLiteral("-env:UserInstallation=file://") + carpeta + QStringLiteral("/perfil"),
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                    QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), carpeta} +
            rutas);
    // Gives up after 180000 ms, three minutes for the whole batch.
    if (!proceso.waitForFinished(180000)) return {};
    QStringList textos;
    for (const QString& ruta : rutas) {
        QFile texto(carpeta + u'/' + QFileInfo(ruta).completeBaseName() + QStringLiteral(".txt"));
        // A missing output file gets a marker text, which keeps the list as long as the input and
        // makes only that document's comparison fail. The byte order mark is removed because the
        // expected texts have none.
        textos << (texto.open(QIODevice::ReadOnly) ? QString::fromUtf8(texto.readAll()).remove(QChar(0xFEFF))
                                                   : QStringLiteral("<not converted>"));
    }
    return textos;
}

// Black text in the given font. Each call makes a new paragraph style, so runs built by separate
// calls do not share one.
Attributes con(const QFont& fuente, Alignment alineacion = Alignment::Natural) {
    auto estilo = std::make_shared<ParagraphStyle>();
    estilo->alignment = alineacion;
    return {fuente, QColor(Qt::black), estilo, {}};
}

// leido is the text after conversion and enRtf the fragments the raw bytes must hold. Both are
// needed: a paragraph and a line break read back as the same newline, and only \par and \line tell
// them apart.
struct Caso {
    const char* caso;
    QString texto;
    const char* leido;
    std::vector<const char*> enRtf;
};

TEST_F(Informes, ElRtfLlegaAlProcesadorComoSeCompuso) {
    QFont negrita("DejaVu Sans", 11);
    negrita.setBold(true);
    QFont italica("DejaVu Serif", 9);
    italica.setItalic(true);
    // The accented letter is written as its decimal code, 243, with "?" as the fallback for
    // readers without Unicode. The control character literals are split because a hex escape would
    // take in the following letter: "\x01b" is a single escape.
    const Caso casos[] = {
        {"braces and backslashes",
         QStringLiteral("a {b} \\c\\par d"),
         "a {b} \\c\\par d\n",
         {"a \\{b\\} \\\\c\\\\par d"}},
        {"accents and symbols", QStringLiteral("Gómez – 3 € ✓"), "Gómez – 3 € ✓\n", {"G\\u243?mez"}},
        {"paragraphs, line breaks and tabs",
         QStringLiteral("one\ntwo\rthree\tfour"),
         "one\ntwo\nthree\tfour\n",
         {"\\par", "\\line", "\\tab"}},
        {"control characters dropped",
         QStringLiteral("a\x01"
                        "b\x1b"
                        "c"),
         "abc\n",
         {}},
    };
    QList<QByteArray> documentos;
    for (const Caso& c : casos)
        documentos << RtfWriter().write(AttributedString(c.texto, con(negrita)));

    // Fonts and their traits per run, and alignment per paragraph.
    AttributedString mezcla(QStringLiteral("Bold "), con(negrita));
    mezcla.append(QStringLiteral("italic\n"), con(italica));
    mezcla.append(QStringLiteral("right"), con(italica, Alignment::Right));
    const QByteArray rtfMezcla = RtfWriter().write(mezcla);
    // The mixed document goes in last, so the indexes of the cases stay equal to those of the
    // documents and leidos.last() is this one.
    documentos << rtfMezcla;
    // RTF gives font sizes in half points: 11 points is fs22 and 9 points is fs18. Fonts are
    // numbered from 0 in the order they are met.
    EXPECT_TRUE(rtfMezcla.contains("\\f0\\fs22\\b\\cf1 Bold }")) << rtfMezcla.toStdString();
    EXPECT_TRUE(rtfMezcla.contains("\\f1\\fs18\\i\\cf1 italic}"));
    EXPECT_TRUE(rtfMezcla.contains("DejaVu Serif;"));
    EXPECT_TRUE(rtfMezcla.contains("\\qr"));

    const QStringList leidos = leidosPorProcesador(documentos);
    ASSERT_EQ(leidos.size(), documentos.size()) << "LibreOffice (soffice) could not convert the documents";
    for (qsizetype i = 0; i < qsizetype(std::size(casos)); ++i) {
        SCOPED_TRACE(casos[i].caso);
        EXPECT_EQ(leidos[i].toStdString(), casos[i].leido);
        for (const char* parte : casos[i].enRtf)
            EXPECT_TRUE(documentos[i].contains(parte)) << documentos[i].toStdString();
    }
    EXPECT_EQ(leidos.last().toStdString(), "Bold italic\nright\n");
}

// The card's table: every cell in its row, the photo cell merged down its three rows.
TEST_F(Informes, LasCeldasSonFilasDeUnaTablaRtf) {
    kit::data::Object* contacto = nuevo("Contactos");
    contacto->setValue("apellido", "Paz");
    contacto->setValue("calle", "Defensa 1200");
    contacto->setValue("ciudad", "Buenos Aires");
    contacto->setValue("email", "ana@example.com");
    KRMEditorialContacto tarjeta(matriz("Contactos", {contacto}, 1));
    tarjeta.componer();
    const QByteArray rtf = RtfWriter().write(tarjeta.textStorage()->text());
    EXPECT_EQ(rtf.count("\\row"), 13);
    // One cell opens the vertical merge and two continue it, which makes the three rows of the
    // photo.
    EXPECT_EQ(rtf.count("\\clvmgf"), 1);
    EXPECT_EQ(rtf.count("\\clvmrg"), 2);
    // The label column keeps its 50 points (1000 twips).
    EXPECT_TRUE(rtf.contains("\\cellx1000"));

    const QStringList leidos = leidosPorProcesador({rtf});
    ASSERT_EQ(leidos.size(), 1) << "LibreOffice (soffice) could not convert the document";
    // Empty cells and padding depend on the converter's layout, so blank lines and outer spaces
    // are removed and only the order of the texts is compared.
    QStringList lineas = leidos[0].split(u'\n', Qt::SkipEmptyParts);
    for (QString& linea : lineas)
        linea = linea.trimmed();
    lineas.removeAll(QString());
    // Labels stay in the card even when the contact has no value for them, as "State:" followed
    // directly by "Zip:" shows.
    const QStringList esperadas{
        "Paz",    "Street:",         "Defensa 1200", "City:",        "Buenos Aires", "State:",
        "Zip:",   "Country:",        "Tel:",         "Fax:",         "Mobile:",      "Nacionality:",
        "Email:", "ana@example.com", "Webpage:",     "Description:", "Notes:"};
    EXPECT_EQ(lineas.join(u'|').toStdString(), esperadas.join(u'|').toStdString());
}

} // namespace

} // namespace reports_tests

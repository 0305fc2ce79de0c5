/*
 * Prints each kind of report to a PDF through its print sequence and reads the text back, to catch
 * figures cut by a line break, dates parted from their year, and text lost or repeated between
 * pages. The fixture makes the records and answers the print dialog; the test holds a table of
 * cases, each with a print action, a page count, a job title and the words to look for. Each
 * action runs through imprimir, whose pages then go to comprobar for the rules common to every
 * report. The records use numbered words, so a missing or doubled one can be named.
 */
#include "PdfText.h"
#include "Ventas.h"

#include "Answers.h"

#include "reports/KRMEditorialContacto.h"
#include "reports/KRMEditorialContrato.h"
#include "reports/KRMEditorialCurriculum.h"
#include "reports/KRMEditorialMuestra.h"
#include "reports/KRMImpresionCatalogo.h"
#include "reports/KRMImpresionVentas.h"

#include "kit/data/AttributedText.h"

#include <QRegularExpression>

#include <functional>

namespace reports_tests {

namespace {

using testing_support::Answers;

// The prices a studio prints: cents, five and six figures, a million.
const double kPrecios[] = {9.99, 12139.50, 250000, 1234567.89};
// The printed form of kPrecios, index by index; the two arrays must change together.
const char* const kCifras[] = {"$9.99", "$12,139.50", "$250,000.00", "$1,234,567.89"};

// Words that appear once in the records, so that a line printed twice shows.
QString palabras(const char* prefijo, int desde, int cuantas) {
    // Numbers are padded to three digits: palabras("n", 10, 3) gives "n010 n011 n012". From 1000
    // on they simply grow to four, and the words stay distinct.
    QStringList lista;
    for (int i = desde; i < desde + cuantas; ++i)
        lista << QStringLiteral("%1%2").arg(QLatin1String(prefijo)).arg(i, 3, 10, QChar(u'0'));
    return lista.join(u' ');
}

// Every report printed through its print sequence with a studio's records, and read back as the
// person it is handed to would read it.
class Hojas : public Ventas {
protected:
    void SetUp() override {
        Ventas::SetUp();
        estudio();
        autor = comprador("José María", "Pérez de la Fuente");
    }

    // The artworks of the lists: long accented names, every kind of price.
    kit::data::ObjectList obras(int cuantas) {
        kit::data::ObjectList lista;
        for (int i = 0; i < cuantas; ++i) {
            // R1, R2 and so on stand between spaces, so they read back as separate words and R1 is
            // not counted inside R10.
            KRMObraMO* o = obra(QStringLiteral("Señora del Río R%1 al óleo").arg(i + 1));
            o->setToOne("autor_rel", autor);
            o->setValue("tecnica", "Acrílico sobre tela");
            // Prices repeat every four works, so a list of four or more shows all of kCifras.
            o->setValue("precio", kPrecios[i % 4]);
            lista << o;
        }
        return lista;
    }

    // The pages of what `imprimir` prints, and the name the print dialog was given.
    QStringList imprimir(const std::function<void()>& accion, const char* nombre) {
        // The answer must be queued before the action runs, because the print dialog opens during
        // it.
        Answers respuestas;
        const QString ruta = pdf(nombre);
        respuestas.printTo(ruta);
        accion();
        const auto dialogos = respuestas.shown(Answers::Step::Kind::PrintDialog);
        // Left empty when no dialog was shown, so the title of an earlier case cannot pass for
        // this one.
        nombreTrabajo = dialogos.empty() ? QString() : dialogos.front().title;
        renderizar(ruta, nombre);
        return pdf_text::pages(ruta);
    }

    kit::data::Object* autor = nullptr;
    // Title of the dialog in the latest call of imprimir.
    QString nombreTrabajo;
};

// What must hold on every printed page: a figure is whole on its line, a date keeps its year, and
// the words given print once each.
void comprobar(const QStringList& paginas, const QStringList& unaVez) {
    const QString texto = paginas.join(u'\n');
    // Takes everything from the dollar sign to the next blank, whatever it is, and leaves the
    // judgement to the stricter pattern. A figure broken after a comma gives "$1,234,", which
    // fails for want of its two decimals.
    static const QRegularExpression importe(QStringLiteral("\\$\\S*"));
    static const QRegularExpression entero(QStringLiteral("^\\$\\d{1,3}(,\\d{3})*\\.\\d\\d$"));
    for (auto it = importe.globalMatch(texto); it.hasNext();) {
        const QString cifra = it.next().captured();
        EXPECT_TRUE(entero.match(cifra).hasMatch()) << cifra.toStdString();
    }
    // Matches the day with its comma, with or without a year. The second pattern also asks for a
    // space and four digits, so "Mar 14," at the end of a line raises the first count and not the
    // second, and the totals differ.
    static const QRegularExpression dia(
        QStringLiteral("\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{1,2},"));
    static const QRegularExpression fecha(
        QStringLiteral("\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{1,2}, \\d{4}"));
    EXPECT_EQ(texto.count(dia), texto.count(fecha));
    // Line and page breaks become single spaces, so words are compared whole wherever they fall.
    // Zero means lost text, two means text printed again.
    QStringList todas = texto.simplified().split(u' ');
    for (const QString& palabra : unaVez)
        EXPECT_EQ(todas.count(palabra), 1) << palabra.toStdString();
}

TEST_F(Hojas, CadaInformeSeLeeEnteroUnaVezEnSusPaginas) {
    struct Caso {
        const char* nombre;
        std::function<void()> accion;
        // For example, 1 asks for exactly one page and -2 for two or more.
        int paginas; // exactly, or when negative at least as many as its opposite
        QString trabajo;
        QStringList rotulos; // labels and figures that print whole
        QStringList unaVez;
    };

    kit::data::Object* coleccion = nuevo("Colecciones");
    coleccion->setValue("nombre", "Colección Otoño");
    kit::data::ObjectList lista = obras(24);
    // Eight figures are more than the price column holds at its size.
    KRMObraMO* mayor = obra("Gran tríptico");
    // It prints as $12,345,678.90 and must pass the same pattern as the rest, so the column may
    // not break it.
    mayor->setValue("precio", 12345678.90);
    lista << mayor;
    QStringList nombres;
    for (int i = 1; i <= 24; ++i)
        nombres << QStringLiteral("R%1").arg(i);

    kit::data::Object* muestra = nuevo("Muestras_enc");
    muestra->setValue("nombre", "Mareas del Paraná");
    kit::data::ObjectList lineasMuestra;
    for (kit::data::Object* o : obras(8)) {
        kit::data::Object* l = nuevo("Muestras_det_obras");
        l->setToOne("muestra_enc_rel", muestra);
        l->setToOne("obra_rel", o);
        lineasMuestra << l;
    }
    // The show's report receives a pointer to this controller, so it has to outlive the loop that
    // prints the cases.
    kit::controllers::ArrayController lineas;
    lineas.setContent(lineasMuestra);

    kit::data::ObjectList ventas;
    // Numbers run downwards from 40. Multiples of three go to the second buyer, the rest to the
    // shared one. total_pagos takes the next price in the cycle, so it never equals the net:
    // document 3 has 1,234,567.89 against 9.99.
    for (int i = 40; i >= 1; --i) {
        kit::data::Object* doc = documento(i);
        doc->setToOne("destino_rel", i % 3 ? autor : comprador("Zoë", "Ñandú"));
        linea(doc, nullptr, 1, kPrecios[i % 4]);
        doc->setValue("neto", kPrecios[i % 4]);
        doc->setValue("total_pagos", kPrecios[(i + 1) % 4]);
        ventas << doc;
    }

    // Builds an invoice of two lines, with a payment on request. The line prices are given
    // explicitly and differ from those of the two works (9.99 and 12,139.50), so the figures
    // expected below are those of the lines. Both invoices are number 1001 and share a job title.
    const auto factura = [&](bool conPagos) {
        kit::data::Object* doc = documento(1001);
        doc->setToOne("destino_rel", autor);
        kit::data::ObjectList dos = obras(2);
        linea(doc, dos[0], 1, 12139.50);
        linea(doc, dos[1], 1, 1234567.89);
        doc->setValue("neto", 12139.50 + 1234567.89);
        doc->setValue("flete_guia", "1Z999AA10123456784");
        if (conPagos) pago(doc, "Transferencia bancaria", 250000);
        return doc;
    };
    kit::data::Object* sinPagos = factura(false);
    kit::data::Object* conPagos = factura(true);

    kit::data::Object* contacto = nuevo("Contactos");
    contacto->setValue("nombre", "María José");
    contacto->setValue("apellido", "Núñez");
    contacto->setValue("nacionalidad", "Argentina");
    contacto->setValue("descripcion",
                       QVariant::fromValue(kit::AttributedText::fromPlainText("Coleccionista de grabado")));
    QStringList notas;
    // A note longer than a page.
    for (int i = 0; i < 80; ++i)
        notas << palabras("n", i * 10, 10);
    // Eighty paragraphs of ten words, n000 to n799, each looked for once in the contact's report.
    contacto->setValue("notas", QVariant::fromValue(kit::AttributedText::fromPlainText(notas.join(u'\n'))));
    // A single paragraph of 2000 words, which has to be split across pages; the curriculum case
    // counts them.
    contacto->setValue("biografia",
                       QVariant::fromValue(kit::AttributedText::fromPlainText(palabras("b", 0, 2000))));

    kit::data::Object* contrato = nuevo("Contratos");
    contrato->setValue("titulo", "Contrato de representación");
    contrato->setValue("cuerpo", QVariant::fromValue(kit::AttributedText::fromPlainText(
                                     palabras("c", 0, 700) + "\n" + palabras("d", 0, 700))));

    const QStringList etiquetas{"Nacionality:", "Description:", "Notes:"};
    // The actions capture by reference and run only in the loop below, so the records and
    // controllers they name must stay alive until then.
    const Caso casos[] = {
        {"precios",
         [&] {
             KRMImpresionCatalogo::imprimirListaPrecios(matriz("Colecciones", {coleccion}, 1), nullptr,
                                                        matriz("Obras", lista), false, nullptr);
         },
         -2,
         "Price list: Colección Otoño",
         {kCifras[0], kCifras[1], kCifras[2], kCifras[3]},
         nombres},
        {"muestra",
         [&] {
             KRMImpresionCatalogo::imprimir(
                 std::make_shared<KRMEditorialMuestra>(matriz("Muestras_enc", {muestra}, 1), &lineas),
                 nullptr);
         },
         -1,
         "Mareas del Paraná",
         {kCifras[0], kCifras[1], kCifras[2], kCifras[3]},
         {}},
        {"ventas",
         [&] {
             // With a date range, the same call that prints an invoice prints a list, and the job
             // is titled after the range, not after "Listado". An invalid QTime on a valid date
             // means midnight.
             KRMImpresionVentas::imprimir(QStringLiteral("Listado"), documentos(ventas),
                                          QDateTime(QDate(2026, 1, 1), QTime()),
                                          QDateTime(QDate(2026, 12, 31), QTime()), nullptr);
         },
         -1,
         "Sales from: Jan 1, 2026 to Dec 31, 2026",
         {"Invoice", "Inv. Balance", kCifras[3]},
         {}},
        {"factura",
         [&] { KRMImpresionVentas::imprimir(QString(), documentos({sinPagos}, 1), {}, {}, nullptr); },
         1,
         "Invoice 1001",
         {"1Z999AA10123456784", "Tracking", kCifras[1], kCifras[3]},
         {}},
        {"pagada",
         [&] { KRMImpresionVentas::imprimir(QString(), documentos({conPagos}, 1), {}, {}, nullptr); },
         1,
         "Invoice 1001",
         {"Mar 14, 2026", "$250,000.00"},
         {}},
        {"contacto",
         [&] {
             KRMImpresionCatalogo::imprimir(
                 std::make_shared<KRMEditorialContacto>(matriz("Contactos", {contacto}, 1)), nullptr);
         },
         -2, "María José Núñez", etiquetas, palabras("n", 0, 800).split(u' ')},
        {"curriculum",
         [&] {
             KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialCurriculum>(
                                                matriz("Contactos", {contacto}, 1), matriz("Prensa", {})),
                                            nullptr);
         },
         -2,
         "Curriculum: María José Núñez",
         {},
         palabras("b", 0, 2000).split(u' ')},
        {"contrato",
         [&] {
             KRMImpresionCatalogo::imprimir(
                 std::make_shared<KRMEditorialContrato>(matriz("Contratos", {contrato}, 1)), nullptr);
         },
         -2,
         "Contrato de representación",
         {},
         (palabras("c", 0, 700) + " " + palabras("d", 0, 700)).split(u' ')},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QStringList paginas = imprimir(c.accion, c.nombre);
        // Ends the whole test, not just this case, when nothing was printed.
        ASSERT_FALSE(paginas.isEmpty());
        if (c.paginas > 0) {
            EXPECT_EQ(paginas.size(), c.paginas);
        } else {
            EXPECT_GE(paginas.size(), -c.paginas);
        }
        EXPECT_EQ(nombreTrabajo, c.trabajo);
        const QString texto = paginas.join(u'\n');
        // The search runs over the text with its line breaks, so a label split between two lines
        // is not found.
        for (const QString& rotulo : c.rotulos)
            EXPECT_TRUE(texto.contains(rotulo)) << rotulo.toStdString();
        comprobar(paginas, c.unaVez);
    }
}

} // namespace

} // namespace reports_tests

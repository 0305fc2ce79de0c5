#pragma once

#include "StudioApp.h"

#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMObraMO.h"

#include "kit/text/AttributedString.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace reports_tests {

// The program after its first run, in English (United States), on A4, with a fixed date and the
// DejaVu Sans font in place of the system's, so that printed pages read the same everywhere.
class Informes : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    kit::data::Object* nuevo(const char* entidad);
    // A new artwork with only its name.
    KRMObraMO* obra(const QString& nombre);
    // A controller over exactly these records, in this order, the first `elegidos` of them selected.
    KRMContrladorMatrizConFotos* matriz(const char* entidad, const kit::data::ObjectList& registros,
                                        int elegidos = 0);
    // Sells `copias` copies of the artwork on a document line.
    void vender(KRMObraMO* obra, double copias);
    // Gives the record a photo of one colour.
    static void conFoto(KRMMO* registro, const QSize& tamano, const QColor& color);
    // The studio's own contact, with only the fields given.
    kit::data::Object* yo();
    // The studio's own contact as every printed test has it: Estudio Paz, Defensa 1200, Buenos
    // Aires, estudio@example.com.
    void estudio();

    // Where a test prints to, in its temporary home.
    static QString pdf(const char* nombre);
    // The text of each page against the golden file `nombre` in tests/reports/golden; with
    // QUIRELO_UPDATE_GOLDEN set, the file is written instead.
    static void compararConPatron(const QStringList& paginas, const char* nombre);
    // The pages rendered at 72 dpi (one pixel a point); kept in QUIRELO_SHOTS when that is set.
    static QList<QImage> renderizar(const QString& ruta, const char* nombre);

    testing_support::StudioApp app;
    std::vector<std::unique_ptr<KRMContrladorMatrizConFotos>> matrices;
};

// Pixels of a page in `zona` that are clearly coloured (not white, gray or black).
int coloreados(const QImage& pagina, const QRect& zona);

// The cells of a composed report, in order: their row, column and text.
struct Celda {
    int fila, columna;
    QString texto;
};
QList<Celda> celdas(const kit::text::AttributedString& texto);

// Everything of one cell of a composed report.
struct CeldaCompleta {
    int fila, filaSpan, columna, columnaSpan;
    QString texto; // carriage returns as "|", pictures as "[picture WxH]"
    std::optional<QFont> fuente;
    kit::text::Alignment alineacion;
    std::optional<double> ancho;
    QColor fondo;
};
QList<CeldaCompleta> celdasCompletas(const kit::text::AttributedString& texto);

} // namespace reports_tests

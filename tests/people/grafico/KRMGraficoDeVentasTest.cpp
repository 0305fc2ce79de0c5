/*
 * Checks the sales chart at two levels. calcularSerie() is called directly with sales and a date
 * range, which covers the choice between daily and monthly points, the sums and the extremes. The
 * fixture then connects the widget to an array controller and two date pickers: a change in the
 * arranged documents makes it read the pickers and rebuild the series that it paints. Undated
 * sales count at the current time, so the fixture fixes the clock.
 */
#include "StudioApp.h"

#include "people/KRMGraficoDeVentas.h"

#include "kit/controllers/ArrayController.h"
#include "kit/core/Clock.h"
#include "kit/data/Context.h"
#include "kit/data/Predicate.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QImage>

namespace {

using Grafico = KRMGraficoDeVentas;

QDateTime a(int anio, int mes, int dia, int hora = 12) {
    return QDateTime(QDate(anio, mes, dia), QTime(hora, 0));
}

struct Rango {
    const char* caso;
    QDate desde, hasta;
    int puntos;
    QDate primero, ultimo;
};

// Both ends of the range count. With fewer than 180 days between them there is one point a day:
// Jan 1 to Jun 29 are 179 days apart and give 180 points. From 180 on there is one point a month,
// dated the first, so Jan 1 to Jun 30 gives 6. A start in mid-month still yields the first of that
// month, as Jan 15 gives Jan 1.
const Rango kRangos[] = {
    {"one day", {2023, 5, 4}, {2023, 5, 4}, 1, {2023, 5, 4}, {2023, 5, 4}},
    {"thirty days", {2023, 3, 1}, {2023, 3, 30}, 30, {2023, 3, 1}, {2023, 3, 30}},
    {"179 days", {2023, 1, 1}, {2023, 6, 29}, 180, {2023, 1, 1}, {2023, 6, 29}},
    {"180 days", {2023, 1, 1}, {2023, 6, 30}, 6, {2023, 1, 1}, {2023, 6, 1}},
    {"400 days", {2023, 1, 15}, {2024, 2, 18}, 14, {2023, 1, 1}, {2024, 2, 1}},
    {"five years", {2020, 1, 1}, {2024, 12, 31}, 60, {2020, 1, 1}, {2024, 12, 1}},
    {"the end before the start", {2023, 5, 4}, {2023, 5, 3}, 0, {}, {}},
};

TEST(GraficoDeVentas, DiasBajoCientoOchentaYMesesDesdeAhi) {
    for (const Rango& r : kRangos) {
        SCOPED_TRACE(r.caso);
        const Grafico::Serie serie = Grafico::calcularSerie({}, r.desde, r.hasta);
        ASSERT_EQ(serie.valores.size(), r.puntos);
        EXPECT_EQ(serie.ventaMaxima, 0);
        EXPECT_EQ(serie.ventaMinima, 0);
        // An empty list has no first() or last() to ask for.
        if (r.puntos == 0) continue;
        EXPECT_EQ(serie.valores.first().fecha, r.primero);
        EXPECT_EQ(serie.valores.last().fecha, r.ultimo);
        for (qsizetype i = 1; i < serie.valores.size(); ++i) {
            EXPECT_LT(serie.valores[i - 1].fecha, serie.valores[i].fecha);
            EXPECT_EQ(serie.valores[i].valor, 0);
        }
    }
}

// The extremes start at 0 and follow the running sum of a point, not its final total: 200 and then
// -150 on one day leave the point at 50 but the maximum at 200. Sales may come out of date order,
// and those outside the range are dropped.
TEST(GraficoDeVentas, CadaPuntoSumaSusVentasYLosExtremosSiguenLaSuma) {
    struct Caso {
        const char* caso;
        QDate desde, hasta;
        QList<Grafico::Venta> ventas;
        QList<std::pair<int, double>> puntos; // index, value: every other point is 0
        double maxima, minima;
    };
    const Caso casos[] = {
        {"two on one day, one the next, one outside",
         {2023, 3, 1},
         {2023, 3, 30},
         {{a(2023, 3, 2, 9), 100},
          {a(2023, 3, 2, 23), 50},
          {a(2023, 3, 3), 20},
          {a(2023, 4, 1), 999},
          {a(2023, 2, 28), 999}},
         {{1, 150}, {2, 20}},
         150,
         0},
        {"a return after a sale on one day",
         {2023, 3, 1},
         {2023, 3, 30},
         {{a(2023, 3, 5), 200}, {a(2023, 3, 5), -150}},
         {{4, 50}},
         200,
         0},
        {"a negative day lowers the minimum",
         {2023, 3, 1},
         {2023, 3, 30},
         {{a(2023, 3, 30), -40}, {a(2023, 3, 1), 10}},
         {{0, 10}, {29, -40}},
         10,
         -40},
        {"months hold their month's sales",
         {2023, 1, 1},
         {2023, 6, 30},
         {{a(2023, 1, 31), 10}, {a(2023, 1, 1, 0), 5}, {a(2023, 6, 30, 23), 7}, {a(2023, 7, 1, 0), 1000}},
         {{0, 15}, {5, 7}},
         15,
         0},
        {"no sales", {2023, 1, 1}, {2024, 6, 30}, {}, {}, 0, 0},
        {"sales of nothing", {2023, 3, 1}, {2023, 3, 2}, {{a(2023, 3, 1), 0}, {a(2023, 3, 2), 0}}, {}, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        const Grafico::Serie serie = Grafico::calcularSerie(c.ventas, c.desde, c.hasta);
        // Takes its length from the series, so the comparison below checks values and not the
        // number of points. The indexes in the table must therefore lie inside the range.
        QList<double> esperados(serie.valores.size(), 0.0);
        for (const auto& [indice, valor] : c.puntos)
            esperados[indice] = valor;
        QList<double> valores;
        for (const Grafico::Valor& v : serie.valores)
            valores << v.valor;
        EXPECT_EQ(valores, esperados);
        EXPECT_EQ(serie.ventaMaxima, c.maxima);
        EXPECT_EQ(serie.ventaMinima, c.minima);
    }
}

class GraficoEnLaSeccion : public testing::Test {
protected:
    // The outlets are connected before awakeFromNib(), as they would be when loaded from a nib. A
    // width of 300 gives 10 pixels to each of the 30 days.
    void SetUp() override {
        kit::Clock::setNow(a(2023, 3, 10));
        matriz.setEntityName("Operacion_enc");
        matriz.setManagedObjectContext(&app.context());
        desde.setDate(QDate(2023, 3, 1));
        hasta.setDate(QDate(2023, 3, 30));
        grafico.matrizOpEnc = &matriz;
        grafico.desdeDP = &desde;
        grafico.hastaDP = &hasta;
        grafico.resize(300, 100);
        grafico.awakeFromNib();
    }
    void TearDown() override { kit::Clock::setNow(QDateTime()); }

    // The date is a QVariant so that a test can pass an empty one for an undated document.
    kit::data::Object* venta(const QVariant& fecha, double neto) {
        kit::data::Object* doc = app.context().insertNewObject("Operacion_enc");
        doc->setValue("fecha", fecha);
        doc->setValue("neto", neto);
        return doc;
    }

    // The order matters, since members are destroyed in reverse: the chart goes before the
    // controller and pickers it points to, and the controller before the app whose context it
    // uses.
    testing_support::StudioApp app;
    kit::controllers::ArrayController matriz;
    QDateEdit desde, hasta;
    Grafico grafico;
};

TEST_F(GraficoEnLaSeccion, SigueLosDocumentosQueLaListaArregla) {
    EXPECT_TRUE(grafico.valores().isEmpty()); // nothing until the documents change
    venta(a(2023, 3, 2), 100);
    venta(a(2023, 3, 4), 40);
    venta(QVariant(), 7);       // undated: counts now, on March 10
    venta(a(2022, 3, 2), 1000); // outside the range
    matriz.fetch();
    ASSERT_EQ(grafico.valores().size(), 30);
    EXPECT_EQ(grafico.valores()[1].valor, 100);
    EXPECT_EQ(grafico.valores()[3].valor, 40);
    EXPECT_EQ(grafico.valores()[9].valor, 7);
    EXPECT_EQ(grafico.ventaMaxima(), 100);

    // The pickers alone change nothing; the list's filter does.
    desde.setDate(QDate(2022, 1, 1));
    EXPECT_EQ(grafico.valores().size(), 30);
    // Filtering rearranges the list, and that is when the new start date is read. The range now
    // exceeds 180 days, so the points become months. The filter also drops the sale of 1000, which
    // would otherwise land on index 2, March 2022. Index 14 holds 100 + 40 + 7.
    matriz.setFilterPredicate(kit::data::Predicate::parse("neto < %@", {500}));
    ASSERT_EQ(grafico.valores().size(), 15); // Jan 2022 to Mar 2023, by month
    EXPECT_EQ(grafico.valores()[14].valor, 147);
    EXPECT_EQ(grafico.valores()[2].valor, 0);

    // Something other than documents arranged: the series stays as it was.
    matriz.setContent({app.context().insertNewObject("Obras")});
    EXPECT_EQ(grafico.valores().size(), 15);
}

TEST_F(GraficoEnLaSeccion, DibujaElEjeYLaVentaRellena) {
    venta(a(2023, 3, 1), 50);
    venta(a(2023, 3, 16), 100);
    matriz.fetch();
    QImage imagen = grafico.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // With QUIRELO_SHOTS set to a folder, the picture is kept there to be looked at.
    if (const QString fotos = qEnvironmentVariable("QUIRELO_SHOTS"); !fotos.isEmpty()) {
        QDir().mkpath(fotos);
        imagen.save(fotos + "/grafico.png");
    }
    ASSERT_EQ(imagen.size(), QSize(300, 100));
    // The axis along the bottom edge, dark gray, from edge to edge.
    int eje = 0;
    for (int x = 0; x < 300; ++x)
        if (qAbs(qGray(imagen.pixel(x, 99)) - 0x55) < 30) ++eje;
    EXPECT_GT(eje, 290);
    // The peak, in the middle, reaches the top edge; the area under the line is filled.
    const int pico = int(15 * 300.0 / 30);
    // March 16 is index 15, so its x is 15 * 10 = 150. Two columns on either side allow for
    // rounding and smoothed edges.
    bool arriba = false;
    for (int x = pico - 2; x <= pico + 2; ++x)
        arriba = arriba || qGray(imagen.pixel(x, 1)) < 200;
    EXPECT_TRUE(arriba);
    // Row 60 at x = 150 lies under the peak. At x = 250 the sales are 0, so row 30 there shows
    // bare background. The last point, index 29, is at x = 290, which puts column 298 past the end
    // of the line.
    const QRgb relleno = imagen.pixel(pico, 60), fondo = imagen.pixel(pico + 100, 30);
    EXPECT_LT(qGray(relleno), qGray(fondo) - 20);
    // Past the last point (one step short of the right edge) nothing but the axis.
    EXPECT_EQ(imagen.pixel(298, 50), fondo);
}

TEST_F(GraficoEnLaSeccion, SinPuntosSoloElFondo) {
    // The end now falls before the start of March 1, so the sale has no point to go to.
    hasta.setDate(QDate(2023, 2, 1));
    venta(a(2023, 3, 1), 50);
    matriz.fetch();
    EXPECT_TRUE(grafico.valores().isEmpty());
    const QImage imagen = grafico.grab().toImage();
    const QRgb fondo = imagen.pixel(0, 0);
    for (int y = 0; y < imagen.height(); y += 7)
        for (int x = 0; x < imagen.width(); x += 7)
            ASSERT_EQ(imagen.pixel(x, y), fondo);
}

} // namespace

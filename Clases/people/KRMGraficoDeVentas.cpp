/*
 * Turns the arranged sales documents into dated totals and paints them as a filled line. A change
 * of the controller's arranged objects leads to recalcularValores, which reads a date and a total
 * from each document, lets calcularSerie sum them into buckets and stores the result with its
 * extremes. paintEvent draws from that stored state alone. The controller outlet has to be set
 * before awakeFromNib, which otherwise connects nothing.
 */
#include "people/KRMGraficoDeVentas.h"

#include "store/KRMOperacionEncMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/core/Clock.h"
#include "kit/data/KeyReader.h"

#include <QDateEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

int mesesEntre(const QDate& desde, const QDate& hasta) {
    // Counts calendar months and ignores the day: 30 November 2023 to 1 February 2024 gives 12 + 2
    // - 11 = 3. An earlier month gives a negative count.
    return (hasta.year() - desde.year()) * 12 + hasta.month() - desde.month();
}

} // namespace

QDate primerDiaDelMes(const QDate& fecha) {
    return fecha.isValid() ? QDate(fecha.year(), fecha.month(), 1) : fecha;
}

KRMGraficoDeVentas::KRMGraficoDeVentas(QWidget* parent)
    : QWidget(parent) {}

KRMGraficoDeVentas::~KRMGraficoDeVentas() {
    // Disconnects while the members still exist; QObject's own destructor would do it only after
    // they are gone.
    for (const QMetaObject::Connection& observador : std::as_const(observadores_))
        disconnect(observador);
}

void KRMGraficoDeVentas::awakeFromNib() {
    if (!matrizOpEnc) return;
    QPointer<KRMGraficoDeVentas> vista(this);
    observadores_ << connect(matrizOpEnc, &kit::controllers::ArrayController::valueChanged, this,
                             [vista](const QString& clave) {
                                 if (vista && clave == QLatin1String("arrangedObjects"))
                                     vista->recalcularValores();
                             });
}

KRMGraficoDeVentas::Serie KRMGraficoDeVentas::calcularSerie(const QList<Venta>& ventas, const QDate& desde,
                                                            const QDate& hasta) {
    Serie serie;
    // A missing picker arrives here as an invalid date and gives an empty series, which paints
    // nothing.
    if (!desde.isValid() || !hasta.isValid()) return serie;
    const qint64 dias = desde.daysTo(hasta);
    if (dias < 0) return serie;
    const bool diaria = dias < 180;
    const QDate inicio = diaria ? desde : primerDiaDelMes(desde);
    // Both ends count, hence the + 1: 1 January to 29 June 2023 is 179 days apart and gives 180
    // daily points, while one day more gives 6 monthly points.
    const qint64 puntos = diaria ? dias + 1 : mesesEntre(inicio, primerDiaDelMes(hasta)) + 1;
    serie.valores.reserve(puntos);
    for (qint64 i = 0; i < puntos; ++i)
        serie.valores.append({diaria ? inicio.addDays(i) : inicio.addMonths(int(i)), 0});

    for (const Venta& venta : ventas) {
        const QDate dia = venta.fecha.date();
        const qint64 indice = diaria ? inicio.daysTo(dia) : mesesEntre(inicio, dia);
        // QDate::daysTo answers 0 for an invalid date, so without the validity test such a sale
        // would land in the first daily bucket.
        if (!dia.isValid() || indice < 0 || indice >= puntos) continue;
        double& valor = serie.valores[indice].valor;
        valor += venta.valor;
        // The extremes follow each bucket's running value, starting from 0.
        serie.ventaMaxima = std::max(serie.ventaMaxima, valor);
        serie.ventaMinima = std::min(serie.ventaMinima, valor);
    }
    return serie;
}

void KRMGraficoDeVentas::recalcularValores() {
    const kit::data::ObjectList documentos =
        matrizOpEnc ? matrizOpEnc->arrangedObjects() : kit::data::ObjectList();
    QList<Venta> ventas;
    ventas.reserve(documentos.size());
    for (const kit::data::Object* registro : documentos) {
        const auto* documento = dynamic_cast<const KRMOperacionEncMO*>(registro);
        // One record of another type abandons the rebuild, and the previous series and extremes
        // stay.
        if (!documento) {
            update();
            return;
        }
        static const kit::data::KeyReader claveFecha(QStringLiteral("fecha"));
        const QVariant fecha = claveFecha.read(*documento);
        // A document without a date counts as made now.
        QDateTime momento = fecha.isValid() && !fecha.isNull() ? fecha.toDateTime() : kit::Clock::now();
        // Months are the user's: through the system zone's own tables, as the C library's local
        // time would read the zone file for every document.
        if (momento.timeSpec() != Qt::LocalTime) momento = momento.toTimeZone(kit::Clock::zone());
        ventas.append({momento, double(float(documento->total()))});
    }
    const QDate desde = desdeDP ? desdeDP->date() : QDate();
    const QDate hasta = hastaDP ? hastaDP->date() : QDate();
    Serie serie = calcularSerie(ventas, desde, hasta);
    valores_ = std::move(serie.valores);
    ventaMaxima_ = serie.ventaMaxima;
    ventaMinima_ = serie.ventaMinima;
    update();
}

void KRMGraficoDeVentas::paintEvent(QPaintEvent*) {
    if (valores_.isEmpty()) return;
    const QRectF b = rect();
    const double w = b.width(), h = b.height();
    // With extremes 300 and -100 in a height of 200 the scale is 0.5 and the axis lies 50 above
    // the bottom, so 300 reaches the top. Equal extremes would divide by zero.
    const double escala = ventaMaxima_ - ventaMinima_ != 0 ? h / (ventaMaxima_ - ventaMinima_) : 1;
    // Heights grow upward from the bottom edge; the painter's y grows downward.
    const auto y = [&](double altura) { return b.top() + h - altura; };
    const double eje = -ventaMinima_ * escala;

    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(QColor(0x55, 0x55, 0x55), 2.0));
    pintor.drawLine(QPointF(b.left(), y(eje)), QPointF(b.left() + w, y(eje)));

    QPainterPath linea(QPointF(b.left(), y(eje)));
    const double paso = w / double(valores_.size());
    for (int i = 0; i < valores_.size(); ++i)
        linea.lineTo(b.left() + i * paso, y(valores_[i].valor * escala - ventaMinima_ * escala));
    // Comes back to the axis, so that the edge closing the fill runs along it.
    linea.lineTo(linea.currentPosition().x(), y(eje));
    pintor.setPen(QPen(QColor(0, 0, 0, 0x80), 1.0));
    pintor.setBrush(Qt::NoBrush);
    pintor.drawPath(linea);
    QPainterPath relleno = linea;
    relleno.closeSubpath();
    pintor.fillPath(relleno, QColor(0, 0, 0, 0x42));
}

#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QDateEdit;
namespace kit::controllers {
class ArrayController;
}

// The sales of the section's date range as a filled line over a zero axis: one point a day for a
// range shorter than 180 days, one a month from 180 days on, each the sum of the totals of the
// documents dated in it. It follows the documents the section's controller arranges: every change
// of them (a fetch, the range's filter, an insert or a delete) rebuilds the series.
class KRMGraficoDeVentas : public QWidget {
    Q_OBJECT
public:
    struct Valor {
        QDate fecha;
        double valor = 0;
        friend bool operator==(const Valor&, const Valor&) = default;
    };
    struct Venta {
        QDateTime fecha;
        double valor = 0;
    };
    // A series with the largest and smallest values its buckets passed through while summed.
    struct Serie {
        QList<Valor> valores;
        double ventaMaxima = 0;
        double ventaMinima = 0;
    };

    explicit KRMGraficoDeVentas(QWidget* parent = nullptr);
    ~KRMGraficoDeVentas() override;

    QPointer<kit::controllers::ArrayController> matrizOpEnc;
    QPointer<QDateEdit> desdeDP;
    QPointer<QDateEdit> hastaDP;

    const QList<Valor>& valores() const { return valores_; }
    double ventaMaxima() const { return ventaMaxima_; }
    double ventaMinima() const { return ventaMinima_; }

    // Starts following the controller once the outlets are connected.
    void awakeFromNib();
    // Rebuilds the series from the arranged documents and the pickers' range, and redraws.
    void recalcularValores();

    // The series of `ventas` over the days from `desde` to `hasta`: daily under 180 days, monthly
    // from 180 on, empty when `hasta` comes first. Sales outside the range add nothing.
    static Serie calcularSerie(const QList<Venta>& ventas, const QDate& desde, const QDate& hasta);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Valor> valores_;
    double ventaMaxima_ = 0;
    double ventaMinima_ = 0;
    QList<QMetaObject::Connection> observadores_;
};

// The first day of the date's month.
QDate primerDiaDelMes(const QDate& fecha);

// The sales section with the 10,000 documents of a studio of some years, each step measured against a
// reference in the same run:
// - one edit of a line's price until every total on screen shows the new amounts, against the
//   recalculation alone of that document after the same change; target at most 2 (nothing else in
//   the store is recomputed);
// - the list opened for a one-year range from the invoice tab, until its table holds the year's
//   documents, against a plain loop that picks the documents of that year by date; target at most 3.
// Prints both ratios.

#include "support/NobodyAnswers.h"
#include "support/StudioStore.h"

#include "VCtr/KRMVentasVCtr.h"
#include "shell/KRMArranque.h"
#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMDelegado.h"
#include "shell/KRMInicialDB.h"
#include "store/KRMOperacionEncMO.h"

#include "kit/data/Context.h"
#include "kit/data/Decimal.h"
#include "kit/ui/Application.h"
#include "kit/ui/Panels.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using kit::data::Object;

constexpr int kRounds = 31;

// Microseconds of one run, the median of the rounds; `prepare` runs untimed before each.
double timed(const std::function<void()>& prepare, const std::function<void()>& step) {
    prepare();
    step(); // warm caches
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        step();
        times.push_back(double(clock.nsecsElapsed()) / 1e3);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

volatile qint64 sink = 0;

// The benchmark's own home, so that nothing of the user's is read or written.
void homeOfItsOwn(const QTemporaryDir& home) {
    for (const char* folder : {"data", "config", "cache", "runtime", "tmp"})
        QDir().mkpath(home.filePath(QLatin1String(folder)));
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.filePath("runtime").toLocal8Bit());
    qputenv("TMPDIR", home.filePath("tmp").toLocal8Bit());
    // One fixed time zone: the C library then reads no zone file at each local-time conversion.
    qputenv("TZ", "UTC");
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    homeOfItsOwn(home);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    bench_support::NobodyAnswers nobody;
    kit::ui::setAnswerer(&nobody);
    kit::ui::Application application;
    KRMDelegado delegado;
    prepararPrograma(application, delegado);
    delegado.applicationDidFinishLaunching();
    if (KRMBienvenidaWCtr* welcome = delegado.inicialDB()->bienvenidaWCtr()) welcome->salir();
    kit::data::Context& context = *delegado.managedObjectContext();
    bench_support::fillStudio(context, 2000, true, 100);
    context.processPendingChanges();

    KRMVentasVCtr ventas(delegado);
    QWidget* vista = ventas.view();
    vista->resize(1180, 720);
    vista->show();
    QApplication::processEvents();

    // A document of three lines and two tax lines, opened in the invoice tab.
    kit::data::FetchRequest pedido;
    pedido.entityName = QStringLiteral("Operacion_enc");
    pedido.predicate = kit::data::Predicate::parse(QStringLiteral("numero_comprobante == 5000"));
    auto* documento = dynamic_cast<KRMOperacionEncMO*>(context.fetch(pedido).value(0));
    if (!documento) return 1;
    for (const char* tasa : {"0.21", "0.035"}) {
        Object* impuesto = context.insertNewObject(QStringLiteral("Impuestos"));
        impuesto->setValue(QStringLiteral("tasa"), QVariant::fromValue(kit::data::Decimal::fromString(tasa)));
        impuesto->setToOne(QStringLiteral("operacion_enc_rel"), documento);
    }
    ventas.mostarFacturaDetermianda({documento});
    ventas.recalcular();
    Object* linea = ventas.matrizOpDet->arrangedObjects().value(0);
    auto* saldo = vista->findChild<QLabel*>(QStringLiteral("saldoLb"));
    if (!linea || !saldo) return 1;

    double precio = 1500;
    const auto otroPrecio = [&] { return precio = precio == 1500 ? 1625.25 : 1500; };
    const auto mostrado = [&] {
        sink = sink + saldo->text().size() +
               qint64(documento->value(QStringLiteral("total_impuestos")).toDouble());
    };
    // The user's edit: the selected line's price through its refreshing setter, the section following.
    const double edicion = timed([&] { ventas.matrizOpDet->setSelectedObjects({linea}); },
                                 [&] {
                                     linea->setValue(QStringLiteral("precioSetter"), otroPrecio());
                                     mostrado();
                                 });
    // The reference: the same change made while no line is selected, so that nothing follows it,
    // then the recalculation alone.
    const double recalculo = timed(
        [&] {
            ventas.matrizOpDet->setSelectedObjects({});
            linea->setValue(QStringLiteral("precio"), otroPrecio());
        },
        [&] {
            ventas.recalcular();
            mostrado();
        });

    // One year of documents in the list, from the invoice tab that shows them all.
    const QDate desde(2021, 1, 1), hasta(2021, 12, 31);
    const double lista = timed(
        [&] {
            ventas.mostrarFactura();
            QApplication::processEvents();
        },
        [&] {
            const QSignalBlocker calladoDesde(ventas.fechaDesde);
            const QSignalBlocker calladoHasta(ventas.fechaHasta);
            ventas.fechaDesde->setDate(desde);
            ventas.fechaHasta->setDate(hasta);
            ventas.filtrarVentas();
            ventas.panel->setCurrentIndex(0);
            sink = sink + ventas.ventasTableView->model()->rowCount();
        });
    const QDateTime inicio = desde.startOfDay(), fin = hasta.addDays(1).startOfDay().addSecs(-1);
    const QList<Object*> todos = ventas.matrizOpEnc->content();
    qsizetype delAno = 0;
    const double bucle = timed([] {},
                               [&] {
                                   QList<Object*> elegidos;
                                   for (Object* doc : todos) {
                                       const QDateTime fecha =
                                           doc->value(QStringLiteral("fecha")).toDateTime();
                                       if (fecha >= inicio && fecha <= fin) elegidos.append(doc);
                                   }
                                   delAno = elegidos.size();
                                   sink = sink + delAno;
                               });
    if (ventas.ventasTableView->model()->rowCount() != delAno) {
        std::fprintf(stderr, "the list shows %d documents, the year has %lld\n",
                     ventas.ventasTableView->model()->rowCount(), qint64(delAno));
        return 1;
    }

    std::printf("edit of a line's price until the totals show it: %.0f us; recalculation alone: %.0f us\n",
                edicion, recalculo);
    std::printf("ratio: %.2f (target at most 2)\n", edicion / recalculo);
    std::printf("list of one year (%lld of %lld documents): %.0f us; plain loop by date: %.0f us\n",
                qint64(delAno), qint64(todos.size()), lista, bucle);
    std::printf("ratio: %.2f (target at most 3)\n", lista / bucle);
    application.setDelegate(nullptr);
    kit::ui::setAnswerer(nullptr);
    return 0;
}

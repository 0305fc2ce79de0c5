/*
 * Drives the real contacts section for the tests: a seeded program, records put straight into its
 * context, and the section's widgets found by object name. The section is built on the first call
 * to seccion(), so records inserted before that are there when its view loads. Rows are read from
 * the table models, and choices are made with real mouse clicks.
 */
#include "ContactosFixture.h"

#include "kit/data/Context.h"

#include <QDir>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace contactos_tests {

void ContactosFixture::SetUp() {
    // Fixed before the launch, because the tests compare formatted text such as "5%" and "$10.00".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    app.launchAndSeed();
    app.endEvent();
}

void ContactosFixture::TearDown() {
    // Released while app, whose delegate it was built with, still exists.
    seccion_.reset();
}

kit::data::Object* ContactosFixture::nuevo(const char* entidad, const QVariantMap& valores) {
    kit::data::Object* registro = app.context().insertNewObject(QLatin1String(entidad));
    for (auto it = valores.begin(); it != valores.end(); ++it)
        registro->setValue(it.key(), it.value());
    return registro;
}

KRMContactosVCtr* ContactosFixture::seccion() {
    if (!seccion_) {
        seccion_ = std::make_unique<KRMContactosVCtr>(app.delegado());
        seccion_->view()->resize(1100, 700);
        seccion_->view()->show();
    }
    return seccion_.get();
}

QStringList ContactosFixture::filas(const char* tabla) {
    QStringList lista;
    QTableView* vista = widget<QTableView>(tabla);
    if (!vista) return lista;
    for (int fila = 0; fila < vista->model()->rowCount(); ++fila)
        lista << vista->model()->index(fila, 0).data().toString();
    return lista;
}

void ContactosFixture::elegir(kit::data::Object* contacto) {
    auto* lista = widget<QTableView>("contactosTV");
    for (int fila = 0; fila < lista->model()->rowCount(); ++fila) {
        // The row is matched by object, not by its text, so two contacts with the same name can't
        // be confused.
        if (kit::data::objectFrom(seccion()->tableView(lista, 0, fila)) != contacto) continue;
        const QRect celda = lista->visualRect(lista->model()->index(fila, 0));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, celda.center());
        return;
    }
    ADD_FAILURE() << "the contact is not listed";
}

QString ContactosFixture::pestana() {
    return seccion()->panel->currentWidget()->property("identifier").toString();
}

void ContactosFixture::foto(const char* nombre, QWidget* otra) {
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (carpeta.isEmpty()) return;
    QDir().mkpath(carpeta);
    (otra ? otra : seccion()->view())
        ->grab()
        .save(carpeta + u'/' + QLatin1String(nombre) + QStringLiteral(".png"));
}

} // namespace contactos_tests

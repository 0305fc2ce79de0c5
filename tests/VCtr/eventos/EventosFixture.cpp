/*
 * Reads tables and drives widgets for the events tests by sending real mouse and key events, so
 * that the code under test reacts as it would to a person.
 */
#include "EventosFixture.h"

#include "ImageFixtures.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace eventos_tests {

kit::data::Object* primeroDe(const kit::controllers::ArrayController* matriz) {
    const kit::data::ObjectList elegidos = matriz->selectedObjects();
    return elegidos.isEmpty() ? nullptr : elegidos.first();
}

QStringList columna(QTableView* tabla, int columna) {
    QStringList textos;
    QAbstractItemModel* modelo = tabla->model();
    for (int fila = 0; fila < modelo->rowCount(); ++fila)
        textos << modelo->index(fila, columna).data().toString();
    return textos;
}

void clicEnFila(QTableView* tabla, int fila) {
    // A row that is out of range or hidden has no valid rectangle, so the check fails before a
    // click lands elsewhere.
    const QRect celda = tabla->visualRect(tabla->model()->index(fila, 0));
    ASSERT_TRUE(celda.isValid()) << fila;
    QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {}, celda.center());
}

void escribir(QWidget* campo, const QString& texto) {
    campo->setFocus();
    // Selecting the old text first makes the typed text replace it.
    if (auto* linea = qobject_cast<QLineEdit*>(campo)) linea->selectAll();
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
}

void foto(QWidget* vista, const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (carpeta.isEmpty()) return;
    QDir().mkpath(carpeta);
    vista->grab().save(carpeta + QLatin1Char('/') + nombre);
}

bool esRojaAlCentro(const QImage& imagen) {
    // A null image has no pixel to read. In one of 400 by 200 the pixel read is (100, 100).
    if (imagen.isNull()) return false;
    // The test photo is red on its left half, blue on its right.
    return image_fixtures::near(imagen.pixel(imagen.width() / 4, imagen.height() / 2), Qt::red, 40);
}

} // namespace eventos_tests

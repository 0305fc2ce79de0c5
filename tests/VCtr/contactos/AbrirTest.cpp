/*
 * Checks two things a user does in the contacts section: giving a photo to a contact or to the
 * settings record, and opening a contract or a sales document from the button drawn in a table
 * row. The photo tests use the section's fixture as it is, with a generated half red, half blue
 * JPEG whose colours are then looked for in the picture shown. The opening tests derive a fixture
 * that fills the context with linked records, click or press a key in the tables, and then look at
 * which page the console shows and what is selected there.
 */
#include "Answers.h"
#include "ContactosFixture.h"
#include "ImageFixtures.h"

#include "VCtr/KRMContratosVCtr.h"
#include "VCtr/KRMVentasVCtr.h"
#include "images/KRMCargador.h"
#include "shell/KRMConsolaWCtr.h"
#include "store/KRMMO.h"

#include "kit/bind/ButtonDelegate.h"
#include "kit/bind/ControllerModel.h"
#include "kit/data/Context.h"

#include <QAbstractButton>
#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrl>

namespace contactos_tests {

namespace {

using kit::data::Object;
using kit::data::ObjectList;

// The explicit type argument stores the pointer as an Object*, so a relation can stand in the same
// list of values as texts, numbers and dates.
QVariant objeto(Object* registro) {
    return QVariant::fromValue<Object*>(registro);
}

// A JPEG file, red on its left half and blue on its right, dragged from a file manager.
std::unique_ptr<QMimeData> fotoArrastrada(const char* nombre) {
    const QSize tamano(480, 320);
    const QImage imagen = image_fixtures::marked(tamano, QColor(0, 0, 255),
                                                 QRect(0, 0, tamano.width() / 2, tamano.height()), Qt::red);
    const QString ruta =
        image_fixtures::saved(QLatin1String(nombre), image_fixtures::encoded(imagen, "JPEG", 90));
    auto datos = std::make_unique<QMimeData>();
    datos->setUrls({QUrl::fromLocalFile(ruta)});
    return datos;
}

// Drags the data over the widget and drops it at its centre; true when the drop was taken.
bool soltarEn(QWidget* sobre, const QMimeData* datos) {
    // As in a real drag, the drop is sent only if the widget accepted the entry. sendEvent returns
    // after the widget has handled the event, so the accepted flag can be read straight away from
    // these local events.
    const QPoint centro = sobre->rect().center();
    QDragEnterEvent entrar(centro, Qt::CopyAction, datos, Qt::LeftButton, {});
    QCoreApplication::sendEvent(sobre, &entrar);
    if (!entrar.isAccepted()) return false;
    QDropEvent soltado(QPointF(centro), Qt::CopyAction, datos, Qt::LeftButton, {});
    QCoreApplication::sendEvent(sobre, &soltado);
    return soltado.isAccepted();
}

// Samples the middle of each half, so the picture may be shown at any size: at 480x320 the points
// are (120, 160) and (360, 160), far from the colour border at x = 240. The tolerance of 40 leaves
// room for JPEG loss. A failed ASSERT leaves only this helper; the calling test goes on.
void esperarFotoRojaYAzul(const QImage& mostrada) {
    ASSERT_FALSE(mostrada.isNull());
    EXPECT_TRUE(
        image_fixtures::near(mostrada.pixel(mostrada.width() / 4, mostrada.height() / 2), Qt::red, 40));
    EXPECT_TRUE(
        image_fixtures::near(mostrada.pixel(mostrada.width() * 3 / 4, mostrada.height() / 2), Qt::blue, 40));
}

// True only when the record is a KRMMO, names a photo path and the file is really on disk; a path
// alone is not enough. A null record or one of another class counts as having no photo.
bool tieneFoto(Object* registro) {
    auto* conFotos = dynamic_cast<KRMMO*>(registro);
    return conFotos && !conFotos->fotoNormalRuta().isEmpty() && QFile::exists(conFotos->fotoNormalRuta());
}

using Fotos = ContactosFixture;

TEST_F(Fotos, UnJpegSoltadoEsLaFotoDelContactoElegidoYElPozoLaMuestra) {
    Object* ana = nuevo("Contactos", {{"nombre", "Ana"}, {"apellido", "Paz"}});
    Object* bob = nuevo("Contactos", {{"nombre", "Bob"}});
    app.endEvent();
    // Counted before the drop, to show later that dropping on the well changes the chosen contact
    // and adds no new one.
    const qsizetype contactos = app.context().objects(QStringLiteral("Contactos")).size();
    auto* pozo = widget<KRMCargador>("cargadorcontacto");
    ASSERT_NE(pozo, nullptr);
    // Bob has no photo, so choosing him first gives the placeholder picture that the well is
    // compared with again at the end.
    elegir(bob);
    const QImage vacia = pozo->imagenCG();
    EXPECT_FALSE(vacia.isNull());
    EXPECT_EQ(pozo->opacidad(), 1.0);

    elegir(ana);
    const auto arrastre = fotoArrastrada("ana.jpg");
    ASSERT_TRUE(soltarEn(pozo, arrastre.get()));
    EXPECT_EQ(app.context().objects(QStringLiteral("Contactos")).size(), contactos);
    // Checking Bob as well shows that the photo went to the chosen contact alone, though he was
    // chosen just before.
    EXPECT_TRUE(tieneFoto(ana));
    EXPECT_FALSE(tieneFoto(bob));
    esperarFotoRojaYAzul(pozo->imagenCG());
    foto("contactos-foto");

    // Another contact shows the drop placeholder; a search that lists nobody, the dimmed picture.
    elegir(bob);
    EXPECT_EQ(pozo->imagenCG(), vacia);
    elegir(ana);
    esperarFotoRojaYAzul(pozo->imagenCG());
    widget<QLineEdit>("contactosSF")->setText(QStringLiteral("nobody has this"));
    EXPECT_EQ(pozo->opacidad(), 0.5);
}

TEST_F(Fotos, ElLogoDeLaPestanaPropiaEsLaFotoDelRegistroDeAjustes) {
    // The logo's well is on the own contact's tab, so that tab has to be in front before anything
    // is dropped.
    QTest::mouseClick(widget<QAbstractButton>("soyYoBtn"), Qt::LeftButton);
    ASSERT_EQ(pestana(), QStringLiteral("soyyo"));
    auto* logo = widget<KRMCargador>("cargadorLogo");
    ASSERT_NE(logo, nullptr);
    const auto arrastre = fotoArrastrada("logo.jpg");
    ASSERT_TRUE(soltarEn(logo, arrastre.get()));
    // There must be exactly one settings record, both so that first() is the right one and to show
    // that the drop did not make a second.
    const ObjectList ajustes = app.context().objects(QStringLiteral("Configuracion"));
    ASSERT_EQ(ajustes.size(), 1);
    EXPECT_TRUE(tieneFoto(ajustes.first()));
    esperarFotoRojaYAzul(logo->imagenCG());
    foto("contactos-logo");
    // The own contact's photo is its own: the logo is not it.
    EXPECT_FALSE(tieneFoto(ajustes.first()->toOne(QStringLiteral("soy_yo_rel"))));
}

// Both wells of the section take a chosen file as they take a dropped one.
TEST_F(Fotos, ElegirFotoDaSuFotoAlContactoYElLogoAlRegistroDeAjustes) {
    Object* ana = nuevo("Contactos", {{"nombre", "Ana"}});
    app.endEvent();
    // Only the file written by the helper is wanted here. The path is copied out before the
    // temporary mime data goes at the end of the statement.
    const QString archivo = fotoArrastrada("elegida.jpg")->urls().first().toLocalFile();
    elegir(ana);
    auto* pozo = widget<KRMCargador>("cargadorcontacto");
    {
        // The answer is set before the double click, because the file is asked for while the click
        // is handled. The inner block ends this Answers object before the logo's step makes its
        // own.
        testing_support::Answers respuestas;
        respuestas.openFiles({archivo});
        QTest::mouseDClick(pozo, Qt::LeftButton);
    }
    EXPECT_TRUE(tieneFoto(ana));
    esperarFotoRojaYAzul(pozo->imagenCG());

    QTest::mouseClick(widget<QAbstractButton>("soyYoBtn"), Qt::LeftButton);
    auto* logo = widget<KRMCargador>("cargadorLogo");
    {
        testing_support::Answers respuestas;
        respuestas.openFiles({archivo});
        // The contact's well was reached by a double click; this one goes through the well's
        // action, so both ways of choosing a file are covered.
        logo->elegirFotoAccion()->trigger();
    }
    const ObjectList ajustes = app.context().objects(QStringLiteral("Configuracion"));
    ASSERT_EQ(ajustes.size(), 1);
    EXPECT_TRUE(tieneFoto(ajustes.first()));
    EXPECT_FALSE(app.context().hasChanges());
}

// Ana, an artist, with two contracts, a purchase of Bob's artwork and a sale of hers to Bob, and a
// line of hers on no document.
class Abrir : public ContactosFixture {
protected:
    // The base set-up comes first, since records can be made only once the program runs. Contacts
    // precede the contracts, artworks and documents that point to them, and Ana is chosen last,
    // when all her records exist.
    void SetUp() override {
        ContactosFixture::SetUp();
        ana = nuevo("Contactos", {{"nombre", "Ana"}, {"apellido", "Paz"}, {"artista", true}});
        bob = nuevo("Contactos", {{"nombre", "Bob"}, {"artista", true}});
        antiguo = nuevo("Contratos", {{"titulo", "Gallery 2024"},
                                      {"fecha_firma", QDate(2024, 2, 1).startOfDay()},
                                      {"contacto_rel", objeto(ana)}});
        nuevoContrato = nuevo("Contratos", {{"titulo", "Gallery 2025"},
                                            {"fecha_firma", QDate(2025, 2, 1).startOfDay()},
                                            {"contacto_rel", objeto(ana)}});
        Object* obraDeAna = nuevo("Obras", {{"nombre", "Dawn"}, {"autor_rel", objeto(ana)}});
        Object* obraDeBob = nuevo("Obras", {{"nombre", "Field"}, {"autor_rel", objeto(bob)}});
        // Ana is the document's destination, which makes it her purchase. The numbers 41 and 42
        // differ so that the text shown in the sales section tells which document was opened.
        compra = nuevo("Operacion_enc", {{"numero_comprobante", 41},
                                         {"fecha", QDate(2025, 5, 1).startOfDay()},
                                         {"destino_rel", objeto(ana)}});
        lineaComprada = nuevo(
            "Operacion_det",
            {{"obra_rel", objeto(obraDeBob)}, {"cantidad", 1.0}, {"operacion_enc_rel", objeto(compra)}});
        // A second line of the same artwork on the same document: opening lineaComprada must
        // choose that very line, not just any line of the document.
        nuevo("Operacion_det",
              {{"obra_rel", objeto(obraDeBob)}, {"cantidad", 2.0}, {"operacion_enc_rel", objeto(compra)}});
        venta = nuevo("Operacion_enc", {{"numero_comprobante", 42},
                                        {"fecha", QDate(2025, 6, 1).startOfDay()},
                                        {"destino_rel", objeto(bob)}});
        // Bob's own artwork on the same sale, made before Ana's line, so taking the document's
        // first line for hers would be noticed.
        nuevo("Operacion_det",
              {{"obra_rel", objeto(obraDeBob)}, {"cantidad", 1.0}, {"operacion_enc_rel", objeto(venta)}});
        lineaVendida =
            nuevo("Operacion_det",
                  {{"obra_rel", objeto(obraDeAna)}, {"cantidad", 1.0}, {"operacion_enc_rel", objeto(venta)}});
        // With no operacion_enc_rel, this line still appears among Ana's sales but leads to no
        // document.
        sinFactura = nuevo("Operacion_det", {{"obra_rel", objeto(obraDeAna)}, {"cantidad", 3.0}});
        app.endEvent();
        consola = app.delegado().consolaWCtr();
        elegir(ana);
    }

    // Clicks the open button drawn in the record's row, on the tab that shows the table.
    void abrir(const char* pestanaBtn, const char* tabla, Object* registro) {
        // Shows the tab first, then finds the row by its record, so the table's sort order doesn't
        // matter. The button is expected in the last column, and the delegate check makes sure the
        // click lands on a drawn button. A failed ASSERT returns from here only, not from the
        // test.
        QTest::mouseClick(widget<QAbstractButton>(pestanaBtn), Qt::LeftButton);
        auto* vista = widget<QTableView>(tabla);
        auto* modelo = dynamic_cast<kit::bind::ControllerModel*>(vista->model());
        ASSERT_NE(modelo, nullptr);
        const int fila = modelo->rowOf(registro);
        ASSERT_GE(fila, 0) << tabla;
        const QModelIndex celda = modelo->index(fila, modelo->columnCount() - 1);
        ASSERT_NE(qobject_cast<kit::bind::ButtonDelegate*>(vista->itemDelegateForIndex(celda)), nullptr)
            << tabla;
        // A tab just brought to the front may not be laid out yet, so this waits until the cell
        // has a real rectangle. That rectangle is in viewport coordinates, which is why the click
        // goes to the viewport and not to the table.
        QTRY_VERIFY(vista->isVisible() && vista->visualRect(celda).isValid());
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(celda).center());
    }

    KRMVentasVCtr* ventas() { return consola->ventasVCtr(); }
    QString pestanaVentas() { return ventas()->panel->currentWidget()->property("identifier").toString(); }
    QString numeroMostrado() { return ventas()->view()->findChild<QLineEdit*>("numeroTF")->text(); }

    Object *ana = nullptr, *bob = nullptr, *antiguo = nullptr, *nuevoContrato = nullptr, *compra = nullptr,
           *venta = nullptr, *lineaComprada = nullptr, *lineaVendida = nullptr, *sinFactura = nullptr;
    KRMConsolaWCtr* consola = nullptr;
};

TEST_F(Abrir, ElBotonDeUnContratoMuestraLosContratosConEseContratoElegido) {
    // The contracts section has not been shown yet in the run.
    abrir("contratosBtn", "contratosTV", antiguo);
    auto* contratos = dynamic_cast<KRMContratosVCtr*>(consola->contratosVCtr());
    ASSERT_NE(contratos, nullptr);
    EXPECT_EQ(consola->pila->currentWidget(), contratos->view());
    // Comparing the whole list shows that this contract is selected and no other, not merely that
    // it is among the selected ones.
    EXPECT_EQ(contratos->matrizContratos->selectedObjects(), ObjectList{antiguo});
    EXPECT_EQ(contratos->tituloTF->text(), QStringLiteral("Gallery 2024"));

    // With another contract chosen there, the other button chooses its own.
    consola->mostrarContactos();
    abrir("contratosBtn", "contratosTV", nuevoContrato);
    EXPECT_EQ(consola->pila->currentWidget(), contratos->view());
    EXPECT_EQ(contratos->matrizContratos->selectedObjects(), ObjectList{nuevoContrato});
    EXPECT_EQ(contratos->tituloTF->text(), QStringLiteral("Gallery 2025"));

    // The buttons' header sorts nothing; the title's does.
    consola->mostrarContactos();
    QHeaderView* cabecera = widget<QTableView>("contratosTV")->horizontalHeader();
    const auto clicEn = [cabecera](int seccion) {
        // Clicks 4 pixels inside the section's left edge, at half the header's height, in the
        // coordinates of the header's viewport.
        QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {},
                          QPoint(cabecera->sectionViewportPosition(seccion) + 4, cabecera->height() / 2));
    };
    const auto ordenadoPor = [this] {
        // value(0) gives a default descriptor when there is no sorting, so an empty list fails the
        // comparison instead of reading past its end.
        return seccion()->matrizContratos->sortDescriptors().value(0).keyPath;
    };
    // The last section is the buttons' column; after the click the order is still by fecha_firma.
    // The click on section 0 then does change it, which shows that such clicks reach the header.
    clicEn(cabecera->count() - 1);
    EXPECT_EQ(ordenadoPor(), QStringLiteral("fecha_firma"));
    clicEn(0);
    EXPECT_EQ(ordenadoPor(), QStringLiteral("titulo"));
}

TEST_F(Abrir, ElBotonDeUnaCompraMuestraSuFacturaEnVentas) {
    abrir("comprasBtn", "comprasEncTV", compra);
    EXPECT_EQ(consola->pila->currentWidget(), ventas()->view());
    EXPECT_EQ(pestanaVentas(), QStringLiteral("Factura"));
    EXPECT_EQ(ventas()->matrizOpEnc->selectedObjects(), ObjectList{compra});
    EXPECT_EQ(numeroMostrado(), QStringLiteral("41"));
}

// One way from a table row to a document: the button that shows the tab, the table, the line to
// open, and the document and number expected afterwards.
struct LineaCase {
    const char* pestanaBtn;
    const char* tabla;
    Object* linea;
    Object* factura;
    const char* numero;
};

TEST_F(Abrir, ElBotonDeUnaLineaMuestraSuFacturaConLaLineaElegida) {
    // Built inside the test because the record pointers are filled in by SetUp; a static table
    // would hold nulls.
    const LineaCase casos[] = {
        {"comprasBtn", "comprasDetTV", lineaComprada, compra, "41"},
        {"ventasBtn", "ventasDetTV", lineaVendida, venta, "42"},
    };
    for (const LineaCase& c : casos) {
        SCOPED_TRACE(c.tabla);
        // The previous round leaves the sales section in front, so each round goes back to the
        // contacts before clicking.
        consola->mostrarContactos();
        abrir(c.pestanaBtn, c.tabla, c.linea);
        EXPECT_EQ(consola->pila->currentWidget(), ventas()->view());
        EXPECT_EQ(pestanaVentas(), QStringLiteral("Factura"));
        EXPECT_EQ(ventas()->matrizOpEnc->selectedObjects(), ObjectList{c.factura});
        EXPECT_EQ(numeroMostrado(), QLatin1String(c.numero));
        // Both documents have two lines, so choosing the document is not enough: the line itself
        // must be the one selected.
        EXPECT_EQ(ventas()->matrizOpDet->selectedObjects(), ObjectList{c.linea});
        // The invoice's lines show it chosen.
        auto* lineas = dynamic_cast<kit::bind::ControllerModel*>(ventas()->opDetTableView->model());
        ASSERT_NE(lineas, nullptr);
        // The controller's selection was checked above; this checks the table's own, mapping its
        // single selected row back to the record through the model.
        const QModelIndexList elegidas = ventas()->opDetTableView->selectionModel()->selectedRows();
        ASSERT_EQ(elegidas.size(), 1);
        EXPECT_EQ(lineas->objectAt(elegidas.first().row()), c.linea);
        foto(c.tabla, ventas()->view());
    }
}

TEST_F(Abrir, UnaLineaSinFacturaUnaFilaQueNoEstaOUnClicFueraDelBotonNoCambianDeSeccion) {
    consola->mostrarContactos();
    QWidget* antes = consola->pila->currentWidget();
    // The click does land on a drawn button, so it is the missing document, not a missed click,
    // that keeps the section in place.
    abrir("ventasBtn", "ventasDetTV", sinFactura);
    EXPECT_EQ(consola->pila->currentWidget(), antes);

    // Rows outside the tables, passed directly since no click can produce them: -1 is before the
    // first, 99 far past Ana's two sold lines, and 2 just past her two contracts in rows 0 and 1.
    seccion()->abrirEditorFacturaParaOpEnc(-1);
    seccion()->abrirEditorFacturaParaVentasDet(99);
    seccion()->abrirEditorContrato(2);
    EXPECT_EQ(consola->pila->currentWidget(), antes);

    // A press on the button released in another cell, and a click on the row's title, open nothing.
    QTest::mouseClick(widget<QAbstractButton>("contratosBtn"), Qt::LeftButton);
    auto* contratosTV = widget<QTableView>("contratosTV");
    // Column 3 holds the open button and column 0 the title.
    const QRect boton = contratosTV->visualRect(contratosTV->model()->index(0, 3));
    const QRect titulo = contratosTV->visualRect(contratosTV->model()->index(0, 0));
    QTest::mousePress(contratosTV->viewport(), Qt::LeftButton, {}, boton.center());
    QTest::mouseRelease(contratosTV->viewport(), Qt::LeftButton, {}, titulo.center());
    QTest::mouseClick(contratosTV->viewport(), Qt::LeftButton, {}, titulo.center());
    EXPECT_EQ(consola->pila->currentWidget(), antes);

    // No widget stands in a row: the buttons are drawn.
    foto("contactos-botones-abrir");
    // A button set as a cell's widget would be a child of the table's viewport, so an empty list
    // there means that every button is painted by the delegate.
    for (QTableView* tabla : {contratosTV, widget<QTableView>("comprasEncTV"),
                              widget<QTableView>("comprasDetTV"), widget<QTableView>("ventasDetTV")})
        EXPECT_EQ(tabla->viewport()->findChildren<QAbstractButton*>(), QList<QAbstractButton*>())
            << qPrintable(tabla->objectName());
}

TEST_F(Abrir, LaBarraEspaciadoraEnElBotonDeLaFilaActualLoAbre) {
    QTest::mouseClick(widget<QAbstractButton>("contratosBtn"), Qt::LeftButton);
    auto* contratosTV = widget<QTableView>("contratosTV");
    auto* modelo = dynamic_cast<kit::bind::ControllerModel*>(contratosTV->model());
    ASSERT_NE(modelo, nullptr);
    contratosTV->setFocus();
    // The current cell, not the mouse, decides which button the key presses, so it must be the
    // button's cell in the record's row. The row is looked up because it depends on the sort
    // order.
    contratosTV->setCurrentIndex(modelo->index(modelo->rowOf(nuevoContrato), 3));
    QTest::keyClick(contratosTV, Qt::Key_Space);
    auto* contratos = dynamic_cast<KRMContratosVCtr*>(consola->contratosVCtr());
    ASSERT_NE(contratos, nullptr);
    EXPECT_EQ(consola->pila->currentWidget(), contratos->view());
    EXPECT_EQ(contratos->matrizContratos->selectedObjects(), ObjectList{nuevoContrato});
}

} // namespace

} // namespace contactos_tests

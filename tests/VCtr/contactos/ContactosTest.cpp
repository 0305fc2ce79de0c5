/*
 * Checks the contacts section from the user's side: the filtered and searched list, the form
 * beside it, the tabs of related records, the add menu and the section's place in the console.
 * Records are inserted first, then a contact is picked and the tables, fields or stored values are
 * read back. Lista adds three contacts to the own record that the first run makes, and Pestanas
 * adds artworks, a sale, an exhibition, a prize, a contract and press on top of those. The case
 * tables run inside one test each, so their rows share a section and its state.
 */
#include "ContactosFixture.h"

#include "VCtr/KRMVentasVCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "store/KRMContactoMO.h"

#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

namespace contactos_tests {

namespace {

using kit::data::Object;

// Names the type Object* outright, so that relations can be given in the same value lists as plain
// attributes.
QVariant objeto(Object* registro) {
    return QVariant::fromValue<Object*>(registro);
}

// A person who is an artist, a company with its contact person, a collector and the own record.
class Lista : public ContactosFixture {
protected:
    // The values are picked for the search cases: each tested text is found in one contact and in
    // a different attribute, such as the phone, the web page or the city. The closing endEvent
    // comes before any test body, so the set-up isn't mixed with the changes a test makes.
    void SetUp() override {
        ContactosFixture::SetUp();
        ana = nuevo("Contactos", {{"nombre", "Ana"},
                                  {"apellido", "Paz"},
                                  {"artista", true},
                                  {"pais", "Argentina"},
                                  {"telefono", "+54 (11) 4300"}});
        acme = nuevo("Contactos", {{"nombre", "John"},
                                   {"apellido", "Doe"},
                                   {"empresaNombre", "Acme S.A."},
                                   {"esEmpresa", true},
                                   {"email", "info@ACME.com"},
                                   {"webpage", "acme.com/50%"}});
        bob = nuevo("Contactos", {{"nombre", "Bob"},
                                  {"coleccionista", true},
                                  {"artista", false},
                                  {"ciudad", "Córdoba"},
                                  {"nacionalidad", "Uruguayan"}});
        app.endEvent();
    }
    Object *ana = nullptr, *acme = nullptr, *bob = nullptr;
};

// The own record as the list writes it, last name first.
const QString kYo = QStringLiteral("My last name, My first name");

TEST_F(Lista, AlCargarMuestraATodosConElBotonDeTodosEncendido) {
    // Rows are ordered by the text shown. A company leads with its company name and puts the
    // person in brackets, so John Doe sorts under A and not under D.
    EXPECT_EQ(filas("contactosTV"), QStringList({"Acme S.A.(Doe, John)", "Bob", kYo, "Paz, Ana"}));
    EXPECT_EQ(seccion()->tipoFiltroContactos, KRMContactosVCtr::TipoFiltroContactos::todos);
    // The lit button is told by its picture: GenteLuz here, while the other filters keep their
    // plain ones. The tab buttons work alike, with general_contactos_luz for the tab in front.
    EXPECT_EQ(seccion()->todosBtn->property("imagen"), "GenteLuz");
    EXPECT_EQ(seccion()->artistasBtn->property("imagen"), "Artistas");
    EXPECT_EQ(seccion()->yoBtn->property("imagen"), "Yo");
    EXPECT_EQ(seccion()->generalBtn->property("imagen"), "general_contactos_luz");
    EXPECT_EQ(seccion()->ventasBtn->property("imagen"), "factura");
    // No table at all counts as zero rows.
    EXPECT_EQ(seccion()->numberOfRowsInTableView(nullptr), 0);
    // For contactosTV the same call returns the contact of the row, which elegir() depends on; for
    // obrasTV it returns this fixed text.
    EXPECT_EQ(seccion()->tableView(widget<QTableView>("obrasTV"), 0, 0), QVariant("nada"));
    EXPECT_EQ(seccion()->numberOfRowsInTableView(seccion()->contactosTV), 4);
    foto("contactos-lista");
}

// One step of the filter test: press boton if there is one, type busqueda if it isn't empty, then
// expect exactly nombres in that order and only luz checked.
struct Filtro {
    const char* caso;
    const char* boton; // nullptr: only the search
    const char* busqueda;
    QStringList nombres;
    const char* luz; // the lit filter button
};

const Filtro kFiltros[] = {
    {"artists (the own record is one)", "artistasBtn", "", {kYo, "Paz, Ana"}, "artistasBtn"},
    {"the own record", "yoBtn", "", {kYo}, "yoBtn"},
    {"everybody", "todosBtn", "", {"Acme S.A.(Doe, John)", "Bob", kYo, "Paz, Ana"}, "todosBtn"},
    {"a country in other letter case", "artistasBtn", "ARGEN", {"Paz, Ana"}, "todosBtn"},
    {"part of a first name through the full name", "yoBtn", "oh", {"Acme S.A.(Doe, John)"}, "todosBtn"},
    {"an e-mail", nullptr, "acme.COM", {"Acme S.A.(Doe, John)"}, "todosBtn"},
    {"accented city", nullptr, "córd", {"Bob"}, "todosBtn"},
    {"nationality", nullptr, "uruguay", {"Bob"}, "todosBtn"},
    {"parentheses are text", nullptr, "(11)", {"Paz, Ana"}, "todosBtn"},
    {"a percent sign is text", nullptr, "50%", {"Acme S.A.(Doe, John)"}, "todosBtn"},
    {"quotes and a format are text", nullptr, "\" or 1=1 or %@", {}, "todosBtn"},
    {"blanks are text", nullptr, "  ", {}, "todosBtn"},
};

TEST_F(Lista, FiltrosPorTipoYBusquedaLiteral) {
    for (const Filtro& c : kFiltros) {
        SCOPED_TRACE(c.caso);
        // The section is shared by all the cases, so the text of the one before has to go before
        // the button is pressed; otherwise the two would mix.
        widget<QLineEdit>("contactosSF")->clear();
        if (c.boton) QTest::mouseClick(widget<QAbstractButton>(c.boton), Qt::LeftButton);
        // The source text is UTF-8; reading it as Latin-1 would break the accent in "córd" and
        // Bob's city would not match.
        if (*c.busqueda) widget<QLineEdit>("contactosSF")->setText(QString::fromUtf8(c.busqueda));
        // Joined into one string, so that a failure prints both lists whole and the order counts
        // too.
        EXPECT_EQ(filas("contactosTV").join(u'|').toStdString(), c.nombres.join(u'|').toStdString());
        for (const char* boton : {"todosBtn", "artistasBtn", "yoBtn"})
            EXPECT_EQ(widget<QAbstractButton>(boton)->isChecked(), QByteArray(boton) == c.luz) << boton;
    }
    // Clearing the search after one shows everybody: the search set the filter to everybody.
    QTest::mouseClick(widget<QAbstractButton>("artistasBtn"), Qt::LeftButton);
    QTest::keyClicks(widget<QLineEdit>("contactosSF"), "bob");
    widget<QLineEdit>("contactosSF")->clear();
    EXPECT_EQ(filas("contactosTV").size(), 4);
}

TEST_F(Lista, LaFichaMuestraYEditaElContactoElegido) {
    seccion();
    elegir(acme);
    EXPECT_EQ(widget<QLineEdit>("empresaNombreTF")->text(), "Acme S.A.");
    EXPECT_TRUE(widget<QCheckBox>("esEmpresaBtn")->isChecked());
    EXPECT_EQ(widget<QLineEdit>("emailTF")->text(), "info@ACME.com");
    // Unticking "company" turns the listed name around.
    QTest::mouseClick(widget<QCheckBox>("esEmpresaBtn"), Qt::LeftButton);
    // The click reaches the record at once, without a commit, and the listed name follows it:
    // "Acme S.A.(Doe, John)" becomes "Doe, John(Acme S.A.)".
    EXPECT_EQ(acme->value("esEmpresa"), QVariant(false));
    EXPECT_TRUE(filas("contactosTV").contains("Doe, John(Acme S.A.)"));
    auto* nacionalidad = widget<QLineEdit>("nacionalidadTF");
    nacionalidad->setFocus();
    QTest::keyClicks(nacionalidad, "Swiss");
    // Return ends the edit, and with that the text goes to the record.
    QTest::keyClick(nacionalidad, Qt::Key_Return);
    EXPECT_EQ(acme->value("nacionalidad"), QVariant("Swiss"));
    auto* biografia = widget<QTextEdit>("biografiaTE");
    // Brings the biography tab up first, so that the editor is on show when it takes the focus.
    seccion()->mostrarBiografia();
    biografia->setFocus();
    QTest::keyClicks(biografia, "Founded in 1990.");
    // Return would only add a line in a text edit, so the controller is told to commit the open
    // edit instead.
    seccion()->matrizContactos->commitEditing();
    EXPECT_EQ(acme->value("biografia").value<kit::AttributedText>().string(), "Founded in 1990.");
    // Every change undoes.
    app.endEvent();
    app.context().undoManager()->undo();
    EXPECT_NE(acme->value("biografia").value<kit::AttributedText>().string(), "Founded in 1990.");
}

// The buyer discount is typed on the contact as a percentage and undoes like the other fields; an
// invoice for that buyer takes it, and with it its automatic discount.
TEST_F(Lista, ElDescuentoDelCompradorSeEscribeEnLaFichaYPasaALaFactura) {
    // Bob starts without a discount, which shows as an empty field and not as "0%".
    elegir(bob);
    auto* descuento = widget<QLineEdit>("descuentoTF");
    EXPECT_EQ(descuento->text(), "");
    descuento->setFocus();
    QTest::keyClicks(descuento, "5");
    QTest::keyClick(descuento, Qt::Key_Return);
    // The field speaks in percent and the record keeps a fraction: typing 5 stores 0.05 and shows
    // "5%" once committed.
    EXPECT_DOUBLE_EQ(bob->value("descuento").toDouble(), 0.05);
    EXPECT_EQ(descuento->text(), "5%");
    foto("contactos-descuento");
    app.endEvent();
    app.context().undoManager()->undo();
    // Undo brings back the missing value, not a zero, so the field is empty again.
    EXPECT_FALSE(bob->value("descuento").isValid());
    EXPECT_EQ(descuento->text(), "");
    app.context().undoManager()->redo();
    EXPECT_EQ(descuento->text(), "5%");
    elegir(ana);
    // Ana has no discount either; the field must not keep Bob's "5%" when the selection moves.
    EXPECT_EQ(descuento->text(), "");

    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->window()->show();
    consola->mostrarVentas();
    KRMVentasVCtr* ventas = consola->ventasVCtr();
    QWidget* factura = ventas->view();
    QTest::mouseClick(factura->findChild<QAbstractButton*>("agregarFacturaListaBtn"), Qt::LeftButton);
    // value(0) gives null on an empty selection, so a failed add stops at the assertion below
    // instead of crashing here.
    Object* documento = ventas->matrizOpEnc->selectedObjects().value(0);
    ASSERT_NE(documento, nullptr);
    // One line of 200.00 times 1 is the whole base of the invoice, which makes the expected
    // discount easy to work out.
    nuevo("Operacion_det", {{"precio", 200.0}, {"cantidad", 1.0}, {"operacion_enc_rel", objeto(documento)}});
    // Switched on before the buyer is chosen, so the amount has to follow from the choice of buyer
    // alone.
    QTest::mouseClick(factura->findChild<QCheckBox*>("descuentoAutomaticoCB"), Qt::LeftButton);
    app.endEvent();
    // The buyer chosen as a person does, with the keyboard.
    auto* comprador = factura->findChild<QComboBox*>("compradorCB");
    const int bobEn = comprador->findText("Bob");
    // findText gives -1 for a missing name. Stopping here matters, because the second loop below
    // could never get down to -1 with the Up key and would not end.
    ASSERT_GE(bobEn, 0);
    comprador->setFocus();
    // At most one of the two loops runs, depending on which side of Bob the box starts. Key
    // presses count as the user's choice, while setCurrentIndex would not send the box's activated
    // signal.
    while (comprador->currentIndex() < bobEn)
        QTest::keyClick(comprador, Qt::Key_Down);
    while (comprador->currentIndex() > bobEn)
        QTest::keyClick(comprador, Qt::Key_Up);
    EXPECT_EQ(documento->toOne("destino_rel"), bob);
    // The fraction is now on the invoice itself: 200.00 × 0.05 = 10.00, hence "$10.00" below. On
    // the invoice descuentoTF holds the amount, whereas on the contact the field of that name
    // holds the percentage.
    EXPECT_DOUBLE_EQ(documento->value("descuentoPorcentaje").toDouble(), 0.05);
    EXPECT_EQ(factura->findChild<QLineEdit*>("descuentoPorcentajeTF")->text(), "5%");
    EXPECT_EQ(factura->findChild<QLineEdit*>("descuentoTF")->text(), "$10.00");
}

// Ana's artworks: one sold to Bob, one in an exhibition, one with a prize; Bob bought it.
class Pestanas : public Lista {
protected:
    // Everything hangs from the artworks and the invoice. The single invoice line is both Ana's
    // sale, through the author of Dawn, and Bob's purchase, through the invoice's destino_rel, so
    // one record serves both sides of the test.
    void SetUp() override {
        Lista::SetUp();
        Object* alba = nuevo("Obras", {{"nombre", "Dawn"}, {"autor_rel", objeto(ana)}});
        Object* ocaso = nuevo("Obras", {{"nombre", "Dusk"}, {"autor_rel", objeto(ana)}});
        // Has no author, so it must stay out of Ana's list; a table that showed every artwork
        // would give three rows.
        nuevo("Obras", {{"nombre", "Someone else's"}});
        Object* factura = nuevo("Operacion_enc", {{"destino_rel", objeto(bob)}});
        nuevo("Operacion_det", {{"obra_rel", objeto(alba)},
                                {"operacion_enc_rel", objeto(factura)},
                                {"cantidad", 1.0},
                                {"precio", 1500.0}});
        Object* muestra = nuevo("Muestras_enc", {{"nombre", "Spring"}, {"lugar", "Gallery A"}});
        // Ties Dusk to the exhibition. Ana reaches it only through her artwork, since the
        // exhibition has no link to a contact.
        nuevo("Muestras_det_obras", {{"obra_rel", objeto(ocaso)}, {"muestra_enc_rel", objeto(muestra)}});
        nuevo("Premios", {{"nombre", "Salon"}, {"premio", "First prize"}, {"obra_rel", objeto(alba)}});
        nuevo("Contratos", {{"titulo", "Representation"}, {"contacto_rel", objeto(ana)}});
        nuevo("Prensa", {{"nombre", "Light and dark"}, {"medio", "Clarín"}, {"contacto_rel", objeto(ana)}});
        app.endEvent();
    }
};

TEST_F(Pestanas, CadaPestanaMuestraLoDelContacto) {
    seccion();
    elegir(ana);
    EXPECT_EQ(filas("obrasTV"), QStringList({"Dawn", "Dusk"}));
    seccion()->mostrarMuestras();
    // The column that holds the name differs from table to table, so the checks that follow read a
    // given column instead of using filas(), which reads the first.
    EXPECT_EQ(filas("muestrasTV").size(), 1);
    EXPECT_EQ(widget<QTableView>("muestrasTV")->model()->index(0, 1).data(), "Spring");
    EXPECT_EQ(widget<QTableView>("muestrasDetTV")->model()->index(0, 2).data(), "Dusk");
    // Prizes, contracts and press are read while the exhibitions tab is in front: the tables
    // follow the selected contact, whichever tab is showing.
    EXPECT_EQ(widget<QTableView>("concursosTV")->model()->index(0, 1).data(), "Salon");
    EXPECT_EQ(filas("contratosTV"), QStringList({"Representation"}));
    EXPECT_EQ(widget<QTableView>("prensaTV")->model()->index(0, 2).data(), "Light and dark");
    seccion()->mostrarVentas();
    EXPECT_EQ(pestana(), "ventas");
    ASSERT_EQ(filas("ventasDetTV").size(), 1);
    EXPECT_EQ(widget<QTableView>("ventasDetTV")->model()->index(0, 1).data(), "Dawn");
    EXPECT_EQ(widget<QTableView>("ventasDetTV")->model()->index(0, 2).data(), "Bob");
    // Ana has sold but never bought, so the same invoice line must not turn up among her
    // purchases.
    EXPECT_TRUE(filas("comprasDetTV").isEmpty());
    foto("contactos-ventas");
    seccion()->mostrarObras();
    foto("contactos-obras");
    seccion()->mostrarMuestras();
    foto("contactos-muestras");
    seccion()->mostrarPremios();
    foto("contactos-concursos");

    // Bob is no artist: his purchases show, and the sales tab gives way to the general one.
    seccion()->mostrarVentas();
    elegir(bob);
    EXPECT_EQ(pestana(), "general");
    EXPECT_TRUE(filas("obrasTV").isEmpty());
    EXPECT_TRUE(filas("ventasDetTV").isEmpty());
    seccion()->mostrarCompras();
    EXPECT_EQ(filas("comprasEncTV").size(), 1);
    EXPECT_EQ(widget<QTableView>("comprasDetTV")->model()->index(0, 1).data(), "Dawn");
    foto("contactos-compras");
    seccion()->mostrarGeneral();
    foto("contactos-general");
}

// One move between contacts: start on pestana with the own record selected, go to contacto, and
// expect to end on queda.
struct Regreso {
    const char* caso;
    const char* pestana;
    const char* contacto; // "ana", "bob" or "yo"
    bool clic;            // chosen in the list, else the selection changes by itself
    const char* queda;
};

// A click in the list can move the tab where a bare selection change doesn't. From "biografia" to
// Ana, a click ends on "general" and a selection change stays; from "soyyo" to the own record it
// is the same. Sales depends on the contact instead: an artist keeps it and Bob loses it. Artworks
// stays even for Bob, who is no artist.
const Regreso kRegresos[] = {
    {"own tab, another contact", "soyyo", "ana", false, "general"},
    {"own tab, the own contact", "soyyo", "yo", false, "soyyo"},
    {"own tab, the list's action", "soyyo", "yo", true, "general"},
    {"sales, an artist", "ventas", "ana", true, "ventas"},
    {"sales, no artist", "ventas", "bob", false, "general"},
    {"biography, the list's action", "biografia", "ana", true, "general"},
    {"biography, a selection change", "biografia", "ana", false, "biografia"},
    {"artworks stay", "obras", "bob", true, "obras"},
};

TEST_F(Pestanas, LaPestanaVuelveALaGeneralCuandoNoCorresponde) {
    seccion();
    Object* yo = app.delegado().registroSoyYo();
    for (const Regreso& c : kRegresos) {
        SCOPED_TRACE(c.caso);
        // Puts every case on the same footing. The tab is set after this click, because the click
        // itself may send the section back to the general tab.
        elegir(yo);
        seccion()->mostrarPanel(QLatin1String(c.pestana));
        // The table is built before any contact exists, so it holds names that are turned into
        // records here. Whatever is neither "ana" nor "bob" means the own record.
        Object* contacto = QByteArray(c.contacto) == "ana" ? ana : QByteArray(c.contacto) == "bob" ? bob : yo;
        if (c.clic)
            elegir(contacto);
        else
            seccion()->matrizContactos->setSelectedObjects({contacto});
        EXPECT_EQ(pestana(), QLatin1String(c.queda));
    }
    // The own tab comes up even with the own filter leaving the list empty.
    yo->setValue("yo_configuracion_rel", QVariant());
    app.endEvent();
    seccion()->mostrarSoyYo();
    EXPECT_TRUE(filas("contactosTV").isEmpty());
    EXPECT_EQ(pestana(), "soyyo");
    // With nobody listed the detail lines compare with nothing.
    EXPECT_TRUE(seccion()->matrizVentasDet->arrangedObjects().isEmpty());
    EXPECT_TRUE(seccion()->matrizComprasDet->arrangedObjects().isEmpty());
    EXPECT_TRUE(seccion()->matrizMuestrasDet->arrangedObjects().isEmpty());
}

TEST_F(Lista, LaConsolaMuestraLaSeccionConSuBarra) {
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->mostrarContactos();
    KRMContactosVCtr* contactos = consola->contactosVCtr();
    ASSERT_NE(contactos, nullptr);
    EXPECT_EQ(consola->pila->currentWidget(), contactos->view());
    // Asking again gives the same section, not a new one.
    EXPECT_EQ(contactos, consola->contactosVCtr());
    ASSERT_NE(contactos->barraTool, nullptr);
    EXPECT_TRUE(contactos->barraTool->isVisible());
}

} // namespace

} // namespace contactos_tests

namespace contactos_tests {

namespace {

// The add menu's new contact is listed whatever the search was, selected, and undoes by name.
TEST_F(ContactosFixture, ElMenuAgregaUnContactoQueSeDeshace) {
    // Built on the plain fixture, so the own record is the only contact before the menu is used.
    seccion();
    // Leaves nobody listed. If this text stayed after the add, the new contact would be hidden by
    // it.
    widget<QLineEdit>("contactosSF")->setText("nobody has this");
    QTest::mouseClick(seccion()->agregarBtn, Qt::LeftButton);
    // The menu may open only after the click returns, so the event loop is kept turning until it
    // is visible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seccion()->menuAgregar->isVisible(); }));
    QStringList titulos;
    for (QAction* accion : seccion()->menuAgregar->actions())
        titulos << accion->text();
    EXPECT_EQ(titulos, QStringList({"New Contact", "From Address Book…", "From a vCard File…"}));
    // Triggering the action from code doesn't close the menu as a click on it would, so it is
    // hidden by hand next.
    seccion()->menuAgregar->actions().first()->trigger();
    seccion()->menuAgregar->hide();
    EXPECT_TRUE(widget<QLineEdit>("contactosSF")->text().isEmpty());
    // The own record and the new one.
    EXPECT_EQ(seccion()->matrizContactos->arrangedObjects().size(), 2);
    const kit::data::ObjectList elegidos = seccion()->matrizContactos->selectedObjects();
    ASSERT_EQ(elegidos.size(), 1);
    EXPECT_NE(elegidos.first(), app.delegado().registroSoyYo());
    EXPECT_EQ(pestana(), "general");
    app.endEvent();
    EXPECT_EQ(app.context().undoManager()->undoActionName(), "Add Contact");
    app.context().undoManager()->undo();
    // Lets the undo settle before the list is counted again; only the own record remains.
    app.endEvent();
    EXPECT_EQ(seccion()->matrizContactos->arrangedObjects().size(), 1);
}

} // namespace

} // namespace contactos_tests

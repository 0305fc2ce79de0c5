/*
 * Exercises the exhibitions section through its own widgets, with a seeded store behind it. A test
 * builds records with the fixture's helpers, closes that step with app.endEvent(), lets seccion()
 * create and show the view on first use, and selects a record in the array controller. Clicks and
 * edits are then compared in the records, the tables and the undo manager. What happens between
 * two endEvent() calls is undone as one step, so the place of those calls decides what each undo()
 * takes back.
 */
#include "EventosFixture.h"

#include "ObrasFixture.h"

#include "VCtr/KRMMuestrasVCtr.h"
#include "images/KRMCargador.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMuestraEncMO.h"

#include "kit/core/Clock.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/ui/Popover.h"
#include "kit/ui/TabStack.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

using eventos_tests::columna;
using kit::data::Object;
using kit::data::ObjectList;

// Adds builders for exhibitions, artwork lines and guests to the section fixture. They do not end
// the event, so a test can put several insertions into one undo step and must close that step
// itself before it acts on the section.
class Muestras : public eventos_tests::Eventos<KRMMuestrasVCtr> {
protected:
    KRMMuestraEncMO* muestra(const QString& nombre, const QDate& fecha) {
        auto* m =
            dynamic_cast<KRMMuestraEncMO*>(app.context().insertNewObject(QStringLiteral("Muestras_enc")));
        m->setValue(QStringLiteral("nombre"), nombre);
        // The field holds a date with a time, so the day is stored at noon.
        m->setValue(QStringLiteral("fecha"), QDateTime(fecha, QTime(12, 0)));
        return m;
    }
    // Joins an artwork to an exhibition through a line record. A null artwork is accepted and
    // gives a line still waiting for its choice, which the selector test relies on.
    Object* linea(KRMMuestraEncMO* m, KRMObraMO* o) {
        Object* l = app.context().insertNewObject(QStringLiteral("Muestras_det_obras"));
        l->setToOne(QStringLiteral("muestra_enc_rel"), m);
        l->setToOne(QStringLiteral("obra_rel"), o);
        return l;
    }
    // A guest is a record of its own between exhibition and contact. Artists differ: artistas_rel
    // holds the contacts directly.
    Object* invitado(KRMMuestraEncMO* m, KRMContactoMO* c) {
        Object* l = app.context().insertNewObject(QStringLiteral("Muestras_det_invitados"));
        l->setToOne(QStringLiteral("muestra_rel"), m);
        l->setToOne(QStringLiteral("invitado_rel"), c);
        return l;
    }
    // Plays a user's choice in a combo. setCurrentIndex alone does not emit activated, which Qt
    // keeps for choices made by the user, so the signal is emitted by hand afterwards. A text that
    // is not in the list gives -1 and stops the helper before the combo is touched.
    void elegir(QComboBox* combo, const QString& texto) {
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << qPrintable(texto);
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // Chooses the artwork in the selector the section shows.
    void elegirEnSelector(KRMObraMO* o) {
        auto* selector =
            dynamic_cast<KRMObraSelectorVCtr*>(seccion().obraSelectorPopover->contentViewController());
        ASSERT_NE(selector, nullptr);
        // The row is looked up in the arranged records, so the helper does not depend on how the
        // selector sorts its artworks.
        eventos_tests::clicEnFila(selector->obrasTV,
                                  int(selector->matrizObras->arrangedObjects().indexOf(o)));
    }
    QString artistasMostrados() { return hijo<QLabel>("listadoDeArtistasLb")->text(); }
};

// One starting state of the own contact, passed to ponerYo, and whether a new exhibition should
// then list that contact as its artist.
struct CasoDeAlta {
    const char* caso;
    std::optional<bool> yoArtista;
    bool conYo;
};

// Only the first case expects an artist: the list is then the own contact and the artists table
// has 1 row. A contact that is no artist and a missing contact both end with an empty list and 0
// rows.
const CasoDeAlta kAltas[] = {
    {"the own contact is an artist", true, true},
    {"the own contact is no artist", false, false},
    {"there is no own contact", std::nullopt, false},
};

TEST_F(Muestras, ANewExhibitionHasTheOwnArtistAndUndoesAsAddExhibition) {
    const QDateTime hoy(QDate(2026, 5, 20), QTime(10, 0));
    // With the clock fixed, the date of the new exhibition can be compared for equality with hoy,
    // time included.
    kit::Clock::setNow(hoy);
    muestra(QStringLiteral("Antigua"), QDate(2020, 1, 1));
    app.endEvent();
    KRMMuestrasVCtr& s = seccion();
    for (const CasoDeAlta& c : kAltas) {
        SCOPED_TRACE(c.caso);
        ponerYo(c.yoArtista);
        // Closes the change to the own contact as its own step. Otherwise the undo below would
        // take it back along with the new exhibition.
        app.endEvent();
        s.agregarMuestraTI->trigger();
        auto* nueva = dynamic_cast<KRMMuestraEncMO*>(eventos_tests::primeroDe(s.matrizMuestrasEnc));
        ASSERT_NE(nueva, nullptr);
        EXPECT_TRUE(s.matrizMuestrasEnc->arrangedObjects().contains(nueva));
        EXPECT_EQ(nueva->value(QStringLiteral("fecha")).toDateTime(), hoy);
        EXPECT_EQ(nueva->toMany(QStringLiteral("artistas_rel")),
                  c.conYo ? ObjectList{yoGuardado} : ObjectList{});
        EXPECT_EQ(columna(hijo<QTableView>("artistasTV"), 0).size(), c.conYo ? 1 : 0);
        EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Add Exhibition"));
        app.endEvent();
        deshacer().undo();
        EXPECT_EQ(s.matrizMuestrasEnc->arrangedObjects().size(), 1);
        EXPECT_EQ(deshacer().redoActionName(), QStringLiteral("Add Exhibition"));
        deshacer().redo();
        EXPECT_EQ(s.matrizMuestrasEnc->arrangedObjects().size(), 2);
        // Takes back the redo, so every pass starts with only \"Antigua\" in the list. Within a
        // pass the count goes 2, 1, 2, 1, and the next case can expect the same numbers.
        deshacer().undo();
    }
    // The clock is set through a static call, so its value would outlast this test. It is set to
    // an empty one after the last pass.
    kit::Clock::setNow({});
}

// Fills the whole form within a single event, checks each value in the record, and then expects
// one undo to bring everything back.
TEST_F(Muestras, TheFormEditsEveryFieldUndoably) {
    KRMContactoMO* ines = contacto(QStringLiteral("Inés"), QStringLiteral("Ruiz"));
    KRMContactoMO* beto = contacto(QStringLiteral("Beto"));
    KRMMuestraEncMO* m = muestra(QStringLiteral("Antigua"), QDate(2020, 1, 1));
    app.endEvent();
    KRMMuestrasVCtr& s = seccion();
    s.matrizMuestrasEnc->setSelectedObjects({m});

    eventos_tests::escribir(hijo<QLineEdit>("nombreTF"), QStringLiteral("Mareas"));
    eventos_tests::escribir(hijo<QLineEdit>("lugarTF"), QStringLiteral("Museo del Mar"));
    eventos_tests::escribir(hijo<QLineEdit>("tipoTF"), QStringLiteral("Painting"));
    hijo<QCheckBox>("individualCB")->click();
    hijo<QDateEdit>("fechaDE")->setDate(QDate(2021, 4, 2));
    // Unlike escribir, setDate does not end the edit as Return would, so the pending date is
    // committed explicitly before the combos are used.
    EXPECT_TRUE(app.context().commitEditing());
    // The combos list a contact with a surname as \"Ruiz, Inés\" and one without as just \"Beto\",
    // so the search text has to follow that form.
    elegir(hijo<QComboBox>("curadorCB"), QStringLiteral("Ruiz, Inés"));
    elegir(hijo<QComboBox>("autorPrologoCB"), QStringLiteral("Beto"));
    for (const char* campo : {"descripcionTV", "notasTV", "prologoTV"}) {
        auto* texto = hijo<QTextEdit>(campo);
        texto->setFocus();
        // Each text is the name of its own widget, so a field bound to the wrong key would show
        // up. The check below rebuilds it from the key: \"notas\" plus \"TV\" must equal
        // \"notasTV\".
        texto->setHtml(QStringLiteral("<p><i>%1</i></p>").arg(QLatin1String(campo)));
    }
    EXPECT_TRUE(app.context().commitEditing());
    app.endEvent();

    EXPECT_EQ(m->value(QStringLiteral("nombre")).toString(), QStringLiteral("Mareas"));
    EXPECT_EQ(m->value(QStringLiteral("lugar")).toString(), QStringLiteral("Museo del Mar"));
    EXPECT_EQ(m->value(QStringLiteral("tipo")).toString(), QStringLiteral("Painting"));
    EXPECT_TRUE(m->value(QStringLiteral("individual")).toBool());
    EXPECT_EQ(m->value(QStringLiteral("fecha")).toDate(), QDate(2021, 4, 2));
    EXPECT_EQ(m->toOne(QStringLiteral("curador_rel")), ines);
    EXPECT_EQ(m->toOne(QStringLiteral("autorPrologo_rel")), beto);
    for (const char* clave : {"descripcion", "notas", "prologo"}) {
        const auto texto = m->value(QLatin1String(clave)).value<kit::AttributedText>();
        EXPECT_EQ(texto.string(), QLatin1String(clave) + QStringLiteral("TV"));
        // The plain text is compared above. Finding \"italic\" in the HTML shows that the
        // formatting reached the record too, since none of the three texts contains that word.
        EXPECT_TRUE(texto.html().contains(QStringLiteral("italic"))) << clave;
    }
    EXPECT_EQ(columna(s.muestrasTV, 1), QStringList{"Mareas"});

    // No event ended between the edits, so this one undo clears the curator, set near the end, and
    // also restores the name, typed first.
    deshacer().undo();
    EXPECT_EQ(m->toOne(QStringLiteral("curador_rel")), nullptr);
    EXPECT_EQ(m->value(QStringLiteral("nombre")).toString(), QStringLiteral("Antigua"));
    EXPECT_EQ(hijo<QLineEdit>("nombreTF")->text(), QStringLiteral("Antigua"));
}

TEST_F(Muestras, RemovingAnExhibitionOrAWorkShownUndoes) {
    KRMMuestraEncMO* m = muestra(QStringLiteral("Mareas"), QDate(2020, 1, 1));
    linea(m, obra(QStringLiteral("Ola")));
    Object* roca =
        linea(m, obra(QStringLiteral("Roca"), contacto(QStringLiteral("Ana"), QStringLiteral("Paz"))));
    invitado(m, contacto(QStringLiteral("Ana")));
    app.endEvent();
    KRMMuestrasVCtr& s = seccion();
    s.matrizMuestrasEnc->setSelectedObjects({m});
    // The list comes from the authors of the artworks shown. \"Ola\" has no author and adds
    // nothing, and the guest, another contact called Ana, is not counted.
    EXPECT_EQ(artistasMostrados(), QStringLiteral("Ana Paz"));
    s.matrizDetObras->setSelectedObjects({roca});
    hijo<QPushButton>("quitarDetObraBtn")->click();
    EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Remove Exhibited Artwork"));
    EXPECT_EQ(columna(s.detObrasTV, 1), QStringList{"Ola"});
    // The only work with an author is gone, so the label falls back to its text for an empty list
    // although \"Ola\" is still shown.
    EXPECT_EQ(artistasMostrados(), QStringLiteral("No artist"));
    app.endEvent();
    deshacer().undo();
    EXPECT_EQ(columna(s.detObrasTV, 1), (QStringList{"Roca", "Ola"}));
    EXPECT_EQ(artistasMostrados(), QStringLiteral("Ana Paz"));
    deshacer().redo();
    EXPECT_EQ(columna(s.detObrasTV, 1), QStringList{"Ola"});
    // Undoes the redo so that both lines exist again. The deletion below then has two lines to
    // take with it and to bring back.
    deshacer().undo();
    s.quitarMuestraTI->trigger();
    EXPECT_TRUE(s.matrizMuestrasEnc->arrangedObjects().isEmpty());
    // Deleting the exhibition deletes its artwork lines too. The whole store is asked here,
    // because the lines table would also be empty with nothing selected.
    EXPECT_TRUE(app.context().objects(QStringLiteral("Muestras_det_obras")).isEmpty());
    EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Delete Exhibition"));
    app.endEvent();
    deshacer().undo();
    // The line and guest tables follow the selected exhibition, so the restored record is selected
    // again before they are read.
    s.matrizMuestrasEnc->setSelectedObjects({m});
    EXPECT_EQ(columna(s.detObrasTV, 1), (QStringList{"Roca", "Ola"}));
    EXPECT_EQ(columna(s.detInvitadosTV, 0), QStringList{"Ana"});
}

// Records are inserted in an order that differs from the expected one, so each list has to be
// sorted to pass.
TEST_F(Muestras, ListsSortNewestExhibitionNewestArtworkAndGuestsByName) {
    KRMMuestraEncMO* m = muestra(QStringLiteral("Media"), QDate(2021, 1, 1));
    muestra(QStringLiteral("Vieja"), QDate(2019, 1, 1));
    muestra(QStringLiteral("Nueva"), QDate(2024, 1, 1));
    for (const char* nombre : {"Primera", "Segunda", "Tercera"})
        linea(m, obra(QLatin1String(nombre)));
    // Neither this order nor its reverse, Bruno, Ana, Carla, is alphabetical, so only a sort by
    // name gives Ana, Bruno, Carla.
    for (const char* nombre : {"Carla", "Ana", "Bruno"})
        invitado(m, contacto(QLatin1String(nombre)));
    app.endEvent();
    KRMMuestrasVCtr& s = seccion();
    EXPECT_EQ(columna(s.muestrasTV, 1), (QStringList{"Nueva", "Media", "Vieja"}));
    s.matrizMuestrasEnc->setSelectedObjects({m});
    EXPECT_EQ(columna(s.detObrasTV, 1), (QStringList{"Tercera", "Segunda", "Primera"}));
    EXPECT_EQ(columna(s.detInvitadosTV, 0), (QStringList{"Ana", "Bruno", "Carla"}));
    // The data source answers the arranged records, and its text for any other table.
    EXPECT_EQ(s.numberOfRowsInTableView(s.detObrasTV), 3);
    EXPECT_EQ(s.numberOfRowsInTableView(nullptr), 0);
    EXPECT_EQ(s.tableViewObjectValueForRow(nullptr, 0).toString(), QStringLiteral("No deberia pasar"));
    // For one of its own tables the data source answers the record wrapped in a variant, and
    // objectFrom unwraps it. Row 0 is \"Nueva\", dated 2024, the latest of the three.
    EXPECT_EQ(kit::data::objectFrom(s.tableViewObjectValueForRow(s.muestrasTV, 0))->value("nombre"),
              QStringLiteral("Nueva"));
}

// Follows one line from its creation without an artwork, through the choice in the selector, to
// undo and redo, and checks that the artists label keeps up at each stage.
TEST_F(Muestras, AnArtworkChosenForALineShowsItsAuthorAndUndoAndRedoRefreshTheList) {
    KRMContactoMO* ana = contacto(QStringLiteral("Ana"), QStringLiteral("Paz"));
    KRMObraMO* ola = obra(QStringLiteral("Ola"), ana);
    KRMMuestraEncMO* m = muestra(QStringLiteral("Mareas"), QDate(2020, 1, 1));
    KRMMuestraEncMO* otra = muestra(QStringLiteral("Otra"), QDate(2019, 1, 1));
    app.endEvent();
    KRMMuestrasVCtr& s = seccion();
    s.matrizMuestrasEnc->setSelectedObjects({m});
    auto* elegirBtn = hijo<QPushButton>("elegirObraBtn");

    // No line yet: nothing opens.
    elegirBtn->click();
    EXPECT_FALSE(s.obraSelectorPopover->isShown());

    hijo<QPushButton>("agregarDetObraBtn")->click();
    EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Add Exhibited Artwork"));
    // Ends the step that added the line. The later undo then takes back only the chosen artwork,
    // and the line l stays valid to be inspected.
    app.endEvent();
    ASSERT_EQ(s.matrizDetObras->arrangedObjects().size(), 1);
    Object* l = s.matrizDetObras->arrangedObjects().first();
    EXPECT_EQ(artistasMostrados(), QStringLiteral("No artist"));

    elegirBtn->click();
    ASSERT_TRUE(s.obraSelectorPopover->isShown());
    // One click in the selector does three things: it closes the popover, links the artwork to the
    // selected line and refreshes the artists of the exhibition.
    elegirEnSelector(ola);
    EXPECT_FALSE(s.obraSelectorPopover->isShown());
    EXPECT_EQ(l->toOne(QStringLiteral("obra_rel")), ola);
    EXPECT_EQ(columna(s.detObrasTV, 1), QStringList{"Ola"});
    EXPECT_EQ(artistasMostrados(), QStringLiteral("Ana Paz"));
    app.endEvent();

    deshacer().undo();
    EXPECT_EQ(l->toOne(QStringLiteral("obra_rel")), nullptr);
    EXPECT_EQ(artistasMostrados(), QStringLiteral("No artist"));
    deshacer().redo();
    EXPECT_EQ(l->toOne(QStringLiteral("obra_rel")), ola);
    EXPECT_EQ(artistasMostrados(), QStringLiteral("Ana Paz"));

    // Undo refreshes the exhibition whose line changed, not the one selected at the time.
    int avisosDeM = 0, avisosDeOtra = 0;
    // The comparison is true or false and so adds 1 or 0. Only notices about the artists list are
    // counted, not those of other keys.
    QObject::connect(m, &Object::valueChanged,
                     [&](const QString& k) { avisosDeM += k == u"listadoDeArtistas"; });
    QObject::connect(otra, &Object::valueChanged,
                     [&](const QString& k) { avisosDeOtra += k == u"listadoDeArtistas"; });
    // The other exhibition is selected before the undo, so a refresh aimed at the current
    // selection would reach otra and miss m.
    s.matrizMuestrasEnc->setSelectedObjects({otra});
    deshacer().undo();
    // At least one notice is enough for m, as its exact number is not part of the rule. For otra
    // even a single one would be wrong.
    EXPECT_GE(avisosDeM, 1);
    EXPECT_EQ(avisosDeOtra, 0);
    s.matrizMuestrasEnc->setSelectedObjects({m});
    EXPECT_EQ(artistasMostrados(), QStringLiteral("No artist"));
}

// Covers the ways into the selector, from the table, the button and an unrelated widget, and then
// a choice made while no line is selected.
TEST_F(Muestras, TheSelectorOpensClearedAndAChoiceWithoutALineOnlyRefreshes) {
    KRMObraMO* ola = obra(QStringLiteral("Ola"), contacto(QStringLiteral("Ana")));
    KRMMuestraEncMO* m = muestra(QStringLiteral("Mareas"), QDate(2020, 1, 1));
    Object* l = linea(m, nullptr);
    app.endEvent();
    KRMMuestrasVCtr& s = seccion();
    s.matrizMuestrasEnc->setSelectedObjects({m});
    s.matrizDetObras->setSelectedObjects({l});

    // From the table the selector opens too; opened again it shows no choice.
    s.abrirObraSelector(s.detObrasTV);
    ASSERT_TRUE(s.obraSelectorPopover->isShown());
    elegirEnSelector(ola);
    auto* selector = dynamic_cast<KRMObraSelectorVCtr*>(s.obraSelectorPopover->contentViewController());
    // The choice of \"Ola\" left its row selected in the selector. Opening it again has to clear
    // that row, or the old choice would look like the current one.
    s.abrirObraSelector(hijo<QPushButton>("elegirObraBtn"));
    EXPECT_TRUE(selector->obrasTV->selectionModel()->selectedRows().isEmpty());
    // Closes the popover opened just above, so the check with the label below starts from a closed
    // one and can tell that nothing opened.
    s.obraSelectorPopover->performClose();
    app.endEvent();

    // Any other sender shows nothing.
    s.abrirObraSelector(hijo<QLabel>("listadoDeArtistasLb"));
    EXPECT_FALSE(s.obraSelectorPopover->isShown());

    // The earlier choice linked \"Ola\" to this line. Emptying it again lets the null check at the
    // end show that the second choice wrote nothing.
    l->setToOne(QStringLiteral("obra_rel"), nullptr);
    // Without a selected line there is no record to take the artwork. The exhibition stays
    // selected, and it is the one that still gets the refresh.
    s.matrizDetObras->setSelectionIndexes({});
    app.endEvent();
    int avisos = 0;
    QObject::connect(m, &Object::valueChanged,
                     [&](const QString& k) { avisos += k == u"listadoDeArtistas"; });
    s.abrirObraSelector(hijo<QPushButton>("elegirObraBtn"));
    elegirEnSelector(ola);
    EXPECT_FALSE(s.obraSelectorPopover->isShown());
    EXPECT_EQ(l->toOne(QStringLiteral("obra_rel")), nullptr);
    EXPECT_GE(avisos, 1);
}

// Guests are added first and named afterwards, while artists are chosen first and then added. Both
// lists are checked with undo.
TEST_F(Muestras, GuestsAndArtistsComeFromTheContacts) {
    KRMContactoMO* ana = contacto(QStringLiteral("Ana"));
    KRMContactoMO* bruno = contacto(QStringLiteral("Bruno"));
    KRMMuestraEncMO* m = muestra(QStringLiteral("Mareas"), QDate(2020, 1, 1));
    app.endEvent();
    KRMMuestrasVCtr& s = seccion();
    s.matrizMuestrasEnc->setSelectedObjects({m});

    hijo<QPushButton>("agregarInvitadoBtn")->click();
    EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Add Guest"));
    // The button adds a guest without a contact and leaves it selected, so the combo fills in that
    // new record. Both actions fall in one event.
    elegir(hijo<QComboBox>("invitadoCB"), QStringLiteral("Bruno"));
    app.endEvent();
    ASSERT_EQ(m->toMany(QStringLiteral("muestra_det_invitados_rel")).size(), 1);
    EXPECT_EQ(m->toMany(QStringLiteral("muestra_det_invitados_rel")).first()->toOne("invitado_rel"), bruno);
    EXPECT_EQ(columna(s.detInvitadosTV, 0), QStringList{"Bruno"});
    hijo<QPushButton>("quitarInvitadoBtn")->click();
    EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Remove Guest"));
    EXPECT_TRUE(columna(s.detInvitadosTV, 0).isEmpty());
    app.endEvent();
    deshacer().undo();
    EXPECT_EQ(columna(s.detInvitadosTV, 0), QStringList{"Bruno"});

    auto* artistasTV = hijo<QTableView>("artistasTV");
    // Ana is added twice on purpose. The second time changes nothing, so the table keeps two rows
    // and \"Add Artist\" remains the name of the last step.
    for (const char* nombre : {"Bruno", "Ana", "Ana"}) {
        elegir(hijo<QComboBox>("artistaCB"), QLatin1String(nombre));
        hijo<QPushButton>("agregarArtistaBtn")->click();
        app.endEvent();
    }
    // Ana once, by name.
    EXPECT_EQ(columna(artistasTV, 0), (QStringList{"Ana", "Bruno"}));
    EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Add Artist"));
    // The table is sorted by name, so row 0 is Ana although Bruno was added first.
    eventos_tests::clicEnFila(artistasTV, 0);
    hijo<QPushButton>("quitarArtistaBtn")->click();
    EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Remove Artist"));
    app.endEvent();
    EXPECT_EQ(m->toMany(QStringLiteral("artistas_rel")), ObjectList{bruno});
    // Removing an artist only cuts the link to the exhibition. The contact itself has to survive,
    // as other records may use it.
    EXPECT_FALSE(ana->isDeleted());
    deshacer().undo();
    EXPECT_EQ(columna(artistasTV, 0), (QStringList{"Ana", "Bruno"}));
}

// The line, guest and artist buttons follow the exhibition the toolbar adds, though the section
// opened with none.
TEST_F(Muestras, TheFirstExhibitionOfAnEmptyStoreTakesAnArtworkAGuestAndAnArtist) {
    KRMContactoMO* ana = contacto(QStringLiteral("Ana"), QStringLiteral("Paz"));
    KRMContactoMO* bruno = contacto(QStringLiteral("Bruno"));
    KRMObraMO* ola = obra(QStringLiteral("Ola"), ana);
    app.endEvent();
    // The test is about a section opened with no exhibition at all, so it first makes sure that
    // the seed left none.
    ASSERT_EQ(app.context().objects(QStringLiteral("Muestras_enc")).size(), 0);
    KRMMuestrasVCtr& s = seccion();
    auto* agregarObra = hijo<QPushButton>("agregarDetObraBtn");
    auto* agregarInvitado = hijo<QPushButton>("agregarInvitadoBtn");
    auto* agregarArtista = hijo<QPushButton>("agregarArtistaBtn");
    for (QPushButton* boton : {agregarObra, agregarInvitado, agregarArtista})
        EXPECT_FALSE(boton->isEnabled()) << qPrintable(boton->objectName());

    s.agregarMuestraTI->trigger();
    app.endEvent();
    auto* m = dynamic_cast<KRMMuestraEncMO*>(eventos_tests::primeroDe(s.matrizMuestrasEnc));
    ASSERT_NE(m, nullptr);
    // The view is the same one that opened empty. The buttons have to react to the exhibition that
    // the toolbar added and selected, without the section being opened again.
    for (QPushButton* boton : {agregarObra, agregarInvitado, agregarArtista})
        EXPECT_TRUE(boton->isEnabled()) << qPrintable(boton->objectName());

    s.mostrarObras();
    agregarObra->click();
    app.endEvent();
    hijo<QPushButton>("elegirObraBtn")->click();
    ASSERT_TRUE(s.obraSelectorPopover->isShown());
    elegirEnSelector(ola);
    app.endEvent();
    // Each tab is shown before its controls are used, and each addition ends its own event, as it
    // would when a user works through the form.
    s.mostrarInvitados();
    agregarInvitado->click();
    elegir(hijo<QComboBox>("invitadoCB"), QStringLiteral("Bruno"));
    app.endEvent();
    s.mostrarArtistas();
    elegir(hijo<QComboBox>("artistaCB"), QStringLiteral("Paz, Ana"));
    agregarArtista->click();
    app.endEvent();

    EXPECT_EQ(columna(s.detObrasTV, 1), QStringList{"Ola"});
    ASSERT_EQ(m->toMany(QStringLiteral("muestra_det_invitados_rel")).size(), 1);
    EXPECT_EQ(m->toMany(QStringLiteral("muestra_det_invitados_rel")).first()->toOne("invitado_rel"), bruno);
    EXPECT_TRUE(m->toMany(QStringLiteral("artistas_rel")).contains(ana));
    eventos_tests::foto(s.view(), QStringLiteral("muestras-primera.png"));
}

// A tab to open and the image name that four toolbar items should then carry. The artists item has
// no column, so its image is not checked.
struct CasoDePestana {
    const char* pestana;
    const char* general;
    const char* obras;
    const char* invitados;
    const char* prologo;
};

// Each row lights just the item of its own tab, and \"artistas\" leaves the four others unlit. The
// panel starts on \"general\", so that tab comes last, when selecting it is a real change.
const CasoDePestana kPestanas[] = {
    {"artistas", "general_muestras", "Obra", "Gente", "prologo"},
    {"obras", "general_muestras", "ObraLuz", "Gente", "prologo"},
    {"invitados", "general_muestras", "Obra", "GenteLuz", "prologo"},
    {"prologo", "general_muestras", "Obra", "Gente", "prologo_luz"},
    {"general", "general_muestras_luz", "Obra", "Gente", "prologo"},
};

TEST_F(Muestras, TheToolbarLightsTheItemOfTheShownTab) {
    KRMMuestrasVCtr& s = seccion();
    EXPECT_EQ(s.panel->selectedIdentifier().toString(), QStringLiteral("general"));
    for (const CasoDePestana& c : kPestanas) {
        SCOPED_TRACE(c.pestana);
        const QString id = QLatin1String(c.pestana);
        // Picks the toolbar action for the identifier, with \"prologo\" as the remaining case.
        // data() gives plain pointers, so the branches share one type.
        QAction* accion = id == u"general"     ? s.generalTI.data()
                          : id == u"artistas"  ? s.artistasTI.data()
                          : id == u"obras"     ? s.obrasTI.data()
                          : id == u"invitados" ? s.invitadosTI.data()
                                               : s.prologoTI.data();
        accion->trigger();
        EXPECT_EQ(s.panel->selectedIdentifier().toString(), id);
        EXPECT_EQ(s.generalTI->property("imagen").toString(), QLatin1String(c.general));
        EXPECT_EQ(s.obrasTI->property("imagen").toString(), QLatin1String(c.obras));
        EXPECT_EQ(s.invitadosTI->property("imagen").toString(), QLatin1String(c.invitados));
        EXPECT_EQ(s.prologoTI->property("imagen").toString(), QLatin1String(c.prologo));
    }
}

// Uses one photo in two ways: imported into a record beforehand, and dropped on the well while
// nothing is selected.
TEST_F(Muestras, ThePhotoWellShowsTheSelectedExhibition) {
    KRMMuestraEncMO* conFoto = muestra(QStringLiteral("Mareas"), QDate(2020, 1, 1));
    KRMMuestraEncMO* sinFoto = muestra(QStringLiteral("Otra"), QDate(2019, 1, 1));
    const auto datos = obras_tests::arrastre({obras_tests::jpeg("muestra.jpg")});
    ASSERT_TRUE(conFoto->importarImagenOriginalWithPasteboard(datos.get()));
    app.endEvent();
    KRMMuestrasVCtr& s = seccion();
    auto* pozo = hijo<KRMCargador>("cargador");
    s.matrizMuestrasEnc->setSelectedObjects({conFoto});
    EXPECT_TRUE(eventos_tests::esRojaAlCentro(pozo->imagenCG()));
    s.matrizMuestrasEnc->setSelectedObjects({sinFoto});
    // The second exhibition has no photo. The well must drop the red image of the first one
    // instead of keeping it.
    EXPECT_FALSE(eventos_tests::esRojaAlCentro(pozo->imagenCG()));

    // A photo dropped with nothing selected makes an exhibition with the own artist.
    s.matrizMuestrasEnc->setSelectionIndexes({});
    ASSERT_TRUE(pozo->performDragOperation(datos.get(), true));
    // The drop creates a record and selects it, so it is found as the first selected one. It must
    // differ from conFoto, or the photo would have landed in the existing exhibition.
    auto* nueva = dynamic_cast<KRMMuestraEncMO*>(eventos_tests::primeroDe(s.matrizMuestrasEnc));
    ASSERT_NE(nueva, nullptr);
    EXPECT_NE(nueva, conFoto);
    // The fixture starts as an artist, so the own contact is expected here, just as when the
    // toolbar adds an exhibition.
    EXPECT_EQ(nueva->toMany(QStringLiteral("artistas_rel")), ObjectList{yo()});
    EXPECT_TRUE(eventos_tests::esRojaAlCentro(pozo->imagenCG()));
}

TEST_F(Muestras, Screenshot) {
    KRMContactoMO* ana = contacto(QStringLiteral("Ana"), QStringLiteral("Paz"));
    KRMContactoMO* zoe = contacto(QStringLiteral("Zoe"), QStringLiteral("Vidal"));
    KRMMuestraEncMO* m = muestra(QStringLiteral("Mareas"), QDate(2024, 6, 1));
    m->setValue(QStringLiteral("lugar"), QStringLiteral("Museo del Mar"));
    m->setValue(QStringLiteral("tipo"), QStringLiteral("Painting"));
    m->setValue(QStringLiteral("individual"), false);
    m->setToOne(QStringLiteral("curador_rel"), ana);
    linea(m, obra(QStringLiteral("Ola"), zoe));
    linea(m, obra(QStringLiteral("Roca"), ana));
    invitado(m, zoe);
    const auto datos = obras_tests::arrastre({obras_tests::jpeg("muestra.jpg")});
    ASSERT_TRUE(m->importarImagenOriginalWithPasteboard(datos.get()));
    muestra(QStringLiteral("Retratos"), QDate(2021, 3, 1));
    app.endEvent();
    KRMMuestrasVCtr& s = seccion();
    s.matrizMuestrasEnc->setSelectedObjects({m});
    // Ana comes first although Zoe's work was added first. Each name appears once, even though Ana
    // is also the curator and Zoe also a guest.
    EXPECT_EQ(artistasMostrados(), QStringLiteral("Ana Paz - Zoe Vidal"));
    eventos_tests::foto(s.view(), QStringLiteral("muestras.png"));
    s.mostrarObras();
    eventos_tests::foto(s.view(), QStringLiteral("muestras_obras.png"));
}

} // namespace

/*
 * Exercises the contests section, whose rows are Premios objects: adding, removing, editing the
 * form, choosing an artwork in a popover and dropping photos. Prizes are inserted straight into
 * the context before the section is first asked for, then changed through its actions and widgets.
 * A selection in matrizConcursos decides which prize the form, the artwork buttons and the photo
 * well work on. Each app.endEvent() ends an undo step, so edits made without one in between are
 * undone together.
 */
#include "EventosFixture.h"

#include "ObrasFixture.h"

#include "VCtr/KRMConcursosVCtr.h"
#include "images/KRMCargador.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMPremioMO.h"

#include "kit/core/Clock.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/ui/Popover.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

using kit::data::Object;
using Concursos = eventos_tests::Eventos<KRMConcursosVCtr>;
using eventos_tests::columna;

// The moment the clock is set to where a test compares a new prize's date exactly.
const QDateTime kHoy(QDate(2026, 5, 20), QTime(10, 0));

// Inserts a prize dated at noon of the given day and leaves its contact and artwork unset. The
// cast gives tests access to the photo import of KRMPremioMO.
KRMPremioMO* premio(testing_support::StudioApp& app, const QString& nombre, const QDate& fecha) {
    auto* p = dynamic_cast<KRMPremioMO*>(app.context().insertNewObject(QStringLiteral("Premios")));
    p->setValue(QStringLiteral("nombre"), nombre);
    p->setValue(QStringLiteral("fecha"), QDateTime(fecha, QTime(12, 0)));
    return p;
}

TEST_F(Concursos, AddingAPrizeGivesItToTheOwnContactTodayListedFirst) {
    // Set before the action runs, because the new prize takes its date from this clock.
    kit::Clock::setNow(kHoy);
    premio(app, QStringLiteral("Bienal"), QDate(2024, 3, 1));
    premio(app, QStringLiteral("Salón"), QDate(2025, 9, 1));
    app.endEvent();
    KRMConcursosVCtr& s = seccion();
    // Inserted oldest first, so the reversed listing shows the sort by latest date. Column 1 is
    // the name.
    EXPECT_EQ(columna(s.concursosTV, 1), (QStringList{"Salón", "Bienal"}));

    s.agregarConcursoTI->trigger();
    KRMPremioMO* nuevo = dynamic_cast<KRMPremioMO*>(eventos_tests::primeroDe(s.matrizConcursos));
    ASSERT_NE(nuevo, nullptr);
    EXPECT_EQ(nuevo->toOne(QStringLiteral("contacto_rel")), yo());
    EXPECT_EQ(nuevo->value(QStringLiteral("fecha")).toDateTime(), kHoy);
    EXPECT_EQ(s.matrizConcursos->arrangedObjects().first(), nuevo);
    // Column 3 shows the contact's full name. The new row is on top because May 20, 2026 is later
    // than both existing prizes.
    EXPECT_EQ(columna(s.concursosTV, 3).first(), yo()->value(QStringLiteral("nombreCompleto")).toString());
    EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Add Contest"));
    app.endEvent();

    deshacer().undo();
    // Undoing removes the new prize and leaves the two inserted before it, as those belong to an
    // earlier step.
    EXPECT_EQ(s.matrizConcursos->arrangedObjects().size(), 2);
    EXPECT_EQ(deshacer().redoActionName(), QStringLiteral("Add Contest"));
    deshacer().redo();
    EXPECT_EQ(s.matrizConcursos->arrangedObjects().size(), 3);
    // An empty time takes the fixed moment off again, so it does not carry over into other tests.
    kit::Clock::setNow({});
}

TEST_F(Concursos, WithoutAnOwnContactAPrizeHasNoContact) {
    // The own contact is taken away before the section is built and the action used, so the new
    // prize has nobody to be given to.
    ponerYo(std::nullopt);
    app.endEvent();
    KRMConcursosVCtr& s = seccion();
    s.agregarConcursoTI->trigger();
    Object* nuevo = eventos_tests::primeroDe(s.matrizConcursos);
    ASSERT_NE(nuevo, nullptr);
    EXPECT_EQ(nuevo->toOne(QStringLiteral("contacto_rel")), nullptr);
}

TEST_F(Concursos, TheFormEditsEveryFieldUndoably) {
    KRMContactoMO* otro = contacto(QStringLiteral("Inés"), QStringLiteral("Ruiz"));
    KRMPremioMO* p = premio(app, QStringLiteral("Bienal"), QDate(2024, 3, 1));
    app.endEvent();
    KRMConcursosVCtr& s = seccion();
    // The form edits the selected prize, so this must come before any typing.
    s.matrizConcursos->setSelectedObjects({p});

    eventos_tests::escribir(hijo<QLineEdit>("nombreTF"), QStringLiteral("Bienal del Sur"));
    eventos_tests::escribir(hijo<QLineEdit>("premioTF"), QStringLiteral("First prize"));
    eventos_tests::escribir(hijo<QLineEdit>("lugarTF"), QStringLiteral("Lima"));
    // The three text edits end here as one step, apart from the date, contact and description that
    // follow.
    app.endEvent();
    EXPECT_EQ(p->value(QStringLiteral("nombre")).toString(), QStringLiteral("Bienal del Sur"));
    EXPECT_EQ(p->value(QStringLiteral("premio")).toString(), QStringLiteral("First prize"));
    EXPECT_EQ(p->value(QStringLiteral("lugar")).toString(), QStringLiteral("Lima"));

    hijo<QDateEdit>("fechaDE")->setDate(QDate(2023, 7, 9));
    // setDate does not emit editingFinished, so the date is written out by committing the edit in
    // progress.
    EXPECT_TRUE(app.context().commitEditing());
    app.endEvent();
    // Compared as a date alone, so the time of day is left open.
    EXPECT_EQ(p->value(QStringLiteral("fecha")).toDate(), QDate(2023, 7, 9));

    auto* contactos = hijo<QComboBox>("contactoCB");
    const int elegido = contactos->findText(QStringLiteral("Ruiz, Inés"));
    // findText returns -1 when the entry is missing, and that would select nothing.
    ASSERT_GE(elegido, 0);
    contactos->setCurrentIndex(elegido);
    // Changing the index in code does not emit activated, so the user's choice is signalled by
    // hand.
    emit contactos->activated(elegido);
    app.endEvent();
    EXPECT_EQ(p->toOne(QStringLiteral("contacto_rel")), otro);

    auto* descripcion = hijo<QTextEdit>("descripcionTV");
    descripcion->setFocus();
    descripcion->setHtml(QStringLiteral("<p>A <b>bold</b> jury</p>"));
    EXPECT_TRUE(app.context().commitEditing());
    app.endEvent();
    const auto texto = p->value(QStringLiteral("descripcion")).value<kit::AttributedText>();
    EXPECT_EQ(texto.string(), QStringLiteral("A bold jury"));
    // Qt's HTML expresses bold as font-weight, so this shows that the formatting survived and not
    // just the words.
    EXPECT_TRUE(texto.html().contains(QStringLiteral("font-weight")));

    deshacer().undo(); // the description
    deshacer().undo(); // the contact
    // Two undos stop at the contact; the date and the text fields belong to earlier steps and stay
    // edited.
    EXPECT_EQ(p->toOne(QStringLiteral("contacto_rel")), nullptr);
    EXPECT_EQ(hijo<QComboBox>("contactoCB")->currentText(), QStringLiteral("None"));
}

TEST_F(Concursos, RemovingAPrizeUndoes) {
    KRMPremioMO* p = premio(app, QStringLiteral("Bienal"), QDate(2024, 3, 1));
    app.endEvent();
    KRMConcursosVCtr& s = seccion();
    s.matrizConcursos->setSelectedObjects({p});
    s.quitarConcursoTI->trigger();
    EXPECT_TRUE(s.matrizConcursos->arrangedObjects().isEmpty());
    // The undo name is read right after the action, before endEvent closes the step.
    EXPECT_EQ(deshacer().undoActionName(), QStringLiteral("Delete Contest"));
    app.endEvent();
    deshacer().undo();
    EXPECT_EQ(columna(s.concursosTV, 1), QStringList{"Bienal"});
    deshacer().redo();
    EXPECT_TRUE(s.matrizConcursos->arrangedObjects().isEmpty());
}

TEST_F(Concursos, TheArtworkIsChosenInTheSelector) {
    KRMObraMO* mar = obra(QStringLiteral("Mar"));
    // A second artwork, so that taking the wrong row would show in the checks.
    obra(QStringLiteral("Cielo"));
    KRMPremioMO* p = premio(app, QStringLiteral("Bienal"), QDate(2024, 3, 1));
    app.endEvent();
    KRMConcursosVCtr& s = seccion();
    s.matrizConcursos->setSelectedObjects({p});

    auto* elegir = hijo<QPushButton>("elegirObraBtn");
    elegir->click();
    ASSERT_TRUE(s.obraSelectorPopover->isShown());
    auto* selector = dynamic_cast<KRMObraSelectorVCtr*>(s.obraSelectorPopover->contentViewController());
    ASSERT_NE(selector, nullptr);
    // The row is looked up in the selector's own order. It can be reused below because no artwork
    // is added or removed afterwards.
    const int filaMar = int(selector->matrizObras->arrangedObjects().indexOf(mar));
    // One click both chooses the artwork and closes the popover.
    eventos_tests::clicEnFila(selector->obrasTV, filaMar);
    EXPECT_FALSE(s.obraSelectorPopover->isShown());
    EXPECT_EQ(p->toOne(QStringLiteral("obra_rel")), mar);
    EXPECT_EQ(hijo<QLabel>("obraLb")->text(), QStringLiteral("Mar"));
    // Column 4 of the table carries the artwork's title and must follow the choice as the label
    // does.
    EXPECT_EQ(columna(s.concursosTV, 4), QStringList{"Mar"});
    app.endEvent();

    // Open again: nothing is chosen, so the same artwork counts once more.
    p->setToOne(QStringLiteral("obra_rel"), nullptr);
    // No endEvent separates the clearing above from the choice below, so they form one step.
    // Undoing it passes over both and returns to the first choice, Mar; a second undo reaches the
    // prize without an artwork.
    elegir->click();
    EXPECT_TRUE(selector->obrasTV->selectionModel()->selectedRows().isEmpty());
    eventos_tests::clicEnFila(selector->obrasTV, filaMar);
    EXPECT_EQ(p->toOne(QStringLiteral("obra_rel")), mar);
    app.endEvent();

    deshacer().undo(); // the second choice, with the clearing before it
    EXPECT_EQ(p->toOne(QStringLiteral("obra_rel")), mar);
    deshacer().undo();
    EXPECT_EQ(p->toOne(QStringLiteral("obra_rel")), nullptr);
    EXPECT_EQ(hijo<QLabel>("obraLb")->text(), QStringLiteral("None"));

    // "No Artwork" takes it off, undoably.
    p->setToOne(QStringLiteral("obra_rel"), mar);
    // Closes this assignment as its own step, so undoing the button's action gives Mar back and
    // not an empty relation.
    app.endEvent();
    hijo<QPushButton>("quitarObraBtn")->click();
    EXPECT_EQ(p->toOne(QStringLiteral("obra_rel")), nullptr);
    // The button follows the relation: off without an artwork, and on again once the undo restores
    // it.
    EXPECT_FALSE(hijo<QPushButton>("quitarObraBtn")->isEnabled());
    app.endEvent();
    deshacer().undo();
    EXPECT_EQ(p->toOne(QStringLiteral("obra_rel")), mar);
    EXPECT_TRUE(hijo<QPushButton>("quitarObraBtn")->isEnabled());

    // No prize selected: the selector still opens, and a choice only closes it.
    s.matrizConcursos->setSelectionIndexes({});
    elegir->click();
    ASSERT_TRUE(s.obraSelectorPopover->isShown());
    eventos_tests::clicEnFila(selector->obrasTV, filaMar);
    EXPECT_FALSE(s.obraSelectorPopover->isShown());
    EXPECT_EQ(p->toOne(QStringLiteral("obra_rel")), mar);
}

TEST_F(Concursos, ThePhotoWellShowsTheSelectedPrizeAndMakesPrizesOfTheOwnContact) {
    KRMPremioMO* conFoto = premio(app, QStringLiteral("Bienal"), QDate(2024, 3, 1));
    KRMPremioMO* sinFoto = premio(app, QStringLiteral("Salón"), QDate(2023, 3, 1));
    // One pasteboard with a JPEG serves twice: for the direct import here and for the drop on the
    // well further down.
    const auto datos = obras_tests::arrastre({obras_tests::jpeg("premio.jpg")});
    ASSERT_TRUE(conFoto->importarImagenOriginalWithPasteboard(datos.get()));
    app.endEvent();
    KRMConcursosVCtr& s = seccion();
    auto* pozo = hijo<KRMCargador>("cargador");
    s.matrizConcursos->setSelectedObjects({conFoto});
    // The test photo is recognised by a red centre, so the same check tells a prize with a photo
    // from one without.
    EXPECT_TRUE(eventos_tests::esRojaAlCentro(pozo->imagenCG()));
    s.matrizConcursos->setSelectedObjects({sinFoto});
    EXPECT_FALSE(eventos_tests::esRojaAlCentro(pozo->imagenCG()));

    // A photo dropped with nothing selected makes a new prize of the own contact.
    s.matrizConcursos->setSelectionIndexes({});
    ASSERT_TRUE(pozo->performDragOperation(datos.get(), true));
    Object* nuevo = eventos_tests::primeroDe(s.matrizConcursos);
    ASSERT_NE(nuevo, nullptr);
    // The drop must not have landed on either of the existing prizes.
    EXPECT_NE(nuevo, conFoto);
    EXPECT_NE(nuevo, sinFoto);
    EXPECT_EQ(nuevo->toOne(QStringLiteral("contacto_rel")), yo());
    // The well shows the photo as well, so the display follows the prize just made.
    EXPECT_TRUE(eventos_tests::esRojaAlCentro(pozo->imagenCG()));
}

TEST_F(Concursos, Screenshot) {
    // One prize has its fields, contact, artwork and photo filled in and the other is nearly bare,
    // so the picture shows both kinds of row.
    KRMObraMO* mar = obra(QStringLiteral("Mar"));
    KRMPremioMO* p = premio(app, QStringLiteral("Bienal del Sur"), QDate(2024, 3, 1));
    p->setValue(QStringLiteral("premio"), QStringLiteral("First prize"));
    p->setValue(QStringLiteral("lugar"), QStringLiteral("Lima"));
    p->setToOne(QStringLiteral("contacto_rel"), yo());
    p->setToOne(QStringLiteral("obra_rel"), mar);
    const auto datos = obras_tests::arrastre({obras_tests::jpeg("premio.jpg")});
    ASSERT_TRUE(p->importarImagenOriginalWithPasteboard(datos.get()));
    premio(app, QStringLiteral("Salón Nacional"), QDate(2022, 10, 1));
    app.endEvent();
    KRMConcursosVCtr& s = seccion();
    s.matrizConcursos->setSelectedObjects({p});
    // Lets pending events run, so that the view is up to date when it is captured.
    QTest::qWait(0);
    eventos_tests::foto(s.view(), QStringLiteral("concursos.png"));
    EXPECT_EQ(hijo<QLineEdit>("nombreTF")->text(), QStringLiteral("Bienal del Sur"));
}

} // namespace

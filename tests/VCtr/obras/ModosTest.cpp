/*
 * Checks the three navigator modes, Colecciones, Artistas and Todas: which one a new section
 * starts in, what each shows in the grid and how the navigator pane opens and closes. The starting
 * mode comes from a stored setting and, failing that, from the own contact, so both are put in
 * place before the section is built. Later tests switch modes on a live section and read the
 * grid's titles, the pane widths and the controllers' selections. The last two cover neighbouring
 * rules, the navigator tables' answers and the letters refused at the start of a personal code.
 */
#include "ObrasFixture.h"

#include "kit/ui/SplitView.h"
#include "kit/ui/TabStack.h"

#include <QLineEdit>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <optional>

using obras_tests::Obras;

namespace {

struct StartCase {
    std::optional<const char*> guardado; // the stored "ModoPanelNavegador"
    std::optional<bool> yoArtista;       // the own contact an artist, not one, or none
    const char* pestana;                 // the navigator tab shown
    // True when the navigator pane is expected to be collapsed, which goes with the Todas mode
    // alone.
    bool navegadorCerrado;
};

// Five stored values are crossed with the three states of the own contact. The contact matters
// only in the first three rows, where nothing is stored: a contact who is not an artist gives
// Artistas, the other two states Colecciones. Once a value is stored, its three rows expect the
// same result.
const StartCase kArranques[] = {
    {std::nullopt, true, "Colecciones", false},
    {std::nullopt, false, "Artistas", false},
    {std::nullopt, std::nullopt, "Colecciones", false},
    {"Colecciones", true, "Colecciones", false},
    {"Colecciones", false, "Colecciones", false},
    {"Colecciones", std::nullopt, "Colecciones", false},
    {"Artistas", true, "Artistas", false},
    {"Artistas", false, "Artistas", false},
    {"Artistas", std::nullopt, "Artistas", false},
    {"Todas", true, "Todas", true},
    {"Todas", false, "Todas", true},
    {"Todas", std::nullopt, "Todas", true},
    // Any other text leaves the form's tab, which is then stored.
    {"Galerias", true, "Colecciones", false},
    {"Galerias", false, "Colecciones", false},
    {"Galerias", std::nullopt, "Colecciones", false},
};

} // namespace

TEST_F(Obras, StartsInTheStoredModeOrTheOneTheOwnContactSuggests) {
    for (const StartCase& c : kArranques) {
        SCOPED_TRACE(std::string(c.guardado.value_or("(none)")) + " / " +
                     (c.yoArtista ? (*c.yoArtista ? "artist" : "not artist") : "no own contact"));
        // The contact and the setting must be ready before the section exists, because it chooses
        // its mode while it is being made.
        ponerYo(c.yoArtista);
        QSettings ajustes;
        // The section of the previous round has stored its own mode, so the "none" case has to
        // remove the key, not just leave it alone.
        if (c.guardado)
            ajustes.setValue("ModoPanelNavegador", QString::fromLatin1(*c.guardado));
        else
            ajustes.remove("ModoPanelNavegador");

        // seccion() would return the section of the previous round; only a newly made one goes
        // through the start again.
        KRMObrasVCtr& s = hacerSeccion();
        EXPECT_EQ(s.panelNavegador->selectedIdentifier().toString(), c.pestana);
        EXPECT_EQ(s.splitPrincipal->isSubviewCollapsed(0), c.navegadorCerrado);
        if (c.navegadorCerrado) {
            EXPECT_EQ(s.splitPrincipal->paneWidths().at(0), 0);
        }
        // The mode shown is written back in every case: "Galerias" is replaced by Colecciones, and
        // a missing value by the mode that was chosen.
        EXPECT_EQ(QSettings().value("ModoPanelNavegador").toString(), c.pestana);
    }
}

TEST_F(Obras, ModesOtherThanAllReopenTheNavigatorThatAllClosed) {
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    EXPECT_EQ(s.splitPrincipal->sizes().at(0), 0);
    s.mostrarPorArtista();
    EXPECT_EQ(s.panelNavegador->selectedIdentifier().toString(), "Artistas");
    // A closed navigator reopens at 256 pixels. Below it is moved to 300, a different width, so a
    // mode change that reset it would be noticed.
    EXPECT_EQ(s.splitPrincipal->sizes().at(0), 256);
    // An open navigator keeps its width.
    s.splitPrincipal->setPosition(300, 0);
    s.mostrarPorColeccion();
    EXPECT_EQ(s.splitPrincipal->sizes().at(0), 300);
}

TEST_F(Obras, EachModeShowsItsArtworks) {
    KRMColeccionMO* a = coleccion("A");
    KRMColeccionMO* b = coleccion("B");
    KRMContactoMO* x = artista("Xul");
    // The works cover the combinations: a1 has a collection and an author, a2 only a collection,
    // b1 shares a1's author in another collection, and suelta has neither, so only the Todas mode
    // can show it.
    obra("a1", a, x);
    obra("a2", a);
    obra("b1", b, x);
    obra("suelta");
    KRMObrasVCtr& s = seccion();

    s.mostrarPorColeccion();
    s.matrizColecciones->setSelectedObjects({a});
    EXPECT_EQ(titulosEnGrilla().size(), 2);
    // Two titles and both names present make an exact match without fixing their order.
    EXPECT_TRUE(titulosEnGrilla().contains("a1") && titulosEnGrilla().contains("a2"));

    s.mostrarPorArtista();
    s.matrizArtistas->setSelectedObjects({x});
    QStringList deX = titulosEnGrilla();
    deX.sort();
    EXPECT_EQ(deX, QStringList({"a1", "b1"}));

    s.mostrarTodas();
    EXPECT_EQ(titulosEnGrilla().size(), 4);
    // Newest first.
    EXPECT_EQ(titulosEnGrilla().first(), "suelta");
}

TEST_F(Obras, TheNavigatorFollowsTheSelectedArtwork) {
    KRMColeccionMO* a = coleccion("A");
    KRMContactoMO* x = artista("Xul");
    KRMContactoMO* y = artista("Yves");
    // Both works are in collection A, so the grid shows the two before the switch, and only the
    // author tells them apart afterwards.
    KRMObraMO* deX = obra("de X", a, x);
    obra("de Y", a, y);
    KRMObrasVCtr& s = seccion();
    s.mostrarPorColeccion();
    s.matrizColecciones->setSelectedObjects({a});
    // The artwork is selected before the mode changes, and the test never selects an artist
    // itself: Xul must come from the artwork's author.
    s.matrizObras->setSelectedObjects({deX});

    s.mostrarPorArtista();
    EXPECT_EQ(s.matrizArtistas->selectedObjects(), kit::data::ObjectList{x});
    EXPECT_EQ(titulosEnGrilla(), QStringList{"de X"});
    EXPECT_EQ(s.tablaArtistas->selectionModel()->selectedRows().size(), 1);
}

TEST_F(Obras, NavigatorTablesAnswerOnlyForThemselves) {
    // The seeded data may already hold collections, so they are counted before two more are added.
    const int sembradas = int(app.context().objects("Colecciones").size());
    coleccion("A");
    coleccion("B");
    KRMObrasVCtr& s = seccion();
    EXPECT_EQ(s.numberOfRowsInTableView(s.tablaColecciones), sembradas + 2);
    // A table that isn't one of the section's gets no rows and the placeholder text "nada", not
    // another table's data.
    QTableView otra;
    EXPECT_EQ(s.numberOfRowsInTableView(&otra), 0);
    EXPECT_EQ(s.tableViewObjectValueForRow(&otra, 0).toString(), "nada");
    EXPECT_EQ(s.tablaColecciones->model()->rowCount(), sembradas + 2);
}

TEST_F(Obras, APersonalCodeCannotBeginWithTheAutomaticOnesLetters) {
    obra("con código");
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    // Pasted whole, or typed a key at a time.
    const std::tuple<const char*, bool, const char*> casos[] = {
        {"krm-7", false, ""},   {"Krm", true, ""},  {"KRM", false, ""},
        {"AKRM", true, "AKRM"}, {"Kr", true, "Kr"}, {"B-12", false, "B-12"}};
    // The check ignores case and looks only at the beginning: "AKRM" stays. Typing "Krm" ends
    // empty, not as "Kr", although "Kr" alone is accepted, so the third key clears the whole
    // field.
    for (const auto& [texto, tecleado, queda] : casos) {
        SCOPED_TRACE(texto);
        // Each case starts from an empty field; text left by the previous one would change how the
        // new text begins.
        s.codigoIdTF->clear();
        if (tecleado)
            QTest::keyClicks(s.codigoIdTF, QString::fromUtf8(texto));
        else
            s.codigoIdTF->insert(QString::fromUtf8(texto));
        EXPECT_EQ(s.codigoIdTF->text(), queda);
    }
}

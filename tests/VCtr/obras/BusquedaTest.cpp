/*
 * Types into the artworks search field and compares the titles left in the grid. What is listed
 * comes from the navigator's mode and choice, and the typed text narrows that further. The tests
 * cover what the text matches, how a new choice or mode resets the search, and what happens with
 * no choice at all. Order matters: a new choice drops the filter, so the text is entered after it.
 */
#include "ObrasFixture.h"

#include "kit/data/AttributedText.h"
#include "kit/ui/TabStack.h"

#include <QLineEdit>
#include <QTest>

using obras_tests::Obras;

namespace {

// A null elegido leaves the navigator's selection alone. The names and the text are read as UTF-8.
struct SearchCase {
    const char* modo;
    const char* elegido; // the navigator's selected collection or artist
    const char* texto;
    QStringList halladas; // sorted
};

} // namespace

TEST_F(Obras, SearchFindsTheTextLiterallyInSevenFieldsOfTheNavigatorsChoice) {
    KRMColeccionMO* marinas = coleccion("Marinas");
    KRMColeccionMO* retratos = coleccion("Retratos");
    KRMContactoMO* ana = artista("Ana Oilsen");
    KRMContactoMO* beto = artista("Beto");
    kit::data::Object* grabado = disciplina("Grabado");

    // "oil" is placed in a different field for each of four works: the technique of Mar, the
    // author's name of Puerto, the description of Faro, and the notes of Niña, where it is only a
    // part of "soil". Ola has another technique and must not turn up.
    obra("Mar", marinas, beto)->setValue("tecnica", "oil on canvas");
    obra("Puerto", marinas, ana);
    obra("Faro", retratos, beto)
        ->setValue("descripcion", QVariant::fromValue(kit::AttributedText::fromHtml(
                                      "<p>An <b>Oil</b> study</p>", "An Oil study")));
    obra("Niña", retratos, beto)
        ->setValue("notas", QVariant::fromValue(
                                kit::AttributedText::fromPlainText("sold with its frame, soil stains")));
    obra("100% azul", marinas, beto);
    obra("\"Sin título\"", retratos, beto);
    obra("[boceto]", retratos, beto);
    obra("Grabado I", nullptr, beto)->setToOne("disciplina_rel", grabado);
    obra("Ola", nullptr, beto)->setValue("tecnica", "acrylic");

    // The navigator's choice limits the same search: of the four works with "oil", Beto loses
    // Puerto, which is Ana's, and Marinas keeps only Mar and Puerto. Among the literal texts, a
    // "%" or "*" taken as a wildcard, or a quote that closed a string, would bring in works that
    // do not contain it.
    const SearchCase casos[] = {
        // Every field, in any letter case: technique, description, notes, author's name.
        {"Todas", nullptr, "OIL", {"Faro", "Mar", "Niña", "Puerto"}},
        {"Colecciones", "Marinas", "oil", {"Mar", "Puerto"}},
        {"Artistas", "Beto", "oil", {"Faro", "Mar", "Niña"}},
        {"Todas", nullptr, "retratos", {"Faro", "Niña", "[boceto]", "\"Sin título\""}},
        {"Todas", nullptr, "grabado", {"Grabado I"}},
        // The text is a value, never part of the predicate: these match literally.
        {"Todas", nullptr, "%", {"100% azul"}},
        {"Todas", nullptr, "\"", {"\"Sin título\""}},
        {"Todas", nullptr, "[", {"[boceto]"}},
        {"Todas", nullptr, "' or 1 = 1", {}},
        {"Todas", nullptr, "*", {}},
    };

    KRMObrasVCtr& s = seccion();
    for (const SearchCase& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + (c.elegido ? c.elegido : "") + " '" + c.texto + "'");
        s.mostrarNavegador(QString::fromLatin1(c.modo));
        if (QLatin1String(c.modo) == "Todas") s.mostrarTodas();
        if (c.elegido) {
            const QString nombre = QString::fromUtf8(c.elegido);
            // The name is looked for in both controllers; it selects in whichever one lists it, so
            // a row need not say whether it is a collection or an artist.
            for (kit::controllers::ArrayController* m :
                 {(kit::controllers::ArrayController*)s.matrizColecciones,
                  (kit::controllers::ArrayController*)s.matrizArtistas})
                for (kit::data::Object* o : m->arrangedObjects())
                    if (o->value("nombre").toString() == nombre) m->setSelectedObjects({o});
        }
        // Entered last, because choosing in the navigator would clear the filter again.
        s.obrasSF->setText(QString::fromUtf8(c.texto));
        QStringList halladas = titulosEnGrilla();
        // Both lists are sorted, so the order in the grid plays no part here.
        halladas.sort();
        QStringList esperadas = c.halladas;
        esperadas.sort();
        EXPECT_EQ(halladas, esperadas);
    }
}

TEST_F(Obras, ANewNavigatorChoiceClearsTheFilterAndKeepsTheText) {
    KRMContactoMO* ana = artista("Ana");
    KRMContactoMO* beto = artista("Beto");
    obra("Mar", nullptr, ana)->setValue("tecnica", "oil");
    obra("Luna", nullptr, ana);
    obra("Sol", nullptr, beto);
    KRMObrasVCtr& s = seccion();
    s.mostrarPorArtista();
    s.matrizArtistas->setSelectedObjects({ana});
    s.obrasSF->setText("oil");
    EXPECT_EQ(titulosEnGrilla(), QStringList{"Mar"});

    s.matrizArtistas->setSelectedObjects({beto});
    // Sol has no "oil" in it, so its showing proves that the filter is gone although the field
    // still holds the text.
    EXPECT_EQ(titulosEnGrilla(), QStringList{"Sol"});
    EXPECT_EQ(s.obrasSF->text(), "oil");

    // Emptying the field shows the whole content again; a mode change empties it.
    s.matrizArtistas->setSelectedObjects({ana});
    s.obrasSF->setText("oil");
    s.obrasSF->clear();
    // Mar and Luna, the two works of the artist chosen again.
    EXPECT_EQ(titulosEnGrilla().size(), 2);
    s.obrasSF->setText("oil");
    s.mostrarTodas();
    EXPECT_EQ(s.obrasSF->text(), "");
    EXPECT_EQ(titulosEnGrilla().size(), 3);
}

TEST_F(Obras, SearchWithoutAChoiceInTheNavigatorFiltersNothing) {
    obra("Mar", coleccion("A"));
    KRMObrasVCtr& s = seccion();
    s.mostrarPorColeccion();
    s.matrizColecciones->setSelectionIndexes({});
    s.obrasSF->setText("zzz");
    // Checks the predicate itself: with no collection chosen, an empty grid would not tell whether
    // the text had been applied.
    EXPECT_TRUE(s.matrizObras->filterPredicate().isNull());
}

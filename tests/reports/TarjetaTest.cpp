/*
 * Checks the parts of a work's card one by one: the details block, the title block and the
 * picture. Each is asked for directly with the work as argument, without composing the card, so
 * the text and fonts can be compared for works outside the report's own selection. Missing fields
 * are expected to leave no empty line or stray separator.
 */
#include "Informes.h"

#include "reports/KRMEditorialTarjeta.h"

namespace reports_tests {

namespace {

// A null unidad leaves the unit field unset, which is not the same as an empty one.
struct Medida {
    const char* clave;
    std::optional<double> numero;
    const char* unidad;
};

struct Detalles {
    const char* caso;
    const char* tecnica;
    std::vector<Medida> medidas;
    std::optional<int> ano;
    std::optional<double> precio;
    const char* texto; // "|" for each carriage return
};

// Lines come in a fixed order: technique, measures joined by dashes, year, code and, after a blank
// line, the price. A measure needs its unit to appear, so a width of 50 without one is dropped,
// while a height of 0 with "cm" is a value and gives "0 cm". Weight follows the sizes in the same
// line.
const Detalles kDetalles[] = {
    {"everything",
     "Oil",
     {{"ancho", 50, "cm"}, {"alto", 70, "cm"}, {"profundo", 3, "cm"}, {"peso", 2, "kg"}},
     2019,
     1500,
     "Oil|50 cm - 70 cm - 3 cm - 2 kg|2019|C-7||$1,500.00"},
    {"width and weight only",
     "Oil",
     {{"ancho", 50, "cm"}, {"peso", 2.5, "kg"}},
     {},
     {},
     "Oil|50 cm - 2.5 kg|C-7"},
    {"only a price", nullptr, {}, {}, 90, "C-7||$90.00"},
    {"only a weight and a year", nullptr, {{"peso", 2, "kg"}}, 2020, {}, "2 kg|2020|C-7"},
    {"a measure without unit", nullptr, {{"ancho", 50, nullptr}, {"alto", 0, "cm"}}, {}, {}, "0 cm|C-7"},
    {"nothing but the code", nullptr, {}, {}, {}, "C-7"},
};

TEST_F(Informes, LosDetallesDeLaTarjeta) {
    for (const Detalles& c : kDetalles) {
        SCOPED_TRACE(c.caso);
        KRMObraMO* o = obra("Dawn");
        o->setValue("codigoParticular", "C-7");
        if (c.tecnica) o->setValue("tecnica", c.tecnica);
        for (const Medida& m : c.medidas) {
            if (m.numero) o->setValue(m.clave, *m.numero);
            if (m.unidad) o->setValue(QString::fromLatin1(m.clave) + "Unidad", m.unidad);
        }
        // Only the year is printed. A date in the middle of it cannot slip into another year
        // through a time zone shift.
        if (c.ano) o->setValue("fecha_realizacion", QDateTime(QDate(*c.ano, 6, 1), QTime(12, 0)));
        if (c.precio) o->setValue("precio", *c.precio);
        KRMEditorialTarjeta tarjeta(matriz("Obras", {o}, 1));
        QString texto = tarjeta.bloqueDetalles(o).string();
        texto.replace(u'\r', u'|');
        EXPECT_EQ(texto, c.texto);
    }
}

TEST_F(Informes, ElTituloDeLaTarjetaNombraAutorYObra) {
    kit::data::Object* autor = nuevo("Contactos");
    autor->setValue("nombre", "Ana");
    autor->setValue("apellido", "Paz");
    KRMObraMO* conAutor = obra("Dawn");
    conAutor->setToOne("autor_rel", autor);
    KRMObraMO* sinAutor = obra("Dusk");
    KRMEditorialTarjeta tarjeta(matriz("Obras", {conAutor}, 1));
    const kit::text::AttributedString titulo = tarjeta.bloqueTitulo(conAutor);
    EXPECT_EQ(titulo.string(), "Ana Paz\rDawn");
    EXPECT_EQ(titulo.attributesAt(0).font, tarjeta.fuenteTitulo);
    EXPECT_EQ(titulo.attributesAt(0).foregroundColor, tarjeta.colorDestacado);
    // "Ana Paz" and the carriage return take indexes 0 to 7, so 8 is the first letter of the
    // work's name.
    EXPECT_EQ(titulo.attributesAt(8).font, tarjeta.fuenteSubtitulo);
    EXPECT_EQ(titulo.attributesAt(0).paragraphStyle->alignment, kit::text::Alignment::Right);
    // Without an author the separator goes too, and the name stands alone.
    EXPECT_EQ(tarjeta.bloqueTitulo(sinAutor).string(), "Dusk");
    KRMObraMO* nada = obra("x");
    // The name given by obra is cleared afterwards, to reach the case with neither author nor
    // name.
    nada->setValue("nombre", QVariant());
    EXPECT_TRUE(tarjeta.bloqueTitulo(nada).isEmpty());
}

TEST_F(Informes, LaFotoDeLaTarjetaOElMarcadorQueLlenaLaCaja) {
    KRMObraMO* conFotoObra = obra("Dawn");
    conFoto(conFotoObra, {400, 300}, Qt::blue);
    KRMObraMO* sinFoto = obra("Dusk");
    KRMEditorialTarjeta tarjeta(matriz("Obras", {conFotoObra}, 1));
    // The photo is smaller than the box and keeps its size; only the placeholder is enlarged.
    EXPECT_EQ(tarjeta.imagenObra(QRectF(0, 0, 500, 600), conFotoObra).size(), QSizeF(400, 300));
    const kit::text::Image marcador = tarjeta.imagenObra(QRectF(0, 0, 500, 600), sinFoto);
    EXPECT_FALSE(marcador.pixels().isNull());
    // Scaled up or down to the largest size of its proportions in the box.
    EXPECT_TRUE(marcador.size().width() == 500 || marcador.size().height() == 600);
}

} // namespace

} // namespace reports_tests

/*
 * Checks the page footer: the text made from the studio's own contact and the logo made from the
 * configuration's photo. Each test changes the stored data first and then builds a new
 * QOREditorialPie, because the text is made once and kept. The cases also cover a configuration
 * without a contact, where the text shrinks to a blank.
 */
#include "Informes.h"

#include "reports/QOREditorialPie.h"
#include "store/KRMConfiguracionMO.h"

namespace reports_tests {

namespace {

struct TextoPie {
    const char* caso;
    std::vector<std::pair<const char*, const char*>> campos;
    const char* texto; // with "|" for each carriage return
};

// The name, the address and the web line are separated by two carriage returns that stay even when
// a part is empty. Unset fields are skipped along with their dash, but a field set to an empty
// string still takes its place, as in "Calle 1 -  - BA".
const TextoPie kTextosPie[] = {
    {"street and postal code", {{"calle", "Calle 1"}, {"postal", "1414"}}, "Ana Paz|Calle 1 - (1414)|"},
    {"only the e-mail", {{"email", "ana@example.com"}}, "Ana Paz||ana@example.com"},
    {"only the web page", {{"webpage", "example.com"}}, "Ana Paz||example.com"},
    {"both",
     {{"email", "ana@example.com"}, {"webpage", "example.com"}},
     "Ana Paz||ana@example.com - example.com"},
    {"nothing else", {}, "Ana Paz||"},
    {"every address field, an empty one counting",
     {{"calle", "Calle 1"},
      {"ciudad", ""},
      {"estado", "BA"},
      {"postal", "1414"},
      {"pais", "AR"},
      {"telefono", "555"}},
     "Ana Paz|Calle 1 -  - BA - (1414) - AR - 555|"},
};

TEST_F(Informes, ElPieNombraAlEstudioYSusSenas) {
    for (const TextoPie& c : kTextosPie) {
        SCOPED_TRACE(c.caso);
        // Later cases expect no trace of fields set by earlier ones, so each turn needs a contact
        // without them.
        kit::data::Object* contacto = yo();
        contacto->setValue("nombre", "Ana");
        contacto->setValue("apellido", "Paz");
        for (const auto& [clave, valor] : c.campos)
            contacto->setValue(QString::fromLatin1(clave), QString::fromUtf8(valor));
        QOREditorialPie pie;
        QString texto = pie.textoPie().string();
        texto.replace(u'\r', u'|');
        EXPECT_EQ(texto, c.texto);
        // The name in the highlight colour, the rest in black.
        EXPECT_EQ(pie.textoPie().attributesAt(0).foregroundColor, pie.colorDestacado);
        // "Ana Paz" takes indexes 0 to 6 and the carriage return 7, so 8 is the first position
        // after the name line. It exists even in the shortest text, which has nine characters.
        EXPECT_EQ(pie.textoPie().attributesAt(8).foregroundColor, pie.colorNormal);
    }
}

TEST_F(Informes, SinContactoPropioElPieEsUnBlancoYLoDice) {
    auto* configuracion =
        static_cast<KRMConfiguracionMO*>(app.delegado().matrizConfiguracion()->selectedObjects().first());
    configuracion->setToOne("soy_yo_rel", nullptr);
    // Capture starts before the footer is built, so a message from the constructor would count as
    // well.
    testing::internal::CaptureStdout();
    QOREditorialPie pie;
    EXPECT_EQ(pie.textoPie().string(), " ");
    pie.textoPie(); // made once
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()),
              "Sin texto pie. No deberia ocurrir\n");
    EXPECT_FALSE(pie.imagenPie());
    EXPECT_EQ(pie.altoPie(), 0); // no print job: the logo's height, and there is none
}

TEST_F(Informes, ElLogoEsLaFotoDeLaConfiguracionAjustada) {
    struct Logo {
        QSize foto;
        QSizeF logo;
    };
    // The sizes imply a box of 48 x 32: 600 x 300 is limited by its width and becomes 48 x 24, 300
    // x 600 by its height and becomes 16 x 32, and 30 x 20 already fits and is not enlarged.
    for (const Logo& c : {Logo{{600, 300}, {48, 24}}, Logo{{300, 600}, {16, 32}}, Logo{{30, 20}, {30, 20}}}) {
        auto* configuracion =
            static_cast<KRMConfiguracionMO*>(app.delegado().matrizConfiguracion()->selectedObjects().first());
        conFoto(configuracion, c.foto, Qt::darkGreen);
        QOREditorialPie pie;
        ASSERT_TRUE(pie.imagenPie());
        EXPECT_EQ(pie.imagenPie()->size(), c.logo);
        EXPECT_EQ(pie.altoPie(), c.logo.height());
    }
}

} // namespace

} // namespace reports_tests

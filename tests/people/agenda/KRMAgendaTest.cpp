/*
 * Tests the import of address-book cards into contact records, and the rules that choose one
 * address, e-mail or phone out of several. The import tests write card files into the temporary
 * home, ask for a card by its UID, then look up the resulting records by that UID in the data
 * context. Two tests ask for the user's own card, which depends on a stored permission and a
 * marked identifier. The last group calls the selectors directly on contacts built in memory. An
 * unset optional means that no value was found, which differs from an empty text.
 */
#include "AgendaFixtures.h"
#include "StudioApp.h"
#include "TempHome.h"
#include "VCardFixtures.h"

#include "people/KRMAgenda.h"
#include "people/KRMManejadorAgenda.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/contacts/AddressBook.h"
#include "kit/contacts/ContactKeys.h"
#include "kit/contacts/ContactLabels.h"
#include "kit/data/Context.h"
#include "kit/image/Decoding.h"

#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <optional>
#include <utility>
#include <vector>

using namespace agenda_fixtures;
using kit::contacts::AddressBook;
using kit::contacts::Contact;
using kit::contacts::ContactType;
using kit::contacts::LabeledValue;
using kit::contacts::PostalAddress;
using testing_support::StudioApp;
namespace keys = kit::contacts::keys;
namespace labels = kit::contacts::labels;

namespace {

// The records of the store that came from the card `uid`.
QList<KRMContactoMO*> importados(kit::data::Context& contexto, const QString& uid) {
    // Searches the whole context, not a controller, so a record hidden by a filter or added
    // through another controller is counted too. A duplicate shows up as a second entry.
    QList<KRMContactoMO*> encontrados;
    for (kit::data::Object* registro : contexto.objects("Contactos"))
        if (registro->value("agendaUniqueId").toString() == uid)
            encontrados << dynamic_cast<KRMContactoMO*>(registro);
    return encontrados;
}

QString rutaFoto(const KRMContactoMO* registro, const char* tamano) {
    // The path is built from the record's imagenUID and does not depend on the file being there,
    // so it also serves to check that a record got no photo.
    return testing_support::currentHome().dataFolder() +
           QStringLiteral("/imagenes/krm %1 %2.jpg").arg(registro->imagenUID(), QLatin1String(tamano));
}

// A seeded program whose address book holds the fixture files, ready to import.
class Importacion : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointers are fetched after the launch. A failed ASSERT here keeps the test body from
        // running with null pointers.
        app.launchAndSeed();
        prepararAgenda();
        agenda = app.delegado().agenda();
        matriz = app.delegado().manejadorAgenda()->matrizContactos;
        ASSERT_NE(agenda, nullptr);
        ASSERT_NE(matriz, nullptr);
    }

    void importar(const QString& uid) {
        // The contact passed in carries nothing but the UID. The names and numbers found in the
        // record were thus read from the files in the address-book folder.
        Contact tarjeta;
        tarjeta.setIdentifier(uid);
        agenda->importarContacto(tarjeta, matriz);
    }

    StudioApp app;
    KRMAgenda* agenda = nullptr;
    KRMContrladorMatrizConFotos* matriz = nullptr;
};

using Esperado = std::vector<std::pair<const char*, std::optional<QString>>>;

// `campos` lists only the fields to check, and two kinds of absence are kept apart: std::nullopt
// expects no value at all, "" expects a value that is empty.
struct CasoImportacion {
    const char* nombre;
    const char* tarjeta;
    const char* uid;
    bool esEmpresa;
    Esperado campos;
};

// The cards pin the choices by kind. A person gets the home address and phone but the work e-mail
// and work fax; an organization gets the home e-mail, and its work address when there is one. A
// card without a fax number gives an empty fax, while a missing phone or mobile stays unset.
const CasoImportacion kCasosImportacion[] = {
    {"persona con casa y trabajo",
     kPersona,
     "persona-1",
     false,
     {{"nombre", "Ana"},
      {"apellido", "Quiroga"},
      {"empresaNombre", "Taller Sur"},
      {"calle", "Calle Casa 2"},
      {"ciudad", "Córdoba"},
      {"estado", "Córdoba"},
      {"postal", "5000"},
      {"pais", "Argentina"},
      {"email", "ana@trabajo.example"},
      {"telefono", "+54 351 222"},
      {"fax", "+54 341 444"},
      {"celular", "+54 9 333"},
      {"webpage", "https://ana.example"}}},
    {"empresa con entradas de casa",
     kEmpresa,
     "empresa-1",
     true,
     {{"nombre", ""},
      {"apellido", ""},
      {"empresaNombre", "Galería Norte"},
      {"calle", "Av. Casa 10"},
      {"ciudad", "Salta"},
      {"email", "info@norte.example"},
      {"telefono", "+54 387 555"},
      {"fax", "+54 387 556"},
      {"celular", std::nullopt},
      {"webpage", std::nullopt}}},
    {"líneas plegadas y comas escapadas",
     kPlegada,
     "plegada-1",
     false,
     {{"nombre", "Tomás"},
      {"apellido", "Larrea, hijo"},
      {"calle", "Pasaje Los Sauces 1234, depto 5, escalera B"},
      {"ciudad", "Mendoza"},
      {"estado", ""},
      {"postal", "5500"},
      {"email", "tomas@example.org"},
      {"telefono", std::nullopt},
      {"fax", ""},
      {"celular", std::nullopt}}},
    {"versión 4.0 de una organización",
     kVersion4,
     "urn:uuid:0b9c7a52-4a6e-4d1f-9a55-1f3d2c6b7e80",
     true,
     {{"empresaNombre", "Museo del Litoral"},
      {"calle", "Bv. Oroño 2300"},
      {"estado", "Santa Fe"},
      {"email", "contacto@museo.example"},
      {"telefono", "+54-341-480-1000"},
      {"fax", ""},
      {"celular", "+54-9-341-600"},
      {"webpage", "https://museo.example"}}},
};

void expectCampos(const KRMContactoMO* registro, bool esEmpresa, const Esperado& campos) {
    EXPECT_EQ(registro->value("esEmpresa").toBool(), esEmpresa);
    for (const auto& [clave, valor] : campos) {
        SCOPED_TRACE(clave);
        const QVariant leido = registro->value(clave);
        if (valor) {
            // A failed ASSERT returns from this helper only, leaving the rest of this record's
            // fields unchecked while the calling test goes on.
            ASSERT_TRUE(leido.isValid());
            EXPECT_EQ(leido.toString().toStdString(), valor->toStdString());
        } else {
            EXPECT_FALSE(leido.isValid()) << leido.toString().toStdString();
        }
    }
}

TEST_F(Importacion, FillsTheFieldsFromEachKindOfCard) {
    // The four cards share one file, so each import has to find its card by UID among the others.
    QByteArray todas;
    for (const CasoImportacion& caso : kCasosImportacion)
        todas += caso.tarjeta;
    escribirArchivo("tarjetas.vcf", todas);

    for (const CasoImportacion& caso : kCasosImportacion) {
        SCOPED_TRACE(caso.nombre);
        importar(caso.uid);
        const QList<KRMContactoMO*> registros = importados(app.context(), caso.uid);
        ASSERT_EQ(registros.size(), 1);
        KRMContactoMO* registro = registros.first();
        expectCampos(registro, caso.esEmpresa, caso.campos);
        // It joins the controller as its selection; nothing else of the record changes.
        EXPECT_TRUE(matriz->arrangedObjects().contains(registro));
        EXPECT_EQ(matriz->selectedObjects().value(0), registro);
        EXPECT_FALSE(registro->value("artista").toBool());
        EXPECT_FALSE(QFileInfo::exists(rutaFoto(registro, "original")));
    }
}

TEST_F(Importacion, ImportsCardsAsProgramsExportThem) {
    namespace cf = contacts_fixtures;
    struct CasoExportado {
        const char* falta;
        QByteArray archivo;
        const char* uid;
        bool esEmpresa;
        Esperado campos;
    };
    // Each case pairs an archive with one UID to import; three of them use the same archive of
    // formatted names. With only a full name, a person's goes whole into `nombre` and a company's
    // into `empresaNombre`. A full name equal to the company's is not repeated as the name of the
    // person.
    const CasoExportado casos[] = {
        {"juegos de caracteres",
         cf::kOutlookCharsets,
         "outlook-1",
         false,
         {{"nombre", "Sören"},
          {"apellido", "Nüßlebaum"},
          {"empresaNombre", "Grün – Kunst €"},
          {"calle", "Straße 5"},
          {"ciudad", "Mößlitz"},
          {"postal", "01234"},
          {"pais", "Deutschland"},
          {"email", "sören@example.de"}}},
        {"parte extendida de la dirección",
         cf::kExtendedAddresses,
         "gmail-1",
         false,
         {{"calle", "1600 Amphitheatre Pkwy\nMountain View, CA 94043"}, {"ciudad", ""}}},
        {"marca de orden UTF-16",
         cf::threeCardsWithBom(QStringConverter::Utf16LE),
         "bom-1",
         false,
         {{"nombre", "Zoë"}, {"apellido", "Ærø"}}},
        {"líneas raras", cf::kOddLines, "kde-1", false, {{"nombre", "Ann"}, {"email", "ann@berg.example"}}},
        {"parámetros sueltos de 2.1",
         cf::bareParametersCard(contacts_fixtures::imageBytes(kColorFoto, "PNG")),
         "bare-1",
         false,
         {{"nombre", "Ify"}, {"celular", "+234 803 555"}}},
        {"propiedades vacías",
         cf::kEmptyProperties,
         "empty-1",
         false,
         {{"calle", "9 Kiln Lane"},
          {"ciudad", "Abuja"},
          {"telefono", "+234 1"},
          {"celular", std::nullopt},
          {"email", "kofi@home.example"},
          {"webpage", std::nullopt}}},
        {"dos organizaciones",
         cf::kTwoOrganizations,
         "two-orgs",
         false,
         {{"empresaNombre", "First Gallery"}}},
        {"persona con sólo nombre completo",
         cf::kFormattedNamesOnly,
         "fn-person",
         false,
         {{"nombre", "Sören Nüßlebaum"}, {"apellido", ""}, {"empresaNombre", ""}}},
        {"empresa con sólo nombre completo",
         cf::kFormattedNamesOnly,
         "fn-company",
         true,
         {{"nombre", ""}, {"empresaNombre", "Kiln Works"}}},
        {"nombre completo que repite la empresa",
         cf::kFormattedNamesOnly,
         "fn-same",
         false,
         {{"nombre", ""}, {"empresaNombre", "Taller Sur"}}},
        {"tarjeta anidada de 2.1",
         cf::kNestedAgent,
         "agent-1",
         false,
         {{"nombre", "Bea"}, {"apellido", "Boss"}, {"telefono", "+1 444"}}},
    };
    for (const CasoExportado& caso : casos) {
        SCOPED_TRACE(caso.falta);
        // Each case overwrites the same file, so the import must read the folder as it stands now.
        // escribirArchivo would not do here: its newline replacement would insert single bytes
        // into the UTF-16 text and break it.
        cf::writeFile(AddressBook::folder(), "exportada.vcf", caso.archivo);
        importar(caso.uid);
        const QList<KRMContactoMO*> registros = importados(app.context(), caso.uid);
        ASSERT_EQ(registros.size(), 1);
        expectCampos(registros.first(), caso.esEmpresa, caso.campos);
    }

    // The photo given with bare 2.1 parameters is the record's.
    const QImage foto =
        kit::image::decodeFull(rutaFoto(importados(app.context(), "bare-1").value(0), "original"));
    // The stored photo is a .jpg, and JPEG compression shifts colours slightly; 12 per channel
    // allows for that.
    EXPECT_TRUE(todoDelColor(foto, kColorFoto, 12));

    // Group cards and the card nested in another are no contacts of the address book.
    for (const char* uid : {"group-icloud", "group-40", "assistant-1"}) {
        SCOPED_TRACE(uid);
        // The file holds the group cards and the nested card together. Each of the three UIDs must
        // be reported as not found and must add no record.
        cf::writeFile(AddressBook::folder(), "exportada.vcf", QByteArray(cf::kGroupCards) + cf::kNestedAgent);
        testing::internal::CaptureStdout();
        importar(uid);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("No pudo acceder al contacto que deberia"),
                  std::string::npos);
        EXPECT_TRUE(importados(app.context(), uid).isEmpty());
    }
}

TEST_F(Importacion, APhotoTooLargeForARecordIsRefusedBeforeItIsDecoded) {
    // 67 megapixels in 400 kB.
    ASSERT_EQ(QImage::fromData(pngInmenso(300, 200)).size(), QSize(300, 200));
    const QByteArray bomba = pngInmenso(8200, 8200);
    ASSERT_LT(bomba.size(), 1'000'000);
    escribirArchivo("bomba.vcf",
                    contacts_fixtures::cardWithBase64Photo(bomba, "UID:bomba\r\nN:Grande;Foto;;;\r\n")
                        .replace("\r\n", "\n"));

    // ru_maxrss is the highest memory use of the process so far, in kB on Linux, and does not fall
    // when memory is freed. A decoded image that was released again would therefore still show: at
    // one byte per pixel it needs over twice the 32 MB of growth allowed.
    rusage antes{};
    getrusage(RUSAGE_SELF, &antes);
    importar("bomba");
    rusage despues{};
    getrusage(RUSAGE_SELF, &despues);

    const QList<KRMContactoMO*> registros = importados(app.context(), "bomba");
    ASSERT_EQ(registros.size(), 1);
    EXPECT_EQ(registros.first()->value("nombre").toString(), "Foto");
    EXPECT_FALSE(QFileInfo::exists(rutaFoto(registros.first(), "original")));
    // Decoding it would have taken 67 MB at once.
    EXPECT_LT(despues.ru_maxrss - antes.ru_maxrss, 32 * 1024) << "kB";
}

TEST_F(Importacion, TheSameCardTwiceMakesOneContactEvenWhenTheFilterHidesIt) {
    escribirArchivo("ana.vcf", kPersona);
    importar("persona-1");
    importar("persona-1");
    EXPECT_EQ(importados(app.context(), "persona-1").size(), 1);

    // The contacts section may be filtered to galleries only: the card is still known.
    matriz->setFilterPredicate(kit::data::Predicate::parse("galeria == 1"));
    // Proves that the filter really hides the record. The import that follows cannot find it among
    // the arranged objects and must search beyond them to avoid a duplicate.
    ASSERT_TRUE(matriz->arrangedObjects().isEmpty());
    importar("persona-1");
    EXPECT_EQ(importados(app.context(), "persona-1").size(), 1);

    // Through another controller as well.
    agenda->importarContacto(*AddressBook().card("persona-1"), app.delegado().matrizContactosMae());
    EXPECT_EQ(importados(app.context(), "persona-1").size(), 1);
}

TEST_F(Importacion, TheCardsPhotoBecomesTheRecordsPhotoFiles) {
    escribirArchivo("foto.vcf", tarjetaConFoto("con-foto", "Lía", "Benítez"));
    importar("con-foto");
    const QList<KRMContactoMO*> registros = importados(app.context(), "con-foto");
    ASSERT_EQ(registros.size(), 1);
    KRMContactoMO* registro = registros.first();

    const QImage original = kit::image::decodeFull(rutaFoto(registro, "original"));
    EXPECT_EQ(original.size(), QSize(kAnchoFoto, kAltoFoto));
    EXPECT_TRUE(todoDelColor(original, kColorFoto, 12));
    for (const char* tamano : {"mid", "low"})
        EXPECT_TRUE(todoDelColor(kit::image::decodeFull(rutaFoto(registro, tamano)), kColorFoto, 12))
            << tamano;
    EXPECT_GT(registro->versionImagen(), 0);
}

TEST_F(Importacion, APhotoThatIsNoPictureLeavesTheRecordWithoutOne) {
    escribirArchivo("rota.vcf", "BEGIN:VCARD\nVERSION:3.0\nUID:foto-rota\nN:Paz;Juan;;;\n"
                                "PHOTO;ENCODING=b;TYPE=JPEG:bm8gZXMgdW5hIGZvdG8=\nEND:VCARD\n");
    // The PHOTO line declares a JPEG, but its data is no picture. The import drops the photo,
    // keeps the name and still puts the record in the controller.
    importar("foto-rota");
    const QList<KRMContactoMO*> registros = importados(app.context(), "foto-rota");
    ASSERT_EQ(registros.size(), 1);
    EXPECT_EQ(registros.first()->value("nombre").toString(), "Juan");
    EXPECT_FALSE(QFileInfo::exists(rutaFoto(registros.first(), "original")));
    EXPECT_TRUE(matriz->arrangedObjects().contains(registros.first()));
}

TEST_F(Importacion, ACardNoLongerInTheAddressBookImportsNothing) {
    const int antes = app.context().objects("Contactos").size();
    testing::internal::CaptureStdout();
    importar("se-fue");
    const std::string salida = testing::internal::GetCapturedStdout();
    EXPECT_NE(salida.find("No pudo acceder al contacto que deberia\n"), std::string::npos) << salida;
    EXPECT_EQ(app.context().objects("Contactos").size(), antes);
}

TEST_F(Importacion, AMalformedFileIsSkippedAndTheRestStillImports) {
    // The broken card has no colon in its N line and no END. Its file name must appear in the
    // output, which tells the reader which file was skipped, and the card must leave no record.
    escribirArchivo("a-rota.vcf", "BEGIN:VCARD\nVERSION:3.0\nUID:rota\nN;;;\n");
    escribirArchivo("b-bien.vcf", kPersona);
    testing::internal::CaptureStdout();
    importar("persona-1");
    const std::string salida = testing::internal::GetCapturedStdout();
    EXPECT_NE(salida.find("a-rota.vcf"), std::string::npos) << salida;
    EXPECT_EQ(importados(app.context(), "persona-1").size(), 1);
    EXPECT_TRUE(importados(app.context(), "rota").isEmpty());
}

TEST(ContactoYo, WithoutPermissionSaysSoAndGivesNothing) {
    StudioApp app;
    prepararAgenda();
    escribirArchivo("ana.vcf", kPersona);
    AddressBook::setMeCardIdentifier("persona-1");
    // prepararAgenda allowed reading, so the permission is withdrawn after it. The card is marked
    // as the user's own, which leaves the permission as the only reason for the refusal.
    QSettings().setValue(AddressBook::AccessKey, false);

    testing::internal::CaptureStdout();
    const auto yo = app.delegado().agenda()->contactoYo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No hay Yo elegido o no hubo permiso\n");
    EXPECT_FALSE(yo.has_value());
}

TEST(ContactoYo, GivesTheMarkedCardWithItsNamesOnly) {
    StudioApp app;
    prepararAgenda();
    escribirArchivo("ana.vcf", kPersona);

    testing::internal::CaptureStdout();
    // Reading is allowed here but no card is marked yet. The message is the same as for a missing
    // permission, since one text covers both.
    EXPECT_FALSE(app.delegado().agenda()->contactoYo().has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No hay Yo elegido o no hubo permiso\n");

    AddressBook::setMeCardIdentifier("persona-1");
    const auto yo = app.delegado().agenda()->contactoYo();
    ASSERT_TRUE(yo.has_value());
    EXPECT_EQ(yo->identifier(), "persona-1");
    EXPECT_EQ(yo->givenName(), "Ana");
    EXPECT_EQ(yo->familyName(), "Quiroga");
    // The card in the file has e-mails, yet the contact returned reports that key as not read.
    // Callers get the names and must not expect the e-mails with them.
    EXPECT_FALSE(yo->isKeyAvailable(keys::EmailAddresses));
}

// The label preferences of the pickers, on cards made in memory.
LabeledValue<QString> texto(const QString& etiqueta, const QString& valor) {
    return {etiqueta, valor, false};
}

LabeledValue<PostalAddress> direccion(const QString& etiqueta, const QString& calle) {
    PostalAddress valor;
    valor.setStreet(calle);
    return {etiqueta, valor, false};
}

Contact tarjeta(ContactType tipo) {
    Contact contacto;
    contacto.setIdentifier("memoria");
    contacto.setContactType(tipo);
    return contacto;
}

constexpr auto kPersonaT = ContactType::Person;
constexpr auto kOrganizacionT = ContactType::Organization;

struct CasoDireccion {
    const char* nombre;
    ContactType tipo;
    QList<LabeledValue<PostalAddress>> lista;
    std::optional<QString> calle;
};

TEST(Selectores, AddressFollowsTheKindOfContact) {
    // The preferred label is home for a person and work for an organization. Among several with
    // the preferred label the last wins, as "Nueva" shows. With none of them the first entry of
    // the list is taken, so a person with other and then work gets "Otra", not the work address.
    const CasoDireccion casos[] = {
        {"organización con sólo la de casa", kOrganizacionT, {direccion(labels::Home, "Casa")}, "Casa"},
        {"persona con casa y trabajo",
         kPersonaT,
         {direccion(labels::Work, "Trabajo"), direccion(labels::Home, "Casa")},
         "Casa"},
        {"organización con casa y trabajo",
         kOrganizacionT,
         {direccion(labels::Home, "Casa"), direccion(labels::Work, "Trabajo")},
         "Trabajo"},
        {"persona con dos de casa",
         kPersonaT,
         {direccion(labels::Home, "Vieja"), direccion(labels::Home, "Nueva")},
         "Nueva"},
        {"persona con sólo la de trabajo y otra",
         kPersonaT,
         {direccion(labels::Other, "Otra"), direccion(labels::Work, "Trabajo")},
         "Otra"},
        {"sin direcciones", kPersonaT, {}, std::nullopt},
    };
    // The selectors work from the contact passed in, so a bare KRMAgenda is enough, without a
    // launched program or card files.
    KRMAgenda agenda;
    for (const CasoDireccion& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Contact contacto = tarjeta(caso.tipo);
        contacto.setPostalAddresses(caso.lista);
        // The key tells whether that part of the address was read at all, and the member pointer
        // fetches it from the chosen address.
        EXPECT_EQ(agenda.campoDireccion(contacto, keys::PostalStreet, &PostalAddress::street), caso.calle);
    }
    // A card read without the street key gives no street, whatever its addresses.
    Contact sinCalle = tarjeta(kPersonaT);
    sinCalle.setPostalAddresses({direccion(labels::Home, "Casa")});
    // The address remains, but of its parts only the city counts as read. The street gives
    // std::nullopt although "Casa" had been set, whereas the city was read and is merely empty, so
    // it gives "".
    sinCalle = sinCalle.restrictedTo({keys::PostalAddresses, keys::PostalCity});
    EXPECT_EQ(agenda.campoDireccion(sinCalle, keys::PostalStreet, &PostalAddress::street), std::nullopt);
    EXPECT_EQ(agenda.campoDireccion(sinCalle, keys::PostalCity, &PostalAddress::city), QString(""));
}

struct CasoLista {
    const char* nombre;
    ContactType tipo;
    QList<LabeledValue<QString>> lista;
    std::optional<QString> elegido;
};

TEST(Selectores, EmailPrefersHomeForAnOrganizationAndWorkForAPerson) {
    // The wanted e-mail is listed second in the first two cases, so taking the first would fail. A
    // person without a work e-mail gets the first entry, labelled other, even though a home one
    // follows.
    const CasoLista casos[] = {
        {"organización", kOrganizacionT, {texto(labels::Work, "w@x"), texto(labels::Home, "h@x")}, "h@x"},
        {"persona", kPersonaT, {texto(labels::Home, "h@x"), texto(labels::Work, "w@x")}, "w@x"},
        {"persona sin la de trabajo",
         kPersonaT,
         {texto(labels::Other, "o@x"), texto(labels::Home, "h@x")},
         "o@x"},
        {"sin correos", kPersonaT, {}, std::nullopt},
    };
    KRMAgenda agenda;
    for (const CasoLista& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Contact contacto = tarjeta(caso.tipo);
        contacto.setEmailAddresses(caso.lista);
        EXPECT_EQ(agenda.elegirEmail(contacto), caso.elegido);
    }
}

TEST(Selectores, PhoneFaxAndMobileFromTheNumbers) {
    const auto trabajo = texto(labels::Work, "T");
    const auto casa = texto(labels::Home, "C");
    const auto otro = texto(labels::Other, "O");
    const auto faxCasa = texto(labels::HomeFax, "FC");
    const auto faxTrabajo = texto(labels::WorkFax, "FT");
    const auto movil = texto(labels::Mobile, "M");
    const auto iphone = texto(labels::IPhone, "I");
    struct Caso {
        const char* nombre;
        ContactType tipo;
        QList<LabeledValue<QString>> lista;
        std::optional<QString> telefono, fax, celular;
    };
    // A phone is sought under the preferred label, home for a person and work for an organization,
    // then under the other of the two. At last the first number is taken, even a fax: {FC, FT}
    // gives "FC". The fax goes the other way round, work for a person and home for an
    // organization. With both mobile labels present, the IPhone one is chosen although it is
    // listed last.
    const Caso casos[] = {
        {"persona con sólo el de trabajo", kPersonaT, {otro, trabajo}, "T", "", std::nullopt},
        {"organización con sólo el de casa", kOrganizacionT, {casa}, "C", "", std::nullopt},
        {"persona con ambos", kPersonaT, {trabajo, casa}, "C", "", std::nullopt},
        {"organización con ambos", kOrganizacionT, {casa, trabajo}, "T", "", std::nullopt},
        {"ninguno etiquetado", kPersonaT, {otro, movil}, "O", "", "M"},
        {"faxes de una persona", kPersonaT, {faxCasa, faxTrabajo}, "FC", "FT", std::nullopt},
        {"faxes de una organización", kOrganizacionT, {faxTrabajo, faxCasa}, "FT", "FC", std::nullopt},
        {"iPhone después del móvil", kPersonaT, {movil, casa, iphone}, "C", "", "I"},
        {"sin números", kPersonaT, {}, std::nullopt, "", std::nullopt},
    };
    KRMAgenda agenda;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Contact contacto = tarjeta(caso.tipo);
        contacto.setPhoneNumbers(caso.lista);
        EXPECT_EQ(agenda.elegirTelefono(contacto), caso.telefono);
        const std::optional<QString> fax = agenda.elegirFax(contacto);
        EXPECT_EQ(fax, caso.fax);
        // A null and an empty QString compare equal, so the comparison above cannot tell them
        // apart. A fax that is given may be empty but must not be null.
        if (fax) {
            EXPECT_FALSE(fax->isNull());
        }
        EXPECT_EQ(agenda.elegirCelular(contacto), caso.celular);
    }

    // Numbers not read give nothing at all, not an empty fax.
    Contact sinNumeros = tarjeta(kPersonaT);
    sinNumeros.setPhoneNumbers({casa, faxTrabajo});
    sinNumeros = sinNumeros.restrictedTo({keys::GivenName});
    EXPECT_EQ(agenda.elegirTelefono(sinNumeros), std::nullopt);
    EXPECT_EQ(agenda.elegirFax(sinNumeros), std::nullopt);
    EXPECT_EQ(agenda.elegirCelular(sinNumeros), std::nullopt);
}

TEST(Selectores, WebpageIsTheFirstAddress) {
    KRMAgenda agenda;
    Contact contacto = tarjeta(kPersonaT);
    EXPECT_EQ(agenda.elegirWebpage(contacto), std::nullopt);
    // No label preference applies here: the work entry wins over the home page because it is
    // listed first.
    contacto.setUrlAddresses({texto(labels::Work, "https://a"), texto(labels::HomePage, "https://b")});
    EXPECT_EQ(agenda.elegirWebpage(contacto), QString("https://a"));
}

} // namespace

/*
 * Launches the program for the first time over a prepared address book and checks the own contact
 * that results, both in the app's context and in the store file. The three tests cover a card that
 * is found, no card at all, and a card that disappears between being found and being read. The
 * address book files and the card identifier are set before launchAndSeed(), whose two flags come
 * back as the contact's artista and galeria values.
 */
#include "AgendaFixtures.h"
#include "StudioApp.h"
#include "TempHome.h"

#include "people/KRMAgenda.h"
#include "people/KRMManejadorAgenda.h"
#include "shell/KRMInicialDB.h"
#include "store/KRMContactoMO.h"

#include "kit/contacts/AddressBook.h"
#include "kit/data/Context.h"
#include "kit/image/Decoding.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace agenda_fixtures;
using kit::contacts::AddressBook;
using testing_support::currentHome;
using testing_support::StudioApp;

namespace {

QString rutaFoto(const QString& numero, const char* tamano) {
    return currentHome().dataFolder() +
           QStringLiteral("/imagenes/krm %1 %2.jpg").arg(numero, QLatin1String(tamano));
}

// The contacts of the store file, read by a context of its own.
QList<QStringList> contactosEnDisco() {
    // A second context sees just what reached the file, so these rows prove that the seeding was
    // saved and not merely left in the app's context.
    kit::data::Context lector(kit::data::Model::load(":/Quirelo_DataModel.json"));
    EXPECT_TRUE(lector.addStore(currentHome().dataFolder() + "/Quirelo.krmrdb"));
    QList<QStringList> contactos;
    for (kit::data::Object* registro : lector.objects("Contactos"))
        contactos << QStringList{registro->value("nombre").toString(), registro->value("apellido").toString(),
                                 registro->value("agendaUniqueId").toString()};
    return contactos;
}

// isValid() tells an unset agendaUniqueId from an empty string, a difference contactosEnDisco()
// cannot show because toString() gives "" for both. A null yo ends this helper but not the test
// that called it.
void expectContactoDePrueba(KRMContactoMO* yo, bool artista, bool galeria) {
    ASSERT_NE(yo, nullptr);
    EXPECT_EQ(yo->value("nombre").toString(), "My first name");
    EXPECT_EQ(yo->value("apellido").toString(), "My last name");
    EXPECT_FALSE(yo->value("agendaUniqueId").isValid());
    EXPECT_EQ(yo->value("artista").toBool(), artista);
    EXPECT_EQ(yo->value("galeria").toBool(), galeria);
}

TEST(PrimerArranque, WithTheUsersCardTheOwnContactCarriesIt) {
    prepararAgenda();
    escribirArchivo("otros.vcf", kPersona);
    escribirArchivo("yo.vcf", tarjetaConFoto("mi-tarjeta", "Lía", "Benítez"));
    AddressBook::setMeCardIdentifier("mi-tarjeta");

    StudioApp app;
    app.launchAndSeed(true, true);

    KRMContactoMO* yo = app.delegado().registroSoyYo();
    ASSERT_NE(yo, nullptr);
    EXPECT_EQ(yo->value("nombre").toString(), "Lía");
    EXPECT_EQ(yo->value("apellido").toString(), "Benítez");
    EXPECT_EQ(yo->value("email").toString(), "lía@estudio.example");
    EXPECT_EQ(yo->value("agendaUniqueId").toString(), "mi-tarjeta");
    EXPECT_TRUE(yo->value("artista").toBool());
    EXPECT_TRUE(yo->value("galeria").toBool());
    EXPECT_EQ(yo->imagenUID(), "1");
    // The other person in the address book must not be brought in as a contact.
    EXPECT_EQ(app.context().objects("Contactos").size(), 1);

    for (const char* tamano : {"original", "mid", "low"}) {
        SCOPED_TRACE(tamano);
        EXPECT_TRUE(todoDelColor(kit::image::decodeFull(rutaFoto("1", tamano)), kColorFoto, 12));
    }
    EXPECT_EQ(contactosEnDisco(), (QList<QStringList>{{"Lía", "Benítez", "mi-tarjeta"}}));
}

TEST(PrimerArranque, WithoutACardTheOwnContactIsThePlaceholder) {
    prepararAgenda();
    escribirArchivo("otros.vcf", kPersona);

    testing::internal::CaptureStdout();
    StudioApp app;
    app.launchAndSeed(false, true);
    const std::string salida = testing::internal::GetCapturedStdout();

    EXPECT_NE(salida.find("No hay Yo elegido o no hubo permiso\n"), std::string::npos) << salida;
    expectContactoDePrueba(app.delegado().registroSoyYo(), false, true);
    EXPECT_EQ(app.context().objects("Contactos").size(), 1);
    EXPECT_FALSE(QFileInfo::exists(rutaFoto("1", "original")));
    EXPECT_EQ(contactosEnDisco(), (QList<QStringList>{{"My first name", "My last name", ""}}));
}

// The card is found, then gone before it can be read in full (the user deleted it meanwhile).
class AgendaQuePierdeLaTarjeta : public KRMAgenda {
public:
    explicit AgendaQuePierdeLaTarjeta(QString archivo)
        : archivo_(std::move(archivo)) {}

    // The base class looks for the card while the file is still there. Removing the file
    // afterwards leaves the caller holding a Tarjeta whose full read then fails.
    std::optional<Tarjeta> contactoYo() override {
        std::optional<Tarjeta> yo = KRMAgenda::contactoYo();
        QFile::remove(archivo_);
        return yo;
    }

private:
    QString archivo_;
};

TEST(PrimerArranque, ACardThatCannotBeReadAgainStillLeavesAnOwnContact) {
    prepararAgenda();
    // Declared before app and so destroyed after it: the app's objects hold plain pointers to this
    // agenda.
    AgendaQuePierdeLaTarjeta agenda(escribirArchivo("yo.vcf", kPersona));
    AddressBook::setMeCardIdentifier("persona-1");

    StudioApp app;
    // Both objects must share this agenda before the launch, since the card is looked up while the
    // launch runs.
    app.delegado().inicialDB()->agenda = &agenda;
    app.delegado().manejadorAgenda()->agenda = &agenda;
    testing::internal::CaptureStdout();
    app.launchAndSeed(true, false);
    const std::string salida = testing::internal::GetCapturedStdout();

    EXPECT_NE(salida.find("No pudo acceder al contacto que deberia\n"), std::string::npos) << salida;
    expectContactoDePrueba(app.delegado().registroSoyYo(), true, false);
    EXPECT_EQ(app.context().objects("Contactos").size(), 1);
}

} // namespace

/*
 * Checks the import of vCards through the contact picker: permission first, then choosing a card,
 * then the contact it becomes. Each test queues its replies in Answers before it calls the
 * section, because alerts and file panels are answered from that queue. The fixture puts one card
 * in the desktop's contacts folder before the section is made, and another test opens a card from
 * elsewhere. The picker is looked up afresh as a visible child of the section each time, and its
 * clicks go through real list rows and buttons.
 */
#include "ContactosFixture.h"

#include "Answers.h"
#include "TempHome.h"

#include "kit/contacts/AddressBook.h"
#include "kit/contacts/ContactPicker.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

namespace contactos_tests {

namespace {

using kit::contacts::AddressBook;
using kit::contacts::AuthorizationStatus;
using testing_support::Answers;

// FN is the text the picker lists, "Tomás Rey", while N gives the family name first, which is why
// the imported contact is listed as "Rey, Tomás". The lines end in CRLF, as vCard requires.
const char* const kLibreta = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:tomas-1\r\nN:Rey;Tomás;;;\r\nFN:Tomás Rey\r\n"
                             "EMAIL;TYPE=WORK:tomas@example.com\r\nEND:VCARD\r\n";
// The fourth part of ADR is the city, so "Lima" is expected in ciudad, and the UID "lia-7" in
// agendaUniqueId.
const char* const kExportado = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:lia-7\r\nN:Sol;Lía;;;\r\nFN:Lía Sol\r\n"
                               "ADR;TYPE=HOME:;;Calle 1;Lima;;15001;Peru\r\nEND:VCARD\r\n";

void escribir(const QString& ruta, const char* tarjeta) {
    // Opening a file for writing does not create its folders, so the path is made first. The file
    // is closed and flushed when it goes out of scope, before a caller goes on to read it.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(tarjeta);
}

class Agenda : public ContactosFixture {
protected:
    void SetUp() override {
        ContactosFixture::SetUp();
        // The desktop's own contacts folder, chosen by default once it exists.
        escribir(testing_support::currentHome().dataHome() + "/contacts/tomas.vcf", kLibreta);
        // Called for its effect: the section and its view exist from here on, after the folder has
        // been filled.
        seccion();
    }

    // A picker that exists but is hidden counts as none, so the same call serves to wait for it to
    // open and to check that nobody sees it.
    kit::contacts::ContactPicker* picker() {
        kit::contacts::ContactPicker* p = seccion()->view()->findChild<kit::contacts::ContactPicker*>();
        return p && p->isVisible() ? p : nullptr;
    }

    // Chooses the row of that name in the picker and presses OK.
    void elegirEnPicker(const QString& nombre) {
        // Callers must have seen picker() return one beforehand, since it is used here without a
        // check.
        QTreeWidget* lista = picker()->findChild<QTreeWidget*>("contactList");
        const QList<QTreeWidgetItem*> filas = lista->findItems(nombre, Qt::MatchExactly, 0);
        ASSERT_EQ(filas.size(), 1) << nombre.toStdString();
        // visualItemRect is in viewport coordinates, so the click is sent to the viewport and not
        // to the list.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(filas[0]).center());
        QTest::mouseClick(picker()->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    }
};

TEST_F(Agenda, PideConsentimientoUnaVezYImportaLaTarjetaElegida) {
    EXPECT_EQ(AddressBook::folder(), testing_support::currentHome().dataHome() + "/contacts");
    Answers respuestas;
    // The reply is queued before the call that raises the alert; the picker is then waited for
    // with the event loop running.
    respuestas.pressButton("OK");
    seccion()->abrirAgenda();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker() != nullptr; }));
    ASSERT_EQ(respuestas.shown(Answers::Step::Kind::Alert).size(), 1u);
    EXPECT_EQ(AddressBook::authorizationStatus(), AuthorizationStatus::Authorized);
    foto("contactos-picker", picker());
    elegirEnPicker(QStringLiteral("Tomás Rey"));
    EXPECT_TRUE(filas("contactosTV").contains(QStringLiteral("Rey, Tomás")));
    EXPECT_EQ(seccion()->matrizContactos->selectionValue("email"), QVariant("tomas@example.com"));

    // Asked once: the second time nobody is asked, and the same card is not imported again.
    seccion()->abrirAgenda();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker() != nullptr; }));
    elegirEnPicker(QStringLiteral("Tomás Rey"));
    EXPECT_EQ(filas("contactosTV").count(QStringLiteral("Rey, Tomás")), 1);
    // shown() without a kind counts every step, so a total of one means that the second round
    // raised neither an alert nor any other panel.
    EXPECT_EQ(respuestas.shown().size(), 1u);
}

TEST_F(Agenda, SinPermisoAvisaYNoMuestraElSelector) {
    AddressBook::setAuthorizationStatus(AuthorizationStatus::Denied);
    Answers respuestas;
    respuestas.pressButton("OK");
    seccion()->abrirAgenda();
    const auto alertas = respuestas.shown(Answers::Step::Kind::Alert);
    ASSERT_EQ(alertas.size(), 1u);
    EXPECT_EQ(alertas[0].message, "Access to the Address Book is not alowed.");
    EXPECT_EQ(alertas[0].informative, "You may change the permissions on the system preferences.");
    // Pending events run first, so that a picker opened with a delay would be there to be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(picker(), nullptr);
}

TEST_F(Agenda, AbreUnArchivoVcfLoImportaYMarcaMiTarjeta) {
    // Permission is given in advance, which leaves the file panel as the one thing to answer.
    AddressBook::setAuthorizationStatus(AuthorizationStatus::Authorized);
    const QString exportado = testing_support::currentHome().path() + "/Downloads/lia.vcf";
    escribir(exportado, kExportado);
    Answers respuestas;
    respuestas.openFiles({exportado});
    seccion()->abrirArchivoVCard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !respuestas.shown(Answers::Step::Kind::OpenPanel).empty(); }));
    ASSERT_NE(picker(), nullptr);

    // "This is my card" marks the opened file's card as the user's own.
    QTreeWidget* lista = picker()->findChild<QTreeWidget*>("contactList");
    const QList<QTreeWidgetItem*> lia = lista->findItems(QStringLiteral("Lía Sol"), Qt::MatchExactly, 0);
    ASSERT_EQ(lia.size(), 1);
    // The row is selected before the button is pressed, because the button acts on the chosen
    // card.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lia[0]).center());
    QTest::mouseClick(picker()->findChild<QPushButton*>("meCardButton"), Qt::LeftButton);
    EXPECT_EQ(AddressBook::meCardIdentifier(), "lia-7");
    // A newly made AddressBook must find the card too, so the mark is not tied to one instance.
    ASSERT_TRUE(AddressBook().meCard());

    elegirEnPicker(QStringLiteral("Lía Sol"));
    EXPECT_TRUE(filas("contactosTV").contains(QStringLiteral("Sol, Lía")));
    // These values are read from the controller's selection, so they also show that the imported
    // contact is the selected one.
    EXPECT_EQ(seccion()->matrizContactos->selectionValue("ciudad"), QVariant("Lima"));
    EXPECT_EQ(seccion()->matrizContactos->selectionValue("agendaUniqueId"), QVariant("lia-7"));
}

} // namespace

} // namespace contactos_tests

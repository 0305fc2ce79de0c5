/*
 * Checks how an address book finds its vCard files, asks for consent and hands out cards. The
 * folder, the user's decision, the own card's identifier and the list of added files are set
 * through static calls or QSettings, so they hold for all AddressBook objects alike, and a test
 * may switch to a new one midway. Reads go through the consent check first, which may call the
 * prompt, and then return cards or fill in a kit::Error. The tests expect to start with no stored
 * settings.
 */
#include "VCardFixtures.h"

#include "Answers.h"
#include "TempHome.h"
#include "kit/contacts/AddressBook.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace kit::contacts;
using namespace contacts_fixtures;

namespace {

struct Answer {
    bool called = false;
    bool granted = false;
    kit::Error error;
    bool onMainThread = false;
};

// Turns the asynchronous request into a plain call by waiting up to two seconds. The answer is
// held by a shared pointer because a late completion may still write to it after this function has
// returned.
Answer requestAccess(const AddressBook& book) {
    auto answer = std::make_shared<Answer>();
    book.requestAccess([answer](bool granted, const kit::Error& error) {
        *answer = {true, granted, error, QThread::currentThread() == qApp->thread()};
    });
    EXPECT_FALSE(answer->called) << "the completion runs later, not inside the request";
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->called; }, 2000));
    return *answer;
}

QString bookFolder() {
    return testing_support::currentHome().path() + "/book";
}

// A folder of a person, a company and a card without UID, read with access granted.
void authorizeWithCards() {
    AddressBook::setFolder(bookFolder());
    // Stores the consent directly, so reading the cards does not bring up a question the test has
    // no answer for.
    QSettings().setValue(AddressBook::AccessKey, true);
    writeFile(bookFolder(), "person.vcf", kPerson);
    writeFile(bookFolder(), "several.vcf", kSeveralCards);
}

} // namespace

// Each step adds a stronger choice: the data folder is the fallback, the desktop's folder wins
// once it exists on disk, and a folder set explicitly wins over both and is kept in the settings.
TEST(AddressBook, FolderIsTheDesktopsContactsFolderWhenItExistsElseInTheDataFolderUnlessSet) {
    EXPECT_EQ(AddressBook::folder(), testing_support::currentHome().dataFolder() + "/contacts");
    const QString desktop = testing_support::currentHome().dataHome() + "/contacts";
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(AddressBook::folder(), desktop);
    AddressBook::setFolder("/somewhere/else");
    EXPECT_EQ(AddressBook::folder(), "/somewhere/else");
    EXPECT_EQ(QSettings().value("AddressBookFolder").toString(), "/somewhere/else");
}

TEST(AddressBook, ReadsFailWhileAccessIsNotAuthorized) {
    AddressBook::setFolder(bookFolder());
    writeFile(bookFolder(), "person.vcf", kPerson);
    // With an own card set, meCard() cannot fail for want of one, so its error must come from the
    // missing access.
    AddressBook::setMeCardIdentifier("person-1");
    // Undecided, the first read asks; the user refuses.
    int asked = 0;
    const AddressBook book([&] {
        ++asked;
        return false;
    });
    // The undecided pass has to run first, while nothing is stored. There cards() asks and is
    // refused, and card() and meCard() find that refusal already recorded; in the denied pass
    // nobody is asked, so the count stays at 1 throughout.
    for (const bool decided : {false, true}) {
        SCOPED_TRACE(decided ? "denied" : "not determined");
        if (decided) QSettings().setValue(AddressBook::AccessKey, false);
        EXPECT_EQ(AddressBook::authorizationStatus(),
                  decided ? AuthorizationStatus::Denied : AuthorizationStatus::NotDetermined);
        kit::Error cardsError, cardError, meError;
        EXPECT_TRUE(book.cards(&cardsError).isEmpty());
        EXPECT_FALSE(book.card("person-1", keys::all(), &cardError));
        EXPECT_FALSE(book.meCard(keys::all(), &meError));
        for (const kit::Error& error : {cardsError, cardError, meError}) {
            EXPECT_EQ(error.domain, AddressBook::errorDomain);
            EXPECT_EQ(error.code, AddressBook::NotAuthorized);
            EXPECT_FALSE(error.description.isEmpty());
        }
        EXPECT_EQ(asked, 1);
    }
}

TEST(AddressBook, AsksForAccessOnceThroughAnAlert) {
    struct AccessCase {
        const char* button;
        bool granted;
        AuthorizationStatus status;
    };
    for (const AccessCase& c : {AccessCase{"OK", true, AuthorizationStatus::Authorized},
                                AccessCase{"Don't Allow", false, AuthorizationStatus::Denied}}) {
        SCOPED_TRACE(c.button);
        // Forgets the decision of the previous case, which would otherwise be used without showing
        // an alert.
        QSettings().remove(AddressBook::AccessKey);
        testing_support::Answers answers;
        answers.pressButton(c.button);
        const AddressBook book;

        const Answer first = requestAccess(book);
        const auto alerts = answers.shown(testing_support::Answers::Step::Kind::Alert);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "Quirelo would like to read your contacts.");
        EXPECT_EQ(alerts[0].buttons, QStringList({"OK", "Don't Allow"}));
        EXPECT_EQ(first.granted, c.granted);
        EXPECT_TRUE(first.onMainThread);
        EXPECT_EQ(first.error.code, c.granted ? 0 : int(AddressBook::NotAuthorized));
        EXPECT_EQ(AddressBook::authorizationStatus(), c.status);

        // The answer is remembered: a later request, even from another book, asks nobody (an alert
        // with no answer queued would fail the test).
        const Answer second = requestAccess(AddressBook());
        // Still the one alert from the first request: the second book is a new object, so it can
        // know the decision only from the settings.
        EXPECT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(second.granted, c.granted);
    }
}

TEST(AddressBook, TakesTheUsersAnswerFromAGivenPrompt) {
    int asked = 0;
    // A prompt given to the constructor is called instead of showing the alert, and its result is
    // stored in the same way.
    const AddressBook book([&] {
        ++asked;
        return true;
    });
    EXPECT_TRUE(requestAccess(book).granted);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(AddressBook::authorizationStatus(), AuthorizationStatus::Authorized);
}

TEST(AddressBook, FindsCardsByIdentifierWithTheKeysAskedFor) {
    authorizeWithCards();
    const AddressBook book;
    const QList<Contact> cards = book.cards();
    ASSERT_EQ(cards.size(), 4);

    const std::optional<Contact> full = book.card("person-1");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->familyName(), "Okafor");
    EXPECT_EQ(full->phoneNumbers().size(), 2);
    for (const QString& key : keys::all())
        EXPECT_TRUE(full->isKeyAvailable(key)) << key.toStdString();

    // Only the keys asked for are filled in. The identifier comes along without being asked for,
    // and the unknown key is ignored rather than making the read fail.
    const std::optional<Contact> names =
        book.card("person-1", {keys::GivenName, keys::FamilyName, keys::PostalCity, "noSuchKey"});
    ASSERT_TRUE(names);
    EXPECT_EQ(names->identifier(), "person-1");
    EXPECT_EQ(names->givenName(), "Amara");
    EXPECT_TRUE(names->isKeyAvailable(keys::FamilyName));
    EXPECT_TRUE(names->isKeyAvailable(keys::PostalCity));
    EXPECT_FALSE(names->isKeyAvailable(keys::PostalStreet));
    EXPECT_FALSE(names->isKeyAvailable(keys::PhoneNumbers));
    EXPECT_FALSE(names->isKeyAvailable("noSuchKey"));
    // The card has two numbers, as the full read showed, so an empty list here means not fetched;
    // isKeyAvailable() is what tells that apart from having none.
    EXPECT_TRUE(names->phoneNumbers().isEmpty());
    EXPECT_TRUE(names->organizationName().isEmpty());

    // A card without UID is found again by the identifier it was listed with.
    const Contact withoutUid = cards[1];
    ASSERT_EQ(withoutUid.familyName(), "One");
    // The book has to make up an identifier for such a card, and it must come out the same on the
    // next read.
    const std::optional<Contact> again = book.card(withoutUid.identifier());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->familyName(), "One");

    kit::Error error;
    EXPECT_FALSE(book.card("no-such-card", keys::all(), &error));
    EXPECT_EQ(error.code, AddressBook::CardNotFound);
}

TEST(AddressBook, MeCardIsTheCardMarkedInTheSettings) {
    authorizeWithCards();
    const AddressBook book;
    kit::Error unset;
    EXPECT_FALSE(book.meCard(keys::all(), &unset));
    EXPECT_EQ(unset.code, AddressBook::NoMeCard);

    AddressBook::setMeCardIdentifier("person-1");
    EXPECT_EQ(QSettings().value(AddressBook::MeCardKey).toString(), "person-1");
    const std::optional<Contact> me = book.meCard({keys::FamilyName, keys::GivenName});
    ASSERT_TRUE(me);
    EXPECT_EQ(me->givenName(), "Amara");
    EXPECT_EQ(me->familyName(), "Okafor");
    EXPECT_FALSE(me->isKeyAvailable(keys::EmailAddresses));

    ASSERT_TRUE(QFile::remove(bookFolder() + "/person.vcf"));
    kit::Error gone;
    // The identifier is still in the settings but its card is gone. That is reported as having no
    // own card, not as CardNotFound, and the same book notices the removed file.
    EXPECT_FALSE(book.meCard(keys::all(), &gone));
    EXPECT_EQ(gone.code, AddressBook::NoMeCard);
}

// The first read that finds cards asks once, the first-run own card included; an empty book asks
// nobody.
TEST(AddressBook, TheFirstReadOfCardsAsksForConsentOnce) {
    AddressBook::setFolder(bookFolder());
    int asked = 0;
    const AddressBook book([&] {
        ++asked;
        return true;
    });
    // With no cards in the folder there is nothing to ask about, so the read fails without using
    // up the question.
    EXPECT_FALSE(book.meCard());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(AddressBook::authorizationStatus(), AuthorizationStatus::NotDetermined);

    writeFile(bookFolder(), "person.vcf", kPerson);
    AddressBook::setMeCardIdentifier("person-1");
    ASSERT_TRUE(book.meCard());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(AddressBook::authorizationStatus(), AuthorizationStatus::Authorized);
    EXPECT_FALSE(book.cards().isEmpty());
    EXPECT_TRUE(book.card("person-1"));
    EXPECT_EQ(asked, 1);

    // Changed later (in Preferences): the stored decision holds, nobody is asked again.
    AddressBook::setAuthorizationStatus(AuthorizationStatus::Denied);
    EXPECT_TRUE(book.cards().isEmpty());
    // Going back to undecided is the one change that brings the question up again: the denied read
    // just before left the count at 1, and the next read makes it 2.
    AddressBook::setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    EXPECT_FALSE(book.cards().isEmpty());
    EXPECT_EQ(asked, 2);
}

// A file opened from anywhere is read with the folder from then on, its cards found by identifier.
TEST(AddressBook, OpenedFilesAreReadWithTheFolder) {
    authorizeWithCards();
    const qsizetype enCarpeta = AddressBook().cards().size();
    const QString otra = testing_support::currentHome().path() + "/exports";
    writeFile(otra, "export.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:export-1\r\nFN:Kiln Works\r\nORG:Kiln Works\r\n"
              "X-ABShowAs:COMPANY\r\nEND:VCARD\r\n");
    AddressBook::addFile(otra + "/export.vcf");
    AddressBook::addFile(otra + "/export.vcf");
    // This file is already read as part of the folder. Listing it as well would count its card
    // twice, so it is left out, as is the second export.vcf.
    AddressBook::addFile(bookFolder() + "/person.vcf");
    EXPECT_EQ(AddressBook::files(), QStringList({otra + "/export.vcf"}));
    // Read through a new book, which shows that added files belong to the shared settings and not
    // to one object.
    const QList<Contact> todas = AddressBook().cards();
    EXPECT_EQ(todas.size(), enCarpeta + 1);
    const std::optional<Contact> empresa = AddressBook().card("export-1");
    ASSERT_TRUE(empresa);
    EXPECT_EQ(empresa->organizationName(), "Kiln Works");
}

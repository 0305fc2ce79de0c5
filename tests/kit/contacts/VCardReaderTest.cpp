/*
 * Checks how VCardReader turns card text into contacts, from single properties up to whole
 * folders. Most tests build a card from a fixture or with card(), pass it through readOne or read,
 * and compare the fields of the contact. Those that care about losses call VCardReader::parse
 * themselves and look at skippedCards and hasStrayText as well, because read drops these. The
 * folder test goes through readFolder and also checks the messages printed for the files it skips.
 * Tables of cases run under SCOPED_TRACE, so a failure names its case.
 */
#include "VCardFixtures.h"

#include "TempHome.h"
#include "kit/contacts/ContactLabels.h"
#include "kit/contacts/VCardReader.h"

#include <QFile>
#include <QImage>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

using namespace kit::contacts;
using namespace contacts_fixtures;

namespace {

// The source name matters to cards without a UID, whose identifiers are derived from it.
QList<Contact> read(QByteArrayView data, const QString& source = QStringLiteral("cards.vcf")) {
    return VCardReader::parse(data, source).contacts;
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value. If nothing was
// read, value(0) answers an empty Contact, so the caller's checks fail instead of indexing past
// the end.
Contact readOne(QByteArrayView data) {
    const QList<Contact> contacts = read(data);
    EXPECT_EQ(contacts.size(), 1);
    return contacts.value(0);
}

// `lines` must end in CRLF, or END:VCARD would become part of the last property.
QByteArray card(const QByteArray& lines) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
}

// Reads the middle pixel, which is enough for an image of one colour. The size is the default of
// imageBytes. A failed ASSERT returns from this helper only, and the calling test goes on.
void expectColour(const QByteArray& data, const QColor& colour, int tolerance) {
    const QImage image = QImage::fromData(data);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 16));
    const QColor pixel = image.pixelColor(8, 8);
    EXPECT_NEAR(pixel.red(), colour.red(), tolerance);
    EXPECT_NEAR(pixel.green(), colour.green(), tolerance);
    EXPECT_NEAR(pixel.blue(), colour.blue(), tolerance);
}

} // namespace

TEST(VCardReader, ReadsAPersonCard) {
    const Contact contact = readOne(kPerson);
    EXPECT_EQ(contact.identifier(), "person-1");
    EXPECT_EQ(contact.contactType(), ContactType::Person);
    EXPECT_EQ(contact.familyName(), "Okafor");
    EXPECT_EQ(contact.givenName(), "Amara");
    EXPECT_EQ(contact.middleName(), "Ngozi");
    // The full name is the FN text as written, prefix included, and not a join of the parts
    // checked above.
    EXPECT_EQ(contact.fullName(), "Dr. Amara Ngozi Okafor");
    EXPECT_EQ(contact.organizationName(), "Okafor Studio");

    const auto addresses = contact.postalAddresses();
    ASSERT_EQ(addresses.size(), 2);
    EXPECT_EQ(addresses[0].label, labels::Home);
    EXPECT_EQ(addresses[0].value.street(), "12 Harbour Road");
    EXPECT_EQ(addresses[0].value.city(), "Lagos");
    EXPECT_EQ(addresses[0].value.state(), "LA");
    EXPECT_EQ(addresses[0].value.postalCode(), "101233");
    EXPECT_EQ(addresses[0].value.country(), "Nigeria");
    EXPECT_EQ(addresses[1].label, labels::Work);
    // The card has "Unit 4" before the street, in the extended part; here it follows the street on
    // a line of its own.
    EXPECT_EQ(addresses[1].value.street(), "9 Kiln Lane\nUnit 4");

    const auto phones = contact.phoneNumbers();
    ASSERT_EQ(phones.size(), 2);
    // The last member tells whether the entry is marked as preferred. Nothing in this card is.
    EXPECT_EQ(phones[0], (LabeledValue<QString>{labels::Mobile, "+234 800 000 0001", false}));
    EXPECT_EQ(phones[1], (LabeledValue<QString>{labels::Work, "+234 800 000 0002", false}));
    const auto emails = contact.emailAddresses();
    ASSERT_EQ(emails.size(), 2);
    EXPECT_EQ(emails[0], (LabeledValue<QString>{labels::Home, "amara@example.org", false}));
    EXPECT_EQ(emails[1], (LabeledValue<QString>{labels::Work, "studio@example.org", false}));
    ASSERT_EQ(contact.urlAddresses().size(), 1);
    EXPECT_EQ(contact.urlAddresses()[0].value, "https://okafor.example.org");
    EXPECT_TRUE(contact.imageData().isEmpty());
}

TEST(VCardReader, TellsCompaniesFromPeople) {
    struct KindCase {
        const char* name;
        QByteArray card;
        ContactType type;
    };
    // An ORG line alone does not make a company, since people have employers too. It takes
    // KIND:org or X-ABShowAs:COMPANY.
    const KindCase cases[] = {
        {"4.0 KIND:org",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Kiln Works\r\nORG:Kiln Works\r\nEND:VCARD\r\n",
         ContactType::Organization},
        {"4.0 KIND:individual", "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:individual\r\nFN:Ann\r\nEND:VCARD\r\n",
         ContactType::Person},
        {"3.0 X-ABShowAs", card("ORG:Kiln Works\r\nX-ABShowAs:COMPANY\r\n"), ContactType::Organization},
        {"3.0 with an organisation only", card("ORG:Kiln Works\r\n"), ContactType::Person},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Contact contact = readOne(c.card);
        EXPECT_EQ(contact.contactType(), c.type);
    }
}

TEST(VCardReader, UnfoldsLinesAndUnescapesValues) {
    // The order of decoding shows in this card. Lines must be joined before escapes are read,
    // because one fold falls between a backslash and its comma. Values must be split at bare
    // semicolons before unescaping, or "O\;Brien" would break into two name parts.
    const Contact contact = readOne(kFoldedAndEscaped);
    EXPECT_EQ(contact.familyName(), "O;Brien");
    EXPECT_EQ(contact.givenName(), QString::fromUtf8("Siobh\xc3\xa1n"));
    EXPECT_EQ(contact.organizationName(), "Brien, Daughters; Co\\Ltd");
    ASSERT_EQ(contact.postalAddresses().size(), 1);
    const PostalAddress address = contact.postalAddresses()[0].value;
    EXPECT_EQ(address.street(), "Quay 3\nSecond floor");
    EXPECT_EQ(address.city(), "Cork, City");
    EXPECT_EQ(address.postalCode(), "T12");
    EXPECT_EQ(address.country(), "Ireland");
    ASSERT_EQ(contact.emailAddresses().size(), 1);
    EXPECT_EQ(contact.emailAddresses()[0].value, "siobhan@example.ie");
}

TEST(VCardReader, DecodesAnInlineBase64Photo) {
    const QColor red(200, 30, 40);
    const Contact contact = readOne(cardWithBase64Photo(imageBytes(red, "JPEG")));
    EXPECT_EQ(contact.givenName(), "Pia");
    // JPEG is lossy, so each channel may be off by up to 10.
    expectColour(contact.imageData(), red, 10);
}

TEST(VCardReader, Reads40DataUriPhotoAndPreferences) {
    const QColor teal(20, 160, 150);
    const QByteArray png = imageBytes(teal, "PNG");
    const Contact contact = readOne(cardWithDataUriPhoto(png));
    EXPECT_EQ(contact.identifier(), "urn:uuid:4f0e1c2a-0000-4000-8000-000000000004");
    // The bytes are handed on exactly as they were embedded, not encoded anew.
    EXPECT_EQ(contact.imageData(), png);
    expectColour(contact.imageData(), teal, 0);

    const auto emails = contact.emailAddresses();
    ASSERT_EQ(emails.size(), 2);
    // Entries keep the card's order; the preferred one is flagged, not moved to the front.
    EXPECT_EQ(emails[0], (LabeledValue<QString>{labels::Work, "rui@work.example", false}));
    EXPECT_EQ(emails[1], (LabeledValue<QString>{labels::Home, "rui@home.example", true}));
    const auto phones = contact.phoneNumbers();
    ASSERT_EQ(phones.size(), 2);
    // The quoted "voice,cell" counts as two types, of which cell gives the label. The tel: scheme
    // is gone from the value.
    EXPECT_EQ(phones[0], (LabeledValue<QString>{labels::Mobile, "+351-21-000-0004", true}));
    // Only PREF=1 marks an entry as preferred, so PREF=2 leaves the flag off.
    EXPECT_EQ(phones[1], (LabeledValue<QString>{labels::Work, "+351 21 000 0005", false}));
}

TEST(VCardReader, NeverFetchesAPhotoByLink) {
    // The linked picture really exists on disk. A reader that followed the file link would get
    // image data, so an empty result shows that it didn't.
    const QString image =
        writeFile(testing_support::currentHome().path(), "face.png", imageBytes(Qt::blue, "PNG"));
    const QByteArray fileUri = QUrl::fromLocalFile(image).toEncoded();
    // Covers a web link, a file link declared as a URI and a file link with no VALUE parameter.
    for (const QByteArray& photo : {QByteArray("PHOTO;VALUE=uri:http://127.0.0.1:9/face.jpg\r\n"),
                                    "PHOTO;VALUE=uri:" + fileUri + "\r\n", "PHOTO:" + fileUri + "\r\n"}) {
        SCOPED_TRACE(photo.constData());
        EXPECT_TRUE(readOne(card("FN:Linked\r\n" + photo)).imageData().isEmpty());
    }
}

TEST(VCardReader, LabelsEntriesFromTypesAndItemLabels) {
    struct LabelCase {
        const char* line;
        QString label;
        bool preferred;
    };
    // An item label beats the TYPE labels, whether it comes before or after its entry. The two are
    // tied by their prefix without regard to case: ITEM2 and item2 belong together, item4 and
    // item5 don't. Among types, IPHONE beats CELL, and FAX combines with HOME or WORK or else
    // becomes the other fax. VOICE and INTERNET give no label of their own.
    const LabelCase cases[] = {
        {"TEL;TYPE=CELL:1", labels::Mobile, false},
        {"TEL;TYPE=\"cell\":1", labels::Mobile, false},
        {"TEL;TYPE=IPHONE;TYPE=CELL:1", labels::IPhone, false},
        {"TEL;TYPE=FAX,HOME:1", labels::HomeFax, false},
        {"TEL;TYPE=WORK;TYPE=FAX:1", labels::WorkFax, false},
        {"TEL;TYPE=FAX:1", labels::OtherFax, false},
        {"TEL;TYPE=MAIN:1", labels::Main, false},
        {"TEL;TYPE=PAGER:1", labels::Pager, false},
        {"TEL;TYPE=HOME;TYPE=VOICE;TYPE=pref:1", labels::Home, true},
        {"TEL;PREF=1:1", QString(), true},
        {"TEL;PREF=2;TYPE=work:1", labels::Work, false},
        {"TEL;TYPE=VOICE:1", QString(), false},
        {"TEL;WORK;FAX:1", labels::WorkFax, false}, // 2.1 bare types
        {"item1.TEL:1\r\nitem1.X-ABLabel:_$!<Mobile>!$_", labels::Mobile, false},
        {"item1.X-ABLabel:_$!<Main>!$_\r\nitem1.TEL;TYPE=HOME:1", labels::Main, false},
        {"ITEM2.TEL;type=pref:1\r\nitem2.X-ABLabel:_$!<HomeFAX>!$_", labels::HomeFax, true},
        {"item3.TEL;TYPE=WORK:1\r\nitem3.X-ABLabel:Studio", "Studio", false},
        {"item4.TEL;TYPE=WORK:1\r\nitem5.X-ABLabel:Studio", labels::Work, false},
        {"item6.URL:1\r\nitem6.X-ABLabel:_$!<HomePage>!$_", labels::HomePage, false},
        {"EMAIL;TYPE=INTERNET,OTHER:1", labels::Other, false},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.line);
        const Contact contact = readOne(card(QByteArray(c.line) + "\r\n"));
        // A case holds a phone, an e-mail or a URL, so joining the three lists finds the entry
        // whichever it is. More than one entry would mean that the label line was read as an entry
        // too.
        QList<LabeledValue<QString>> entries =
            contact.phoneNumbers() + contact.emailAddresses() + contact.urlAddresses();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].label, c.label);
        EXPECT_EQ(entries[0].preferred, c.preferred);
        EXPECT_EQ(entries[0].value, "1");
    }
}

TEST(VCardReader, ReadsSeveralCardsWithStableIdentifiers) {
    const QList<Contact> first = read(kSeveralCards, "a.vcf");
    // Three results also mean that the lower-case card was recognised.
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0].familyName(), "One");
    EXPECT_EQ(first[1].identifier(), "urn:uuid:two");
    EXPECT_EQ(first[1].fullName(), "Bo Two");
    EXPECT_EQ(first[2].familyName(), "Three");

    // Cards without UID get identifiers from the file and their place in it: the same on every
    // reading, distinct between cards and between files.
    const QList<Contact> again = read(kSeveralCards, "a.vcf");
    // The same bytes under another file name, so a difference can only come from the name.
    const QList<Contact> otherFile = read(kSeveralCards, "b.vcf");
    EXPECT_FALSE(first[0].identifier().isEmpty());
    EXPECT_EQ(first[0].identifier(), again[0].identifier());
    EXPECT_EQ(first[2].identifier(), again[2].identifier());
    EXPECT_NE(first[0].identifier(), first[2].identifier());
    EXPECT_NE(first[0].identifier(), otherFile[0].identifier());
}

TEST(VCardReader, Reads21QuotedPrintable) {
    const Contact contact = readOne(kQuotedPrintable21);
    EXPECT_EQ(contact.familyName(), QString::fromUtf8("M\xc3\xbcller"));
    EXPECT_EQ(contact.givenName(), QString::fromUtf8("J\xc3\xb6rg"));
    ASSERT_EQ(contact.postalAddresses().size(), 1);
    EXPECT_EQ(contact.postalAddresses()[0].label, labels::Work);
    // The line break stays CR LF because it was encoded as =0D=0A, whereas an escaped \n in a 3.0
    // card gives a plain LF. The literal is split because the "e" after \x9f would be read as
    // another hex digit.
    EXPECT_EQ(contact.postalAddresses()[0].value.street(), QString::fromUtf8("Stra\xc3\x9f"
                                                                             "e 1\r\nHinterhaus"));
    EXPECT_EQ(contact.postalAddresses()[0].value.city(), "Berlin");
    const auto phones = contact.phoneNumbers();
    ASSERT_EQ(phones.size(), 2);
    // The bare words HOME and FAX combine into one label, as TYPE parameters do.
    EXPECT_EQ(phones[0], (LabeledValue<QString>{labels::HomeFax, "+49 30 1", false}));
    EXPECT_EQ(phones[1], (LabeledValue<QString>{labels::Mobile, "+49 170 2", true}));
}

// What a card holds, a line each, leaving out what is empty.
QString described(const Contact& contact) {
    // The uid line is written without a check, so every description has at least one line.
    QStringList lines{"uid " + contact.identifier()};
    // Line breaks inside a value become "|", so a field stays on one line: the street "1 Main St",
    // "Suite 200", "PO Box 7" reads "1 Main St|Suite 200|PO Box 7".
    const auto add = [&](const QString& what, const QString& value) {
        if (!value.isEmpty()) lines << what + u' ' + QString(value).replace(u'\n', u'|');
    };
    if (contact.contactType() == ContactType::Organization) lines << "organization";
    // Checks the two names first, because the joining semicolon would make even an empty name look
    // filled.
    add("n", contact.familyName().isEmpty() && contact.givenName().isEmpty()
                 ? QString()
                 : contact.familyName() + u';' + contact.givenName());
    add("fn", contact.fullName());
    add("org", contact.organizationName());
    const auto labelled = [](const char* what, const QString& label) {
        return label.isEmpty() ? QString(what) : QString(what) + u' ' + label;
    };
    // The join always yields four semicolons, so an address with no content would still show up,
    // as "adr home ;;;;". That is how the empty-properties case notices one that should have been
    // dropped.
    for (const auto& adr : contact.postalAddresses())
        add(labelled("adr", adr.label), QStringList{adr.value.street(), adr.value.city(), adr.value.state(),
                                                    adr.value.postalCode(), adr.value.country()}
                                            .join(u';'));
    for (const auto& tel : contact.phoneNumbers())
        add(labelled("tel", tel.label), tel.value);
    for (const auto& email : contact.emailAddresses())
        add(labelled("email", email.label), email.value);
    for (const auto& url : contact.urlAddresses())
        add(labelled("url", url.label), url.value);
    // Notes only that a photo is there; its bytes are compared separately.
    if (!contact.imageData().isEmpty()) lines << "photo";
    return lines.join(u'\n');
}

TEST(VCardReader, ReadsCardsAsProgramsExportThem) {
    const QByteArray png = imageBytes(QColor(20, 160, 150), "PNG");
    struct ExportCase {
        const char* fault;
        QByteArray file;
        QStringList cards;
    };
    // Each case gives the file and the full description of each contact expected from it, in
    // order. Because described writes down whatever it finds, an extra field fails a case just as
    // a missing one does.
    const ExportCase cases[] = {
        {"character sets",
         kOutlookCharsets,
         {"uid outlook-1\nn Nüßlebaum;Sören\nfn Sören Nüßlebaum\norg Grün – Kunst €\n"
          "adr home Straße 5;Mößlitz;;01234;Deutschland\nadr work Rynek 1;Wrocław;;50-101;Polska\n"
          "email sören@example.de"}},
        {"extended part and PO box",
         kExtendedAddresses,
         {"uid gmail-1\nn Reyes;Marta\nadr home 1600 Amphitheatre Pkwy|Mountain View, CA 94043;;;;\n"
          "adr work 1 Main St|Suite 200|PO Box 7;Springfield;IL;62701;USA"}},
        {"UTF-8 byte-order mark",
         threeCardsWithBom(QStringConverter::Utf8),
         {"uid bom-1\nn Ærø;Zoë", "uid bom-2\nn Two;Bo", "uid bom-3\nn Three;Cy"}},
        {"UTF-16 little-endian byte-order mark",
         threeCardsWithBom(QStringConverter::Utf16LE),
         {"uid bom-1\nn Ærø;Zoë", "uid bom-2\nn Two;Bo", "uid bom-3\nn Three;Cy"}},
        {"UTF-16 big-endian byte-order mark",
         threeCardsWithBom(QStringConverter::Utf16BE),
         {"uid bom-1\nn Ærø;Zoë", "uid bom-2\nn Two;Bo", "uid bom-3\nn Three;Cy"}},
        {"odd lines", kOddLines, {"uid kde-1\nn Berg;Ann\nemail ann@berg.example"}},
        {"bare 2.1 parameters",
         bareParametersCard(png),
         {"uid bare-1\nn Okoye;Ify\ntel mobile +234 803 555\nphoto"}},
        {"empty properties",
         kEmptyProperties,
         {"uid empty-1\nn Adé;Kofi\nadr work 9 Kiln Lane;Abuja;;;\ntel work +234 1\n"
          "email home kofi@home.example"}},
        {"group cards", kGroupCards, {"uid member-1\nn Lund;Eva"}},
        {"two organisations", kTwoOrganizations, {"uid two-orgs\nn Sato;Ken\norg First Gallery"}},
        {"formatted names only",
         kFormattedNamesOnly,
         {"uid fn-person\nfn Sören Nüßlebaum", "uid fn-company\norganization\nfn Kiln Works",
          "uid fn-same\nfn Taller Sur\norg Taller Sur"}},
        {"nested agent", kNestedAgent, {"uid agent-1\nn Boss;Bea\ntel work +1 444"}},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.fault);
        const VCardReader::Result result = VCardReader::parse(c.file, "export.vcf");
        // These exports are unusual but whole, so nothing may be reported as lost. That includes
        // group cards and a nested agent card, which give no contact and still don't count as
        // skipped.
        EXPECT_EQ(result.skippedCards, 0);
        EXPECT_FALSE(result.hasStrayText);
        QStringList cards;
        for (const Contact& contact : result.contacts)
            cards << described(contact);
        // Joins the cards into one text, so a wrong number of contacts fails as well. Standard
        // strings let the test framework print both sides readably.
        EXPECT_EQ(cards.join("\n--\n").toStdString(), c.cards.join("\n--\n").toStdString());
    }
    // Equal bytes show that the fold spaces and the empty line did not get into the decoded photo.
    EXPECT_EQ(readOne(bareParametersCard(png)).imageData(), png);
}

TEST(VCardReader, ThePreferredOrganizationWinsOverTheFirst) {
    // Two entries are marked as preferred here, one by TYPE=pref and one by PREF=1. The earlier of
    // them wins, and both beat the unmarked first one.
    EXPECT_EQ(
        readOne(card("ORG:First\r\nORG;TYPE=pref:Preferred\r\nORG;PREF=1:Later\r\n")).organizationName(),
        "Preferred");
    // An empty ORG line does not count as the first organisation.
    EXPECT_EQ(readOne(card("ORG:\r\nORG:Second\r\n")).organizationName(), "Second");
}

TEST(VCardReader, SkipsMalformedCardsAndKeepsTheRest) {
    struct BadCase {
        const char* name;
        QByteArray card;
    };
    // The three cards fail for different reasons: their version, a missing END and their size. In
    // the last, the x's alone reach MaxLineLength, and "NOTE:" takes the line five bytes beyond
    // it.
    const BadCase cases[] = {
        {"an unknown version", "BEGIN:VCARD\r\nVERSION:9.9\r\nN:Bad;Card;;;\r\nEND:VCARD\r\n"},
        {"a card that never ends", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bad;Card;;;\r\n"},
        {"a line over the bound", card("NOTE:" + QByteArray(VCardReader::MaxLineLength, 'x') + "\r\n")},
    };
    const QByteArray good = card("N:Good;Card;;;\r\n");
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The broken card stands between two good ones, or last when it never ends.
        const VCardReader::Result result = VCardReader::parse(good + c.card + good, "x.vcf");
        EXPECT_EQ(result.skippedCards, 1);
        // Only a lower bound is checked, because the unended card has no END line to part it from
        // the good card behind it. Whatever is kept must be a good card.
        ASSERT_GE(result.contacts.size(), 1);
        for (const Contact& contact : result.contacts)
            EXPECT_EQ(contact.familyName(), "Good");
    }
}

TEST(VCardReader, ReadsAFolderAndNamesTheFilesItSkips) {
    const QString folder = testing_support::currentHome().path() + "/book";
    // The letters at the start of the file names fix the order in which contacts and messages are
    // expected below.
    writeFile(folder, "a-person.vcf", kPerson);
    const QString garbage = writeFile(folder, "b-garbage.vcf", "this is not a card\r\nat all\r\n");
    const QString partly = writeFile(
        folder, "c-partly.vcf", card("N:Kept;Card;;;\r\n") + "BEGIN:VCARD\r\nVERSION:9.9\r\nEND:VCARD\r\n");
    const QString stray =
        writeFile(folder, "c-stray.vcf", "Exported by hand\r\n" + card("N:Also;Kept;;;\r\n"));
    // An empty file gives neither a contact nor a message. The next file repeats a valid card
    // under another extension; the count of three contacts shows that it isn't read.
    writeFile(folder, "d-empty.vcf", "");
    writeFile(folder, "ignored.txt", kPerson);
    QFile big(folder + "/e-big.vcf");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without writing any content. It is one byte over the
    // bound, so it has to be refused for its size.
    ASSERT_TRUE(big.resize(VCardReader::MaxFileSize + 1));
    big.close();

    // Capturing must start before readFolder and be fetched right after it, because the messages
    // go to standard output.
    testing::internal::CaptureStdout();
    const QList<Contact> contacts = VCardReader::readFolder(folder);
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());

    ASSERT_EQ(contacts.size(), 3);
    EXPECT_EQ(contacts[0].identifier(), "person-1");
    EXPECT_EQ(contacts[1].familyName(), "Kept");
    EXPECT_EQ(contacts[2].familyName(), "Also");
    const QStringList lines = printed.split(u'\n', Qt::SkipEmptyParts);
    // Four of the files have something to report: garbage, partly, stray and big. The exact count
    // also shows that no other file is mentioned, and it guards the indexing below.
    ASSERT_EQ(lines.size(), 4) << printed.toStdString();
    EXPECT_TRUE(lines[0].contains(garbage)) << lines[0].toStdString();
    // The file is named although one of its cards was kept.
    EXPECT_TRUE(lines[1].contains(partly) && lines[1].contains("1 unreadable card"))
        << lines[1].toStdString();
    // A card lost before its BEGIN line would otherwise go unnoticed.
    EXPECT_TRUE(lines[2].contains(stray) && lines[2].contains("outside the cards")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(folder + "/e-big.vcf") && lines[3].contains("larger than 20 MB"))
        << lines[3].toStdString();
}

TEST(VCardReader, BoundsTheEntriesKeptFromOneFile) {
    QByteArray many = "BEGIN:VCARD\nVERSION:3.0\nN:First;Card;;;\nEND:VCARD\n";
    // Plain LF line ends and the shortest possible phone line keep the input small for its number
    // of entries.
    const QByteArray entries = QByteArray("TEL:1\n").repeated(5000);
    // Adds cards until their phones alone reach the bound. With a bound of 12000 it would run for
    // i = 0, 1 and 2 and give 15000 phones. The cards count as items too, so the total is always
    // above the bound and at least one card has to go.
    for (int i = 0; i * 5000 < VCardReader::MaxItemsPerFile; ++i)
        many += "BEGIN:VCARD\nVERSION:3.0\n" + entries + "END:VCARD\n";
    const VCardReader::Result result = VCardReader::parse(many, "many.vcf");
    // The card read before the bound was reached is kept; the excess does not discard the whole
    // file.
    EXPECT_EQ(result.contacts.value(0).familyName(), "First");
    EXPECT_GE(result.skippedCards, 1);
    qint64 kept = 0;
    // Counts a contact as one item and each of its phones as another.
    for (const Contact& contact : result.contacts)
        kept += 1 + contact.phoneNumbers().size();
    EXPECT_LE(kept, VCardReader::MaxItemsPerFile);
}

TEST(LabeledValues, PickTheFirstEntryOfTheMostWantedLabel) {
    // The numbers give the order in the card. Mobile occurs twice, as 2 and 5, so the cases can
    // tell the first match from a later one.
    const Contact contact = readOne(card("TEL;TYPE=WORK:1\r\nTEL;TYPE=CELL:2\r\nTEL;TYPE=WORK;TYPE=FAX:3\r\n"
                                         "TEL;TYPE=IPHONE:4\r\nTEL;TYPE=CELL:5\r\nTEL;TYPE=MAIN:6\r\n"));
    struct PickCase {
        QStringList wanted;
        std::optional<QString> number;
    };
    // The order of the wanted labels decides before the order of entries: asking for iPhone and
    // then mobile gives 4, although mobile number 2 comes earlier. With home fax and then work
    // fax, the first finds nothing and the search goes on to 3. No match, or no wanted label at
    // all, gives no value.
    const PickCase cases[] = {
        {{labels::IPhone, labels::Mobile}, "4"},          {{labels::Mobile, labels::IPhone}, "2"},
        {{labels::HomeFax, labels::WorkFax}, "3"},        {{labels::Main}, "6"},
        {{labels::Pager, labels::HomeFax}, std::nullopt}, {{}, std::nullopt},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.wanted.join(", ").toStdString());
        const auto picked = firstWithLabel(contact.phoneNumbers(), c.wanted);
        // Compares presence first, so that once `picked` holds a value, the expected number can be
        // dereferenced too.
        ASSERT_EQ(picked.has_value(), c.number.has_value());
        if (picked) {
            EXPECT_EQ(picked->value, *c.number);
        }
    }
}

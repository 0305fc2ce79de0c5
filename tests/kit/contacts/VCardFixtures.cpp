/*
 * Holds vCard text as constants and builds at run time the cards that need an image or a certain
 * encoding. The tests compare against the exact order and spelling of these bytes, including line
 * ends, folds and characters that are not UTF-8, so a change here usually means a change in the
 * expectations. imageBytes makes a picture in memory, the photo card builders wrap such a picture
 * in base64, and writeFile puts bytes into a folder for the tests that read from disk.
 */
#include "VCardFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>

namespace contacts_fixtures {

// FN carries the "Dr." prefix, so tests can tell the formatted name from one put together from the
// N parts. The second ORG part and the "Unit 4" of the work address check that a department stays
// out of the organisation name and that the extended part joins the street.
const char* const kPerson = "BEGIN:VCARD\r\n"
                            "VERSION:3.0\r\n"
                            "UID:person-1\r\n"
                            "N:Okafor;Amara;Ngozi;Dr.;\r\n"
                            "FN:Dr. Amara Ngozi Okafor\r\n"
                            "ORG:Okafor Studio;Prints\r\n"
                            "ADR;TYPE=home:;;12 Harbour Road;Lagos;LA;101233;Nigeria\r\n"
                            "ADR;TYPE=work:;Unit 4;9 Kiln Lane;Abuja;FC;900001;Nigeria\r\n"
                            "TEL;TYPE=CELL:+234 800 000 0001\r\n"
                            "TEL;TYPE=WORK;TYPE=VOICE:+234 800 000 0002\r\n"
                            "EMAIL;TYPE=INTERNET;TYPE=HOME:amara@example.org\r\n"
                            "EMAIL;TYPE=INTERNET;TYPE=WORK:studio@example.org\r\n"
                            "URL:https://okafor.example.org\r\n"
                            "END:VCARD\r\n";

// LF line ends, folds with a space and with a tab (one splitting an escape), escaped separators.
const char* const kFoldedAndEscaped = "BEGIN:VCARD\n"
                                      "VERSION:3.0\n"
                                      "UID:folded-1\n"
                                      "N:O\\;Brien;Siob\n"
                                      " h\xc3\xa1n;;;\n"
                                      "ORG:Brien\\\n"
                                      " , Daughters\\; Co\\\\Ltd;Shipping\n"
                                      "ADR;TYPE=work:;;Quay 3\\nSecond floor;Cork\\, City;;T12;Ire\n"
                                      "\tland\n"
                                      "EMAIL:siobhan@exa\n"
                                      " mple.ie\n"
                                      "END:VCARD\n";

// The first and third cards have no UID and so need a derived identifier, while the second brings
// its own. A blank line between cards must do no harm, and the third card is in lower case
// throughout, so keywords have to match in either case.
const char* const kSeveralCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:One;Ada;;;\r\nEND:VCARD\r\n"
    "\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:two\r\nFN:Bo Two\r\nEND:VCARD\r\n"
    "begin:vcard\r\nversion:3.0\r\nn:Three;Cy;;;\r\nend:vcard\r\n";

// The ADR line ends in "=", the quoted-printable soft line break, so "Hinterhaus" belongs to it
// although it has no leading space. The =0D=0A before it is a real line break inside the street.
// This ADR names no character set, yet its bytes are UTF-8.
const char* const kQuotedPrintable21 =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg;;;\r\n"
    "ADR;WORK;ENCODING=QUOTED-PRINTABLE:;;Stra=C3=9Fe 1=0D=0A=\r\n"
    "Hinterhaus;Berlin;;10115;Germany\r\n"
    "TEL;HOME;FAX:+49 30 1\r\n"
    "TEL;CELL;PREF:+49 170 2\r\n"
    "END:VCARD\r\n";

// FN repeats the bytes of N without naming a character set, so the reader has to work it out. The
// bytes 0x96 and 0x80 are a dash and the euro sign in Windows-1252 but control characters in
// ISO-8859-1. The literal is split after \xb3 because the "a" of "aw" is a hex digit and would be
// taken into the escape.
const char* const kOutlookCharsets =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "UID:outlook-1\r\n"
    "N;CHARSET=Windows-1252:N\xfc\xdflebaum;S\xf6ren\r\n"
    "FN:S\xf6ren N\xfc\xdflebaum\r\n"
    "ORG;CHARSET=windows-1252:Gr\xfcn \x96 Kunst \x80\r\n"
    "ADR;HOME;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;;Stra=DFe 5;M=F6=DFlitz;;"
    "01234;Deutschland\r\n"
    "ADR;WORK;CHARSET=ISO-8859-2:;;Rynek 1;Wroc\xb3"
    "aw;;50-101;Polska\r\n"
    "EMAIL;INTERNET;CHARSET=UTF-8:s\xc3\xb6ren@example.de\r\n"
    "END:VCARD\r\n";

// The first address has nothing but its extended part, with an escaped line break and comma in it,
// so that part has to become the street. The second fills all seven parts; the tests expect
// street, suite and PO box on separate lines in that order.
const char* const kExtendedAddresses =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:gmail-1\r\n"
    "N:Reyes;Marta;;;\r\n"
    "ADR;TYPE=HOME:;1600 Amphitheatre Pkwy\\nMountain View\\, CA 94043;;;;;\r\n"
    "ADR;TYPE=WORK:PO Box 7;Suite 200;1 Main St;Springfield;IL;62701;USA\r\n"
    "END:VCARD\r\n";

// None of the odd lines may cost the card: the tests expect its name and e-mail, with no card
// counted as skipped.
const char* const kOddLines = "BEGIN:VCARD\r\n"
                              "VERSION:4\r\n"
                              "UID:kde-1\r\n"
                              "X-messaging/xmpp-All:ann@jabber.example\r\n"
                              "FN\r\n"
                              "N:Berg;Ann;;;\r\n"
                              "EMAIL:ann@berg.example\r\n"
                              "END:VCARD\r\n";

// "TEL;TYPE=HOME:tel:" is empty only once the scheme is taken off, and the home address consists
// of separators alone. Both must vanish, while the work address stays although it has just a
// street and a city.
const char* const kEmptyProperties = "BEGIN:VCARD\r\n"
                                     "VERSION:3.0\r\n"
                                     "UID:empty-1\r\n"
                                     "N:Adé;Kofi;;;\r\n"
                                     "ADR;TYPE=HOME:;;;;;;\r\n"
                                     "ADR;TYPE=WORK:;;9 Kiln Lane;Abuja;;;\r\n"
                                     "TEL;TYPE=CELL:\r\n"
                                     "TEL;TYPE=HOME:tel:\r\n"
                                     "TEL;TYPE=WORK:+234 1\r\n"
                                     "EMAIL;TYPE=WORK:\r\n"
                                     "EMAIL;TYPE=HOME:kofi@home.example\r\n"
                                     "URL:\r\n"
                                     "END:VCARD\r\n";

// Only the person is expected as a contact. The groups are left out without being counted as
// skipped cards.
const char* const kGroupCards = "BEGIN:VCARD\r\n"
                                "VERSION:3.0\r\n"
                                "UID:group-icloud\r\n"
                                "N:Collectors\r\n"
                                "FN:Collectors\r\n"
                                "X-ADDRESSBOOKSERVER-KIND:group\r\n"
                                "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:member-1\r\n"
                                "END:VCARD\r\n"
                                "BEGIN:VCARD\r\n"
                                "VERSION:4.0\r\n"
                                "UID:group-40\r\n"
                                "KIND:group\r\n"
                                "FN:Framers\r\n"
                                "MEMBER:urn:uuid:member-1\r\n"
                                "END:VCARD\r\n"
                                "BEGIN:VCARD\r\n"
                                "VERSION:3.0\r\n"
                                "UID:member-1\r\n"
                                "N:Lund;Eva;;;\r\n"
                                "END:VCARD\r\n";

// Neither ORG is marked as preferred, so the first is expected to win, without its department
// "Sales".
const char* const kTwoOrganizations = "BEGIN:VCARD\r\n"
                                      "VERSION:3.0\r\n"
                                      "UID:two-orgs\r\n"
                                      "N:Sato;Ken;;;\r\n"
                                      "ORG:First Gallery;Sales\r\n"
                                      "ORG:Second Gallery\r\n"
                                      "END:VCARD\r\n";

// The company's N line has separators but no text, which must count as no name. It is an
// organisation because of X-ABShowAs; the last card has equal FN and ORG and still remains a
// person.
const char* const kFormattedNamesOnly = "BEGIN:VCARD\r\n"
                                        "VERSION:3.0\r\n"
                                        "UID:fn-person\r\n"
                                        "FN:Sören Nüßlebaum\r\n"
                                        "END:VCARD\r\n"
                                        "BEGIN:VCARD\r\n"
                                        "VERSION:3.0\r\n"
                                        "UID:fn-company\r\n"
                                        "N:;;;;\r\n"
                                        "FN:Kiln Works\r\n"
                                        "X-ABShowAs:COMPANY\r\n"
                                        "END:VCARD\r\n"
                                        "BEGIN:VCARD\r\n"
                                        "VERSION:3.0\r\n"
                                        "UID:fn-same\r\n"
                                        "FN:Taller Sur\r\n"
                                        "ORG:Taller Sur\r\n"
                                        "END:VCARD\r\n";

// The outer card's phone and UID follow the nested END line. A reader that stopped at the first
// END:VCARD would lose them, and one that ignored the nesting would mix in the assistant's name
// and number.
const char* const kNestedAgent = "BEGIN:VCARD\r\n"
                                 "VERSION:2.1\r\n"
                                 "N:Boss;Bea\r\n"
                                 "AGENT:\r\n"
                                 "BEGIN:VCARD\r\n"
                                 "VERSION:2.1\r\n"
                                 "UID:assistant-1\r\n"
                                 "N:Assistant;Al\r\n"
                                 "TEL;WORK:+1 555\r\n"
                                 "END:VCARD\r\n"
                                 "TEL;WORK:+1 444\r\n"
                                 "UID:agent-1\r\n"
                                 "END:VCARD\r\n";

QByteArray threeCardsWithBom(QStringConverter::Encoding encoding) {
    const QString cards =
        QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bom-1\r\nN:Ærø;Zoë;;;\r\nEND:VCARD\r\n"
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bom-2\r\nN:Two;Bo;;;\r\nEND:VCARD\r\n"
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bom-3\r\nN:Three;Cy;;;\r\nEND:VCARD\r\n");
    // The encoder writes the mark once, before the first BEGIN. In UTF-16 each character here
    // takes two bytes, so the text must be decoded before it can be split into lines.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(cards);
}

QByteArray bareParametersCard(const QByteArray& image) {
    QByteArray photo;
    const QByteArray base64 = image.toBase64();
    // Each line takes 72 base64 characters, so 100 image bytes, which are 136 characters, give
    // lines of 72 and 64. The two leading spaces mean that a reader taking off one per fold still
    // finds a space inside the data.
    for (qsizetype i = 0; i < base64.size(); i += 72)
        photo += "  " + base64.mid(i, 72) + "\r\n";
    // The last photo line already ends in CRLF, so the CRLF before END adds the empty line that
    // closes the base64 block. The phone's =20 sequences are encoded spaces.
    return "BEGIN:VCARD\r\n"
           "VERSION:2.1\r\n"
           "UID:bare-1\r\n"
           "N:Okoye;Ify\r\n"
           "TEL;CELL;QUOTED-PRINTABLE:+234=20803=20555\r\n"
           "PHOTO;PNG;BASE64:\r\n" +
           photo + "\r\nEND:VCARD\r\n";
}

QByteArray imageBytes(const QColor& colour, const char* format, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 keeps a JPEG near the given colour, though not exact. PNG is lossless at any
    // setting, so tests can compare its colour without tolerance.
    image.save(&buffer, format, 95);
    return bytes;
}

QByteArray cardWithBase64Photo(const QByteArray& image, const QByteArray& fields) {
    QByteArray photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + image.toBase64();
    QByteArray folded;
    // The count includes the property name. A text of 200 characters becomes pieces of 74, 74 and
    // 52; each piece but the first gets a leading space, which makes 75 at most.
    for (qsizetype i = 0; i < photo.size(); i += 74)
        folded += (i ? "\r\n " : "") + photo.mid(i, 74);
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + fields + folded + "\r\nEND:VCARD\r\n";
}

// The preferred e-mail stands second, so preference and position can be told apart. One phone has
// a quoted type list and a tel: scheme, the other a plain list. The photo is not folded, so its
// line grows with the image.
QByteArray cardWithDataUriPhoto(const QByteArray& image) {
    return "BEGIN:VCARD\r\n"
           "VERSION:4.0\r\n"
           "UID:urn:uuid:4f0e1c2a-0000-4000-8000-000000000004\r\n"
           "FN:Rui Quatro\r\n"
           "N:Quatro;Rui;;;\r\n"
           "EMAIL;TYPE=work:rui@work.example\r\n"
           "EMAIL;PREF=1;TYPE=home:rui@home.example\r\n"
           "TEL;VALUE=uri;TYPE=\"voice,cell\";PREF=1:tel:+351-21-000-0004\r\n"
           "TEL;TYPE=work,voice;PREF=2:+351 21 000 0005\r\n"
           "PHOTO:data:image/png;base64," +
           image.toBase64() + "\r\nEND:VCARD\r\n";
}

// Creates missing parent folders and accepts existing ones, so several files can go into one
// folder. A file of the same name is replaced.
QString writeFile(const QString& folder, const QString& name, const QByteArray& contents) {
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(contents);
    return path;
}

} // namespace contacts_fixtures

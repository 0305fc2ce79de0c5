#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringConverter>

namespace contacts_fixtures {

// Small cards, each showing one thing the reader has to get right.
extern const char* const kPerson;
extern const char* const kFoldedAndEscaped;
extern const char* const kSeveralCards;
extern const char* const kQuotedPrintable21;

// Cards as phones, mail programs and servers export them, each holding what readers get wrong.
// Their lines end in CRLF; they are written to files as they stand.
// An Outlook 2.1 card: Windows-1252 named and unnamed, Latin-1 in quoted-printable, ISO-8859-2.
extern const char* const kOutlookCharsets;
// A Gmail address in the extended part, an Outlook one with PO box, suite and street.
extern const char* const kExtendedAddresses;
// KDE's property names, a bare "FN" line and "VERSION:4".
extern const char* const kOddLines;
// Empty home address, phones and e-mail beside full ones.
extern const char* const kEmptyProperties;
// An iCloud group card, a 4.0 group card and a person.
extern const char* const kGroupCards;
// Two organisations.
extern const char* const kTwoOrganizations;
// A person and a company named only by FN, and a person whose FN is the company's name.
extern const char* const kFormattedNamesOnly;
// A 2.1 card with its assistant's card nested in AGENT.
extern const char* const kNestedAgent;
// Three cards (uid "bom-1" .. "bom-3", one "Zoë Ærø") behind the byte-order mark of `encoding`.
QByteArray threeCardsWithBom(QStringConverter::Encoding encoding);
// A 2.1 card with bare parameters: "PHOTO;PNG;BASE64:" over folded lines, a quoted-printable phone.
QByteArray bareParametersCard(const QByteArray& image);

// An image of one colour, encoded.
QByteArray imageBytes(const QColor& colour, const char* format, const QSize& size = QSize(16, 16));
// A 3.0 card with the image inline as ENCODING=b base64, folded at 75 characters; `fields` are the
// CRLF-ended lines before the photo.
QByteArray cardWithBase64Photo(const QByteArray& image,
                               const QByteArray& fields = "UID:photo-1\r\nN:Lens;Pia;;;\r\n");
// A 4.0 card with the image as a data: URI, and preferences.
QByteArray cardWithDataUriPhoto(const QByteArray& image);

// Writes `contents` to `folder`/`name`; answers the path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& contents);

} // namespace contacts_fixtures

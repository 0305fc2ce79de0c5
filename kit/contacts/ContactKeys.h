#pragma once

#include <QString>
#include <QStringList>

// The keys a caller names when it asks for a card: only the keys asked for are available on the card
// it gets (Contact::isKeyAvailable). A key the address book does not carry is ignored.
namespace kit::contacts::keys {

inline const QString GivenName = QStringLiteral("givenName");
inline const QString MiddleName = QStringLiteral("middleName");
inline const QString FamilyName = QStringLiteral("familyName");
inline const QString FullName = QStringLiteral("fullName");
inline const QString OrganizationName = QStringLiteral("organizationName");
inline const QString ContactType = QStringLiteral("contactType");
inline const QString PostalAddresses = QStringLiteral("postalAddresses");
inline const QString EmailAddresses = QStringLiteral("emailAddresses");
inline const QString PhoneNumbers = QStringLiteral("phoneNumbers");
inline const QString UrlAddresses = QStringLiteral("urlAddresses");
inline const QString ImageData = QStringLiteral("imageData");
// A vCard holds one photo and no separate thumbnail: a card never reports this key available.
inline const QString ThumbnailImageData = QStringLiteral("thumbnailImageData");

// Fields of a postal address, asked for on their own.
inline const QString PostalStreet = QStringLiteral("street");
inline const QString PostalCity = QStringLiteral("city");
inline const QString PostalState = QStringLiteral("state");
inline const QString PostalCode = QStringLiteral("postalCode");
inline const QString PostalCountry = QStringLiteral("country");

inline QStringList all() {
    return {GivenName,       MiddleName,     FamilyName,   FullName,     OrganizationName, ContactType,
            PostalAddresses, EmailAddresses, PhoneNumbers, UrlAddresses, ImageData,        PostalStreet,
            PostalCity,      PostalState,    PostalCode,   PostalCountry};
}

} // namespace kit::contacts::keys

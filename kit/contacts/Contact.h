#pragma once

#include "kit/contacts/LabeledValue.h"
#include "kit/contacts/PostalAddress.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kit::contacts {

enum class ContactType { Person, Organization };

// One card of the address book, as read from a vCard. A card handed out by the address book carries
// only the keys that were asked for (ContactKeys.h); the others answer empty values and report
// themselves unavailable. The identifier is always there.
class Contact {
public:
    Contact();

    QString identifier() const { return identifier_; }
    void setIdentifier(const QString& v) { identifier_ = v; }

    ContactType contactType() const { return contactType_; }
    void setContactType(ContactType v) { contactType_ = v; }

    QString givenName() const { return givenName_; }
    void setGivenName(const QString& v) { givenName_ = v; }
    QString middleName() const { return middleName_; }
    void setMiddleName(const QString& v) { middleName_ = v; }
    QString familyName() const { return familyName_; }
    void setFamilyName(const QString& v) { familyName_ = v; }
    // The card's formatted name (FN), as the card spells it.
    QString fullName() const { return fullName_; }
    void setFullName(const QString& v) { fullName_ = v; }
    QString organizationName() const { return organizationName_; }
    void setOrganizationName(const QString& v) { organizationName_ = v; }

    // Lists keep the card's order.
    QList<LabeledValue<PostalAddress>> postalAddresses() const { return postalAddresses_; }
    void setPostalAddresses(const QList<LabeledValue<PostalAddress>>& v) { postalAddresses_ = v; }
    QList<LabeledValue<QString>> emailAddresses() const { return emailAddresses_; }
    void setEmailAddresses(const QList<LabeledValue<QString>>& v) { emailAddresses_ = v; }
    QList<LabeledValue<QString>> phoneNumbers() const { return phoneNumbers_; }
    void setPhoneNumbers(const QList<LabeledValue<QString>>& v) { phoneNumbers_ = v; }
    QList<LabeledValue<QString>> urlAddresses() const { return urlAddresses_; }
    void setUrlAddresses(const QList<LabeledValue<QString>>& v) { urlAddresses_ = v; }

    // The photo's encoded bytes (JPEG, PNG ...) as the card holds them; empty when it has none.
    QByteArray imageData() const { return imageData_; }
    void setImageData(const QByteArray& v) { imageData_ = v; }

    bool isKeyAvailable(const QString& key) const { return availableKeys_.contains(key); }
    // A copy that carries only `keys` (and the identifier).
    Contact restrictedTo(const QStringList& keys) const;

private:
    QString identifier_;
    ContactType contactType_ = ContactType::Person;
    QString givenName_;
    QString middleName_;
    QString familyName_;
    QString fullName_;
    QString organizationName_;
    QList<LabeledValue<PostalAddress>> postalAddresses_;
    QList<LabeledValue<QString>> emailAddresses_;
    QList<LabeledValue<QString>> phoneNumbers_;
    QList<LabeledValue<QString>> urlAddresses_;
    QByteArray imageData_;
    QSet<QString> availableKeys_;
};

} // namespace kit::contacts

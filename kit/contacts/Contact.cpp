/*
 * Keeps a contact's record of which keys are available and makes copies narrowed to chosen keys. A
 * new contact has every key of keys::all(), and the setters leave that set alone. restrictedTo
 * starts from such a contact, cuts the set down, then copies just the fields whose key is left in
 * it.
 */
#include "kit/contacts/Contact.h"

#include "kit/contacts/ContactKeys.h"

namespace kit::contacts {

Contact::Contact() {
    // Built once: every new contact starts with the same set, shared until one changes it.
    static const QSet<QString> allKeys = [] {
        const QStringList all = keys::all();
        return QSet<QString>(all.begin(), all.end());
    }();
    availableKeys_ = allKeys;
}

Contact Contact::restrictedTo(const QStringList& keys) const {
    Contact copy;
    copy.identifier_ = identifier_;
    // The constructor has just made every key available, so the set is emptied before the wanted
    // keys go in.
    copy.availableKeys_.clear();
    for (const QString& key : keys) {
        // Keys this contact lacks are dropped, so restricting a restricted card can only narrow
        // it.
        if (isKeyAvailable(key)) copy.availableKeys_.insert(key);
    }
    const auto wanted = [&](const QString& key) { return copy.isKeyAvailable(key); };
    if (wanted(keys::ContactType)) copy.contactType_ = contactType_;
    if (wanted(keys::GivenName)) copy.givenName_ = givenName_;
    if (wanted(keys::MiddleName)) copy.middleName_ = middleName_;
    if (wanted(keys::FamilyName)) copy.familyName_ = familyName_;
    if (wanted(keys::FullName)) copy.fullName_ = fullName_;
    if (wanted(keys::OrganizationName)) copy.organizationName_ = organizationName_;
    if (wanted(keys::PostalAddresses)) copy.postalAddresses_ = postalAddresses_;
    if (wanted(keys::EmailAddresses)) copy.emailAddresses_ = emailAddresses_;
    if (wanted(keys::PhoneNumbers)) copy.phoneNumbers_ = phoneNumbers_;
    if (wanted(keys::UrlAddresses)) copy.urlAddresses_ = urlAddresses_;
    if (wanted(keys::ImageData)) copy.imageData_ = imageData_;
    return copy;
}

} // namespace kit::contacts

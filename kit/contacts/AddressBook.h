#pragma once

#include "kit/contacts/Contact.h"
#include "kit/contacts/ContactKeys.h"
#include "kit/core/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kit::contacts {

enum class AuthorizationStatus { NotDetermined, Denied, Authorized };

// The read-only address book: the vCard files of one folder (a setting) and the .vcf files the user
// opened, the user's own card by a stored identifier, and the user's consent to reading it, asked
// once and remembered: at the first read that finds cards to read, or at requestAccess. Every read
// goes to the files afresh. While access is not authorized every read fails with NotAuthorized.
class AddressBook {
public:
    static constexpr const char* errorDomain = "kit.contacts";
    enum ErrorCode { NotAuthorized = 1, NoMeCard = 2, CardNotFound = 3 };

    // Settings keys.
    static inline const QString FolderKey = QStringLiteral("AddressBookFolder");
    static inline const QString MeCardKey = QStringLiteral("AddressBookMeCard");
    static inline const QString AccessKey = QStringLiteral("AddressBookAccess");
    static inline const QString FilesKey = QStringLiteral("AddressBookFiles");

    // Asks the user whether the application may read the address book; true when allowed.
    using AccessPrompt = std::function<bool()>;
    using AccessCompletion = std::function<void(bool granted, const kit::Error& error)>;

    // The prompt defaults to an alert through kit::ui ("OK" / "Don't Allow").
    AddressBook();
    explicit AddressBook(AccessPrompt prompt);

    // The folder setting; else the desktop's own contacts folder ("contacts" in the user's data
    // folder, where KDE keeps personal contacts as vCards) when it exists; else "contacts" in the
    // application's data folder.
    static QString folder();
    static void setFolder(const QString& folder);
    // The .vcf files opened besides the folder, read with it from then on (a setting).
    static QStringList files();
    static void addFile(const QString& path);

    static AuthorizationStatus authorizationStatus();
    // Stores the user's decision, as Preferences change it.
    static void setAuthorizationStatus(AuthorizationStatus status);
    // Asks the user when nobody has decided yet and stores the answer; otherwise answers the stored
    // decision without asking. The completion runs later, on the main thread.
    void requestAccess(AccessCompletion completion) const;

    QList<Contact> cards(kit::Error* error = nullptr) const;
    // The first card with that identifier, carrying the keys asked for.
    std::optional<Contact> card(const QString& identifier, const QStringList& keysToFetch = keys::all(),
                                kit::Error* error = nullptr) const;
    // The card marked as the user's own; nothing when none is marked or it is gone.
    std::optional<Contact> meCard(const QStringList& keysToFetch = keys::all(),
                                  kit::Error* error = nullptr) const;

    static QString meCardIdentifier();
    static void setMeCardIdentifier(const QString& identifier);

private:
    // Asks for consent when nobody has decided yet and there are cards to read; true when reading
    // is authorized.
    bool authorize(kit::Error* error) const;
    QList<Contact> readAll() const;

    AccessPrompt prompt_;
};

} // namespace kit::contacts

/*
 * Reads contacts from the vCard files of one folder and from files added one by one, once the user
 * has allowed it. The answer, the folder, the file list and the user's own card are kept in
 * QSettings, so all instances share them, and an object holds just its prompt. The reading calls
 * pass through authorize() and then readAll(), which reads the files afresh each time.
 * requestAccess() asks explicitly and reports its result later through the event loop.
 */
#include "kit/contacts/AddressBook.h"

#include "kit/contacts/VCardReader.h"
#include "kit/ui/Panels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kit::contacts {

namespace {

kit::Error error(AddressBook::ErrorCode code, const QString& description) {
    return {AddressBook::errorDomain, code, description, {}};
}

kit::Error notAuthorized() {
    return error(AddressBook::NotAuthorized, QStringLiteral("Access to the address book is not allowed."));
}

// Whether the folder or an opened file holds a card file; nobody is asked about an empty book.
bool hasCardFiles() {
    if (!QDir(AddressBook::folder()).entryList({QStringLiteral("*.vcf")}, QDir::Files).isEmpty()) return true;
    // A listed file may have been moved or deleted since it was added, so a path counts just while
    // a file is there.
    for (const QString& file : AddressBook::files())
        if (QFileInfo(file).isFile()) return true;
    return false;
}

// "OK" is the first button.
bool askThroughAlert() {
    kit::ui::Alert alert;
    alert.messageText =
        QStringLiteral("%1 would like to read your contacts.").arg(QCoreApplication::applicationName());
    alert.informativeText = QStringLiteral("It reads the vCard files in \"%1\".")
                                .arg(QDir::toNativeSeparators(AddressBook::folder()));
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Don't Allow")};
    alert.style = kit::ui::Alert::Style::Informational;
    return kit::ui::runAlert(alert) == 0;
}

} // namespace

AddressBook::AddressBook()
    : prompt_(askThroughAlert) {}

AddressBook::AddressBook(AccessPrompt prompt)
    : prompt_(std::move(prompt)) {}

// A chosen folder comes first, then a "contacts" folder shared by the user's applications if it
// exists, then one under this application's name. The last is returned without a check, so the
// path may not exist.
QString AddressBook::folder() {
    const QString chosen = QSettings().value(FolderKey).toString();
    if (!chosen.isEmpty()) return chosen;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString desktop = data + QStringLiteral("/contacts");
    if (QFileInfo(desktop).isDir()) return desktop;
    return data + u'/' + QCoreApplication::applicationName() + QStringLiteral("/contacts");
}

QStringList AddressBook::files() {
    return QSettings().value(FilesKey).toStringList();
}

void AddressBook::addFile(const QString& path) {
    // Absolute paths let the same file, given once relatively and once in full, be listed once.
    // The folder test looks at the direct parent: "contacts/a.vcf" is skipped for the folder
    // "contacts", while "contacts/old/a.vcf" is added.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList known = files();
    // A file of the folder is read with the folder already.
    if (known.contains(absolute) || QFileInfo(absolute).absolutePath() == QDir(folder()).absolutePath())
        return;
    known.append(absolute);
    QSettings().setValue(FilesKey, known);
}

void AddressBook::setFolder(const QString& folder) {
    // An empty text undoes the choice, as folder() then goes on to its defaults.
    QSettings().setValue(FolderKey, folder);
}

// Three states are held in one Boolean: a missing key means that nobody has been asked yet.
AuthorizationStatus AddressBook::authorizationStatus() {
    const QVariant stored = QSettings().value(AccessKey);
    if (!stored.isValid()) return AuthorizationStatus::NotDetermined;
    return stored.toBool() ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
}

void AddressBook::setAuthorizationStatus(AuthorizationStatus status) {
    // Removing the key makes the next request ask again; a status other than Authorized is stored
    // as false.
    if (status == AuthorizationStatus::NotDetermined)
        QSettings().remove(AccessKey);
    else
        QSettings().setValue(AccessKey, status == AuthorizationStatus::Authorized);
}

bool AddressBook::authorize(kit::Error* failure) const {
    // The answer is stored, so a refusal is not asked about again. An empty prompt counts as a
    // refusal. With no card files the status stays undetermined: this call fails, but the question
    // can still come once there are files.
    if (authorizationStatus() == AuthorizationStatus::NotDetermined && hasCardFiles())
        QSettings().setValue(AccessKey, prompt_ && prompt_());
    if (authorizationStatus() == AuthorizationStatus::Authorized) return true;
    kit::setError(failure, notAuthorized());
    return false;
}

QList<Contact> AddressBook::readAll() const {
    QList<Contact> contacts = VCardReader::readFolder(folder());
    // Missing files are skipped without an error and stay in the list, so they are read again if
    // they come back.
    for (const QString& file : files())
        if (QFileInfo(file).isFile()) contacts.append(VCardReader::readFile(file, file));
    return contacts;
}

void AddressBook::requestAccess(AccessCompletion completion) const {
    // Unlike authorize(), this asks even when the book is empty, because the caller wants the
    // question put.
    if (authorizationStatus() == AuthorizationStatus::NotDetermined)
        QSettings().setValue(AccessKey, prompt_ && prompt_());
    const bool granted = authorizationStatus() == AuthorizationStatus::Authorized;
    const kit::Error failure = granted ? kit::Error{} : notAuthorized();
    // The completion is queued even when the answer was already stored, so it runs after this
    // function has returned, in the application object's thread. It needs a running event loop,
    // and the values are captured by copy to last until then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [completion, granted, failure] { completion(granted, failure); },
        Qt::QueuedConnection);
}

QList<Contact> AddressBook::cards(kit::Error* error) const {
    if (!authorize(error)) return {};
    return readAll();
}

std::optional<Contact> AddressBook::card(const QString& identifier, const QStringList& keysToFetch,
                                         kit::Error* failure) const {
    if (!authorize(failure)) return std::nullopt;
    // The first card with the identifier wins, and just that one is cut down to the requested
    // keys.
    for (const Contact& contact : readAll()) {
        if (contact.identifier() == identifier) return contact.restrictedTo(keysToFetch);
    }
    kit::setError(
        failure, error(CardNotFound, QStringLiteral("The address book has no card \"%1\".").arg(identifier)));
    return std::nullopt;
}

std::optional<Contact> AddressBook::meCard(const QStringList& keysToFetch, kit::Error* failure) const {
    // Checked before the identifier, so a refused caller gets the authorization error and not a
    // message about the marked card. card() checks again but finds the stored answer and does not
    // ask twice.
    if (!authorize(failure)) return std::nullopt;
    const QString identifier = meCardIdentifier();
    if (identifier.isEmpty()) {
        kit::setError(failure,
                      error(NoMeCard, QStringLiteral("No card of the address book is marked as yours.")));
        return std::nullopt;
    }
    // card() has already filled in its own error by the time it fails; it is replaced so that the
    // caller sees NoMeCard both when no card is marked and when the marked one is gone.
    std::optional<Contact> found = card(identifier, keysToFetch, failure);
    if (!found)
        kit::setError(
            failure,
            error(NoMeCard, QStringLiteral("The card marked as yours is no longer in the address book.")));
    return found;
}

QString AddressBook::meCardIdentifier() {
    return QSettings().value(MeCardKey).toString();
}

void AddressBook::setMeCardIdentifier(const QString& identifier) {
    // The identifier is stored without looking for its card; meCard() reports one that does not
    // exist.
    QSettings().setValue(MeCardKey, identifier);
}

} // namespace kit::contacts

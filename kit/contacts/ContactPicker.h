#pragma once

#include "kit/contacts/AddressBook.h"
#include "kit/contacts/Contact.h"

#include <QDialog>
#include <QList>

#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kit::contacts {

// Lets the user choose a card of the address book: the cards listed by name (in that order), company
// and e-mail, a search field that filters as one types, and "This is my card" to mark the selected
// card as the user's own, and "Open vCard File…" to add the cards of any .vcf file (what every
// address book exports) to the ones listed. OK (or a double click) chooses the selected card.
class ContactPicker : public QDialog {
    Q_OBJECT
public:
    explicit ContactPicker(const AddressBook& addressBook, QWidget* parent = nullptr);

    // Reads the address book again.
    void reload();
    // Shows the picker, not modal, below `rect` (in `view`'s coordinates), or above it when the screen
    // has no room below; the choice arrives through contactChosen.
    void showRelativeTo(const QRect& rect, QWidget* view);

    std::optional<Contact> chosenContact() const { return chosen_; }
    // Asks for .vcf files, which the address book reads from then on, and lists their cards.
    void openFile();

    void accept() override;

signals:
    void contactChosen(const kit::contacts::Contact& contact);

private:
    void filter(const QString& text);
    void selectionChanged();
    void markSelectedAsMine();
    const Contact* selectedContact() const;

    AddressBook addressBook_;
    QList<Contact> cards_;
    std::optional<Contact> chosen_;
    QLineEdit* searchField_;
    QTreeWidget* contactList_;
    QLabel* statusLabel_;
    QPushButton* meCardButton_;
    QPushButton* openFileButton_;
    QDialogButtonBox* buttonBox_;
};

} // namespace kit::contacts

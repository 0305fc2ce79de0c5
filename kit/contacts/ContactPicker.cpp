/*
 * Runs the dialog in which the user picks a card. The constructor builds and connects the widgets,
 * then reload reads the address book, sorts the cards by display name and fills the list. Each row
 * stores its index into cards_, and selectedContact turns the selected row back into a card
 * through it, so rows and cards_ must be rebuilt together. Searching only hides rows. Choosing
 * copies the card into chosen_ before the signal goes out.
 */
#include "kit/contacts/ContactPicker.h"

#include "kit/ui/OpenPanelOptions.h"
#include "kit/ui/Panels.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace kit::contacts {

namespace {

// Item data under this role is the row's index into cards_.
constexpr int kCardRole = Qt::UserRole;

// An organization shows its company name, when it has one. Others show the name parts that are
// filled in: given "Ann", no middle name and family "Lee" make "Ann Lee". Without any part the
// formatted name serves, then the company; the result is empty when the card has none of these.
QString displayName(const Contact& contact) {
    if (contact.contactType() == ContactType::Organization && !contact.organizationName().isEmpty())
        return contact.organizationName();
    QStringList parts;
    for (const QString& part : {contact.givenName(), contact.middleName(), contact.familyName()}) {
        if (!part.isEmpty()) parts.append(part);
    }
    const QString joined = parts.join(u' ');
    if (!joined.isEmpty()) return joined;
    return !contact.fullName().isEmpty() ? contact.fullName() : contact.organizationName();
}

// The preferred address, else the first.
QString shownEmail(const Contact& contact) {
    const auto emails = contact.emailAddresses();
    for (const auto& email : emails) {
        if (email.preferred) return email.value;
    }
    return emails.isEmpty() ? QString() : emails.front().value;
}

// One column is enough, so a search for part of a company or an e-mail address finds the card too.
bool matches(const QTreeWidgetItem* item, const QString& text) {
    for (int column = 0; column < item->columnCount(); ++column) {
        if (item->text(column).contains(text, Qt::CaseInsensitive)) return true;
    }
    return false;
}

} // namespace

ContactPicker::ContactPicker(const AddressBook& addressBook, QWidget* parent)
    : QDialog(parent)
    , addressBook_(addressBook)
    , searchField_(new QLineEdit(this))
    , contactList_(new QTreeWidget(this))
    , statusLabel_(new QLabel(this))
    , meCardButton_(new QPushButton(tr("This is my card"), this))
    , openFileButton_(new QPushButton(tr("Open vCard File…"), this))
    , buttonBox_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(tr("Contacts"));
    setObjectName(QStringLiteral("contactPicker"));
    searchField_->setObjectName(QStringLiteral("searchField"));
    searchField_->setPlaceholderText(tr("Search"));
    searchField_->setClearButtonEnabled(true);
    contactList_->setObjectName(QStringLiteral("contactList"));
    contactList_->setHeaderLabels({tr("Name"), tr("Company"), tr("E-mail")});
    contactList_->setRootIsDecorated(false);
    contactList_->setSelectionMode(QAbstractItemView::SingleSelection);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setWordWrap(true);
    meCardButton_->setObjectName(QStringLiteral("meCardButton"));
    buttonBox_->setObjectName(QStringLiteral("buttonBox"));
    // Buttons with the action role neither accept nor reject the dialog, so it stays open after a
    // click on them.
    buttonBox_->addButton(meCardButton_, QDialogButtonBox::ActionRole);
    openFileButton_->setObjectName(QStringLiteral("openFileButton"));
    buttonBox_->addButton(openFileButton_, QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchField_);
    layout->addWidget(contactList_);
    layout->addWidget(statusLabel_);
    layout->addWidget(buttonBox_);
    resize(520, 420);

    connect(searchField_, &QLineEdit::textChanged, this, &ContactPicker::filter);
    connect(contactList_, &QTreeWidget::itemSelectionChanged, this, &ContactPicker::selectionChanged);
    connect(contactList_, &QTreeWidget::itemDoubleClicked, this, &ContactPicker::accept);
    connect(meCardButton_, &QPushButton::clicked, this, &ContactPicker::markSelectedAsMine);
    connect(openFileButton_, &QPushButton::clicked, this, &ContactPicker::openFile);
    connect(buttonBox_, &QDialogButtonBox::accepted, this, &ContactPicker::accept);
    connect(buttonBox_, &QDialogButtonBox::rejected, this, &ContactPicker::reject);
    // Comes last because it fills the widgets made above and reads their state.
    reload();
}

void ContactPicker::reload() {
    kit::Error error;
    const QList<Contact> cards = addressBook_.cards(&error);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers: "Team 2" comes before "Team 10".
    collator.setNumericMode(true);
    // Each name made and keyed once, not at every comparison.
    QStringList names;
    QList<QCollatorSortKey> keys;
    names.reserve(cards.size());
    keys.reserve(cards.size());
    for (const Contact& contact : cards) {
        names.append(displayName(contact));
        keys.append(collator.sortKey(names.last()));
    }
    // Indexes are sorted instead of cards, so that names, keys and cards stay matched by position.
    QList<qsizetype> order(cards.size());
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort leaves cards with equal names in the order the address book gave
    // them.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });

    cards_.clear();
    cards_.reserve(cards.size());
    contactList_->clear();
    for (const qsizetype at : order) {
        const qsizetype i = cards_.size();
        cards_.append(cards[at]);
        const Contact& contact = cards_[i];
        auto* item =
            new QTreeWidgetItem(QStringList{names[at], contact.organizationName(), shownEmail(contact)});
        // The index counts sorted cards, not the order in which they were read.
        item->setData(0, kCardRole, qint64(i));
        contactList_->addTopLevelItem(item);
    }
    if (error.isSet())
        statusLabel_->setText(error.description);
    else if (cards_.isEmpty())
        statusLabel_->setText(
            tr("There are no cards in \"%1\".").arg(QDir::toNativeSeparators(AddressBook::folder())));
    else
        statusLabel_->clear();
    // The new rows all start visible, so the search text is applied again; this also sets the
    // buttons for the new list.
    filter(searchField_->text());
}

// Does nothing without a view. All positions are global from here on.
void ContactPicker::showRelativeTo(const QRect& rect, QWidget* view) {
    if (!view) return;
    const QPoint above = view->mapToGlobal(rect.topLeft());
    QPoint place = view->mapToGlobal(QPoint(rect.left(), rect.top() + rect.height()));
    if (const QScreen* screen = view->screen()) {
        const QRect available = screen->availableGeometry();
        // Goes above only when it does not fit below and does fit above. With a screen from 0 to
        // 1000, a picker 420 high and a rect from 680 to 700, 700 + 420 passes 1000 and 680 - 420
        // is 260, so y becomes 260.
        if (place.y() + height() > available.top() + available.height() &&
            above.y() - height() >= available.top())
            place.setY(above.y() - height());
        // The inner qMax keeps the upper limit from falling under the lower one when the picker is
        // wider than the screen; its left edge then stays visible.
        place.setX(qBound(available.left(), place.x(),
                          qMax(available.left(), available.left() + available.width() - width())));
        place.setY(qBound(available.top(), place.y(),
                          qMax(available.top(), available.top() + available.height() - height())));
    }
    move(place);
    show();
    raise();
    activateWindow();
}

// Without a selected card the dialog stays open.
void ContactPicker::accept() {
    const Contact* contact = selectedContact();
    if (!contact) return;
    // Copied before anything is told of the choice: the pointer leads into cards_, which a reload
    // replaces, and a slot on accepted() can already ask for chosenContact().
    chosen_ = *contact;
    QDialog::accept();
    emit contactChosen(*chosen_);
}

void ContactPicker::openFile() {
    kit::ui::OpenPanelOptions options;
    options.title = tr("Open vCard File");
    options.nameFilters = {tr("vCard files (*.vcf *.vcard)"), tr("All files (*)")};
    options.allowsMultipleSelection = true;
    const QStringList paths = kit::ui::openPanel(options, this);
    // Nothing was chosen, so the list and its selection are left as they are.
    if (paths.isEmpty()) return;
    for (const QString& path : paths)
        AddressBook::addFile(path);
    reload();
}

void ContactPicker::filter(const QString& text) {
    const QString wanted = text.trimmed();
    for (int i = 0; i < contactList_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = contactList_->topLevelItem(i);
        item->setHidden(!wanted.isEmpty() && !matches(item, wanted));
        // A hidden row must not stay selected, or the choice would be a card the user cannot see.
        if (item->isHidden()) item->setSelected(false);
    }
    // Called directly because the selection may not have changed, in which case no signal sets the
    // buttons.
    selectionChanged();
}

void ContactPicker::selectionChanged() {
    const bool selected = selectedContact() != nullptr;
    buttonBox_->button(QDialogButtonBox::Ok)->setEnabled(selected);
    meCardButton_->setEnabled(selected);
}

void ContactPicker::markSelectedAsMine() {
    const Contact* contact = selectedContact();
    if (!contact) return;
    // Only the identifier is stored, not the card itself.
    AddressBook::setMeCardIdentifier(contact->identifier());
    statusLabel_->setText(tr("\"%1\" is marked as your card.").arg(displayName(*contact)));
}

// The pointer leads into cards_ and holds until the next reload. Null means that nothing visible
// is selected or that the index is out of range.
const Contact* ContactPicker::selectedContact() const {
    const QList<QTreeWidgetItem*> selected = contactList_->selectedItems();
    if (selected.isEmpty() || selected.front()->isHidden()) return nullptr;
    const qint64 index = selected.front()->data(0, kCardRole).toLongLong();
    return index >= 0 && index < cards_.size() ? &cards_[index] : nullptr;
}

} // namespace kit::contacts

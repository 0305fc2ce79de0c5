/*
 * Drives ContactPicker with simulated keys and clicks and checks the rows, buttons, status text,
 * result and position that follow. Each test first calls writeBook, which sets the folder, the
 * access flag and the card files, and only then builds a picker from a fresh AddressBook.
 * PickerView finds the child widgets by object name and shows the window. The folder and the flag
 * are shared through AddressBook and QSettings, so a test that changes them does so before it
 * builds its next picker.
 */
#include "VCardFixtures.h"

#include "TempHome.h"
#include "kit/contacts/AddressBook.h"
#include "kit/contacts/ContactPicker.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kit::contacts;
using namespace contacts_fixtures;

namespace {

const char* const kCompany = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:kiln\r\nKIND:org\r\nFN:Kiln Works\r\n"
                             "ORG:Kiln Works\r\nEMAIL;TYPE=work:info@kiln.example\r\n"
                             "EMAIL;PREF=1:orders@kiln.example\r\nEND:VCARD\r\n";

void writeBook(bool authorized) {
    const QString folder = testing_support::currentHome().path() + "/book";
    AddressBook::setFolder(folder);
    QSettings().setValue(AddressBook::AccessKey, authorized);
    writeFile(folder, "a.vcf", kPerson);
    // The second file holds two cards, one with LF and one with CRLF line ends. The QByteArray
    // conversion is needed because two plain char pointers can't be added.
    writeFile(folder, "b.vcf", QByteArray(kFoldedAndEscaped) + kCompany);
}

// The picker as the user sees it, through its widgets.
struct PickerView {
    // The pointers belong to the picker, so it must outlive the view. The object names have to
    // match those set in the picker, since findChild answers null for an unknown name.
    explicit PickerView(ContactPicker& picker)
        : search(picker.findChild<QLineEdit*>("searchField"))
        , list(picker.findChild<QTreeWidget*>("contactList"))
        , status(picker.findChild<QLabel*>("statusLabel"))
        , meCard(picker.findChild<QPushButton*>("meCardButton"))
        , ok(picker.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)) {
        picker.show();
    }

    // Filtering is expected to hide items rather than remove them, so hidden ones are left out
    // here. Columns 0 to 2 are name, organisation and e-mail.
    QStringList visibleRows() const {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            if (!item->isHidden()) rows.append(item->text(0) + " | " + item->text(1) + " | " + item->text(2));
        }
        return rows;
    }

    // Item rectangles are in viewport coordinates, hence the click on the viewport. The row must
    // be visible, because a hidden item has no rectangle to hit. A failed ASSERT leaves only this
    // function, not the calling test.
    void clickRow(const QString& name) const {
        const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    }

    QLineEdit* search;
    QTreeWidget* list;
    QLabel* status;
    QPushButton* meCard;
    QPushButton* ok;
};

} // namespace

TEST(ContactPicker, ListsTheCardsAndFiltersAsYouType) {
    writeBook(true);
    ContactPicker picker{AddressBook()};
    const PickerView view(picker);
    // The order is by name, not by file: Siobhán's card comes before Kiln Works in b.vcf. The
    // first row is built from the name parts, so the "Dr." of the FN line is absent.
    EXPECT_EQ(view.visibleRows(), QStringList({"Amara Ngozi Okafor | Okafor Studio | amara@example.org",
                                               "Kiln Works | Kiln Works | orders@kiln.example",
                                               QString::fromUtf8("Siobh\xc3\xa1n O;Brien") +
                                                   " | Brien, Daughters; Co\\Ltd | siobhan@example.ie"}));
    EXPECT_FALSE(view.ok->isEnabled());
    EXPECT_FALSE(view.meCard->isEnabled());

    // Upper-case input finds "Kiln Works", so case is ignored. The Okafor card has "9 Kiln Lane"
    // as its work address and still drops out, so addresses are not searched.
    QTest::keyClicks(view.search, "KIL");
    EXPECT_EQ(view.visibleRows(), QStringList({"Kiln Works | Kiln Works | orders@kiln.example"}));
    view.search->clear();
    QTest::keyClicks(view.search, "example.ie");
    ASSERT_EQ(view.visibleRows().size(), 1);
    EXPECT_TRUE(view.visibleRows()[0].startsWith("Siobh"));
    // keyClicks appends to the field, which now reads "example.iex" and matches no card.
    QTest::keyClicks(view.search, "x");
    EXPECT_TRUE(view.visibleRows().isEmpty());
    view.search->clear();
    EXPECT_EQ(view.visibleRows().size(), 3);
}

TEST(ContactPicker, OkAnswersTheSelectedCard) {
    writeBook(true);
    ContactPicker picker{AddressBook()};
    const PickerView view(picker);
    // The spy has to exist before OK is clicked, or the signal would go unrecorded.
    QSignalSpy chosen(&picker, &ContactPicker::contactChosen);

    QTest::keyClicks(view.search, "okafor");
    view.clickRow("Amara Ngozi Okafor");
    ASSERT_TRUE(view.ok->isEnabled());
    // Filtering the selected card away takes the selection with it.
    QTest::keyClicks(view.search, "zzz");
    EXPECT_FALSE(view.ok->isEnabled());
    view.search->clear();
    view.clickRow("Amara Ngozi Okafor");
    QTest::mouseClick(view.ok, Qt::LeftButton);

    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_FALSE(picker.isVisible());
    ASSERT_TRUE(picker.chosenContact());
    EXPECT_EQ(picker.chosenContact()->identifier(), "person-1");
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].value<Contact>().identifier(), "person-1");
}

TEST(ContactPicker, ThisIsMyCardMarksTheUsersOwnCard) {
    writeBook(true);
    ContactPicker picker{AddressBook()};
    const PickerView view(picker);
    view.clickRow("Kiln Works");
    QTest::mouseClick(view.meCard, Qt::LeftButton);

    // Marking a card neither closes the picker nor counts as choosing a contact.
    EXPECT_TRUE(picker.isVisible());
    EXPECT_FALSE(picker.chosenContact());
    EXPECT_EQ(view.status->text(), "\"Kiln Works\" is marked as your card.");
    // A new AddressBook sees the mark, so it is kept outside the picker's own book.
    const std::optional<Contact> me = AddressBook().meCard();
    ASSERT_TRUE(me);
    EXPECT_EQ(me->identifier(), "kiln");
    EXPECT_EQ(me->contactType(), ContactType::Organization);
}

TEST(ContactPicker, SaysWhyItListsNothing) {
    writeBook(false);
    ContactPicker denied{AddressBook()};
    const PickerView deniedView(denied);
    // The card files do exist here; the list is empty because of the access flag alone.
    EXPECT_TRUE(deniedView.visibleRows().isEmpty());
    EXPECT_EQ(deniedView.status->text(), "Access to the address book is not allowed.");
    EXPECT_FALSE(deniedView.ok->isEnabled());

    QSettings().setValue(AddressBook::AccessKey, true);
    AddressBook::setFolder(testing_support::currentHome().path() + "/empty");
    ContactPicker empty{AddressBook()};
    const PickerView emptyView(empty);
    EXPECT_TRUE(emptyView.status->text().contains(testing_support::currentHome().path() + "/empty"));
}

TEST(ContactPicker, ShowsBelowTheGivenRectangleOrAboveWhenThereIsNoRoom) {
    writeBook(true);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget anchor;
    anchor.resize(300, 40);
    ContactPicker picker{AddressBook()};
    // Guards the first half of the test: the anchor starts 40 pixels down and the rectangle is 30
    // high, so the picker must fit into what remains below them.
    ASSERT_LT(40 + 30 + picker.height(), screen.height());

    anchor.move(screen.topLeft() + QPoint(40, 40));
    anchor.show();
    picker.showRelativeTo(QRect(0, 0, 200, 30), &anchor);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_FALSE(picker.isModal());
    EXPECT_EQ(picker.pos(), anchor.mapToGlobal(QPoint(0, 30)));
    picker.hide();

    // The rectangle now ends about 20 pixels above the screen's lower edge, too little for the
    // picker. Its bottom then meets the rectangle's top: with the anchor at y = 750 and a height
    // of 400, it goes to y = 350.
    anchor.move(screen.left() + 40, screen.top() + screen.height() - 50);
    picker.showRelativeTo(QRect(0, 0, 200, 30), &anchor);
    EXPECT_EQ(picker.pos(), anchor.mapToGlobal(QPoint(0, 0)) - QPoint(0, picker.height()));
}

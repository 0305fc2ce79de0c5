/*
 * Exercises the kit's alerts, sheets, file panels, print dialog and link opening in two ways. Most
 * tests queue replies on an Answers object before calling the kit; the calls use the replies up in
 * order, and what would have been shown is recorded for the test to read back. The RealDialogs
 * tests queue nothing and register a handler that works the actual Qt dialog while the call waits.
 * Blocking calls return their result, while sheet calls return first and report through a
 * callback, so those tests wait on the event loop.
 */
#include "Answers.h"
#include "RealDialog.h"
#include "TempHome.h"

#include "kit/ui/Panels.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>

using testing_support::Answers;
using testing_support::RealDialog;
using Kind = Answers::Step::Kind;

namespace {

// Shared by several tests. An alert answers with the index of the button, so the order matters: 0
// is Quit anyway and 1 is Cancel.
const kit::ui::Alert kQuitAlert{
    "Could not save changes while quitting. Quit anyway?",
    "Quitting now will lose any changes you have made since the last successful save",
    {"Quit anyway", "Cancel"},
    kit::ui::Alert::Style::Warning};

TEST(Alerts, AnswerTheButtonPressedAndRecordWhatWasShown) {
    struct Case {
        const char* pressed;
        int index;
    };
    for (const Case c : {Case{"Quit anyway", 0}, Case{"Cancel", 1}}) {
        SCOPED_TRACE(c.pressed);
        Answers answers;
        // Queued before the alert runs; an alert that finds no reply fails the test.
        answers.pressButton(c.pressed);
        EXPECT_EQ(kit::ui::runAlert(kQuitAlert), c.index);
        // An ASSERT rather than an EXPECT, because front() on an empty list is undefined.
        ASSERT_EQ(answers.shown().size(), 1u);
        const Answers::Step& step = answers.shown().front();
        EXPECT_EQ(step.kind, Kind::Alert);
        EXPECT_EQ(step.message, kQuitAlert.messageText);
        EXPECT_EQ(step.informative, kQuitAlert.informativeText);
        EXPECT_EQ(step.buttons, kQuitAlert.buttons);
        EXPECT_EQ(step.style, kit::ui::Alert::Style::Warning);
    }
}

TEST(Alerts, WithoutButtonsOfferOk) {
    Answers answers;
    answers.pressButton("OK");
    // An empty button list becomes a single OK, whose index is 0.
    EXPECT_EQ(kit::ui::runAlert({"Done.", {}, {}, kit::ui::Alert::Style::Informational}), 0);
    EXPECT_EQ(answers.shown().front().buttons, QStringList{"OK"});
}

TEST(Alerts, PresentErrorShowsDescriptionReasonAndOk) {
    Answers answers;
    answers.pressButton("OK");
    // The description becomes the message and the reason the smaller text; the domain and the code
    // appear in neither.
    kit::ui::presentError(
        {"NSCocoaErrorDomain", 134100, "The store does not match the model.", "Model changed."});
    ASSERT_EQ(answers.shown().size(), 1u);
    const Answers::Step& step = answers.shown().front();
    EXPECT_EQ(step.kind, Kind::Alert);
    EXPECT_EQ(step.message, "The store does not match the model.");
    EXPECT_EQ(step.informative, "Model changed.");
    EXPECT_EQ(step.buttons, QStringList{"OK"});
}

TEST(Alerts, SheetAnswersAfterTheCallReturns) {
    QWidget window;
    window.show();
    Answers answers;
    answers.pressButton("Cancel");
    std::optional<int> pressed;
    kit::ui::beginAlertSheet(kQuitAlert, &window, [&](int button) { pressed = button; });
    // Still empty here: the answer must not arrive from inside the call, or a caller's callback
    // would run before the code that follows the call.
    EXPECT_FALSE(pressed.has_value());
    // The limit of a second makes a callback that never comes a failure instead of a hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.has_value(); }, 1000));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(answers.shown().front().kind, Kind::AlertSheet);
}

// The answering itself: a step nobody answered fails the test at once instead of waiting for a
// person, and so do an answer of the wrong kind and an answer no step asked for.
TEST(Answering, FailsInsteadOfBlocking) {
    Answers answers;
    // No button has index -1, so the 1 expected below must come from the call itself.
    int pressed = -1;
    // The macro passes only when the statement produces exactly one non-fatal failure containing
    // this text.
    EXPECT_NONFATAL_FAILURE(pressed = kit::ui::runAlert(kQuitAlert), "no answer queued for alert");
    EXPECT_EQ(pressed, 1) << "an unanswered alert is cancelled";

    // A path does not fit an alert. The misfit reply is still used up, which is why the next alert
    // meets the "Later" reply and not this one.
    answers.saveTo("/tmp/x");
    EXPECT_NONFATAL_FAILURE(pressed = kit::ui::runAlert(kQuitAlert), "does not fit alert");
    EXPECT_EQ(pressed, 1);

    answers.pressButton("Later");
    EXPECT_NONFATAL_FAILURE(kit::ui::runAlert(kQuitAlert), "no button \"Later\"");

    // A leftover reply is reported when its Answers object is destroyed, so the object lives in a
    // block inside the macro and dies while failures are being caught.
    EXPECT_NONFATAL_FAILURE(
        {
            Answers unused;
            unused.pressButton("OK");
        },
        "no step came for the answer: press \"OK\"");
}

TEST(Sheets, AnAnsweredSheetEndsLaterWithTheResult) {
    QWidget window;
    window.show();
    QDialog sheet;
    sheet.setWindowTitle("Updater");
    Answers answers;
    // Queued up front, but delivered only after beginSheet has returned.
    answers.finishSheet(QDialog::Accepted);
    std::optional<int> result;
    kit::ui::beginSheet(&sheet, &window, [&](int r) { result = r; });
    EXPECT_FALSE(result.has_value());
    // The window is the sheet's parent only while the sheet is up.
    EXPECT_EQ(sheet.parentWidget(), &window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 1000));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
    // A parent deletes its children, and this dialog is a local of the test, so it must come back
    // without one.
    EXPECT_EQ(sheet.parentWidget(), nullptr) << "the sheet goes back to its owner";
    EXPECT_EQ(answers.shown().front().kind, Kind::Sheet);
    EXPECT_EQ(answers.shown().front().title, "Updater");
}

TEST(Sheets, ASheetLeftOpenIsWindowModalUntilItIsDone) {
    QWidget window;
    window.show();
    QDialog sheet;
    Answers answers;
    // This reply shows the sheet without ending it, so the test has to end it itself.
    answers.leaveSheetOpen();
    std::optional<int> result;
    kit::ui::beginSheet(&sheet, &window, [&](int r) { result = r; });
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.parentWidget(), &window);

    // Here the callback runs within done(), with no wait. 7 is neither Accepted nor Rejected,
    // which shows that the result is passed on unchanged.
    sheet.done(7);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(sheet.parentWidget(), nullptr);
    // Ending it again is not a second completion.
    result.reset();
    // The result was emptied just before, so a second callback would show up as an 8.
    sheet.done(8);
    EXPECT_FALSE(result.has_value());
}

TEST(SavePanels, AnswerThePathAndLetTheTestWorkTheAccessory) {
    QLabel accessory("PNG");
    Answers answers;
    // Two replies for two panels: the first savePanel call gets the path, the second is cancelled.
    // The function receives the accessory from the options, so the cast holds only as long as that
    // is a QLabel.
    answers.saveTo("/tmp/out.png", [](QWidget* shown) { static_cast<QLabel*>(shown)->setText("JPEG"); })
        .cancel();
    kit::ui::SavePanelOptions options;
    options.title = "Export";
    options.suggestedName = "Quirelo.zip";
    options.accessory = &accessory;

    EXPECT_EQ(kit::ui::savePanel(options), "/tmp/out.png");
    EXPECT_EQ(accessory.text(), "JPEG");
    // Cancelling gives an empty string, which a caller has to tell from a path.
    EXPECT_EQ(kit::ui::savePanel(options), QString());
    ASSERT_EQ(answers.shown(Kind::SavePanel).size(), 2u);
    EXPECT_EQ(answers.shown().front().title, "Export");
    EXPECT_EQ(answers.shown().front().suggestedName, "Quirelo.zip");
}

TEST(SavePanels, SheetCompletesLaterWithThePath) {
    QWidget window;
    window.show();
    Answers answers;
    answers.saveTo("/tmp/update.zip");
    std::optional<QString> path;
    // Default options will do; only the path and its timing matter here.
    kit::ui::beginSavePanelSheet({}, &window, [&](const QString& chosen) { path = chosen; });
    EXPECT_FALSE(path.has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return path.has_value(); }, 1000));
    EXPECT_EQ(path, "/tmp/update.zip");
    EXPECT_EQ(answers.shown().front().kind, Kind::SavePanelSheet);
}

TEST(OpenPanels, AnswerTheChosenFiles) {
    Answers answers;
    // The first panel returns both paths in the order queued, the second is cancelled and returns
    // an empty list.
    answers.openFiles({"/tmp/a.jpg", "/tmp/b.jpg"}).cancel();
    EXPECT_EQ(kit::ui::openPanel({"Import", {}, {}, true}), QStringList({"/tmp/a.jpg", "/tmp/b.jpg"}));
    EXPECT_EQ(kit::ui::openPanel({}), QStringList());
    EXPECT_EQ(answers.shown().front().title, "Import");
}

TEST(PrintPanels, AnAnswerPrintsToPdf) {
    const QString pdf = testing_support::currentHome().path() + "/report.pdf";
    Answers answers;
    answers.printTo(pdf).cancel();
    QPrinter printer;
    printer.setDocName("Card");
    // Accepting points the printer at the PDF path, so the painter below must not start unless
    // this succeeded.
    ASSERT_TRUE(kit::ui::runPrintDialog(printer));
    {
        // The painter ends with this block, which finishes the document; reading the file while it
        // still painted could find it incomplete.
        QPainter painter(&printer);
        painter.drawText(100, 100, "page");
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF begins with this signature, so five bytes are enough to tell the format.
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    EXPECT_EQ(answers.shown().front().title, "Card");

    // Uses the queued cancel; the same printer object can be offered again.
    EXPECT_FALSE(kit::ui::runPrintDialog(printer));
}

TEST(OpenUrl, IsRecordedNotOpened) {
    // Nothing is queued: opening a link needs no reply, it is recorded and counts as opened.
    Answers answers;
    const QUrl mail("mailto:support@example.com?subject=Veltrosa%20support");
    EXPECT_TRUE(kit::ui::openUrl(mail));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown().front().kind, Kind::OpenUrl);
    EXPECT_EQ(answers.shown().front().url, mail);
}

// When nothing on the desktop can open an address, the user is told and may copy it.
TEST(OpenUrl, ThatNothingCanOpenIsExplainedWithACopyableAddress) {
    for (const char* button : {"Copy Address", "OK"}) {
        SCOPED_TRACE(button);
        // A known text beforehand shows whether the button changed the clipboard: OK must leave it
        // alone.
        QGuiApplication::clipboard()->setText("before");
        Answers answers;
        // Opening fails first, and the queued button then answers the alert that explains it.
        answers.desktopCannotOpenUrls().pressButton(button);
        // False for both buttons, since copying the address is not opening it.
        EXPECT_FALSE(kit::ui::openUrlOrExplain(QUrl("https://example.com/studio"),
                                               "No web browser could open it.",
                                               "https://example.com/studio"));
        const auto alerts = answers.shown(Kind::Alert);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "No web browser could open it.");
        EXPECT_EQ(alerts[0].informative, "https://example.com/studio");
        EXPECT_TRUE(alerts[0].selectableText);
        EXPECT_EQ(alerts[0].buttons, QStringList({"OK", "Copy Address"}));
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QString(button) == "OK" ? "before" : "https://example.com/studio");
    }
    // With a desktop that can open links the call succeeds and no alert comes up, so the
    // explanation goes unused.
    Answers opens;
    EXPECT_TRUE(kit::ui::openUrlOrExplain(QUrl("https://example.com"), "unused", "https://example.com"));
    EXPECT_TRUE(opens.shown(Kind::Alert).empty());
}

// Looks a button up by its exact text. Gives null when none matches or when the match is not a
// QPushButton.
QPushButton* buttonTitled(QMessageBox* box, const QString& title) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == title) return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
}

// Without an answerer the real dialogs appear; RealDialog plays the user.
TEST(RealDialogs, AlertAnswersTheIndexOfTheClickedButton) {
    {
        // The block ends this user before the next one is registered for the same kind of dialog.
        const auto user = RealDialog::modal<QMessageBox>([](QMessageBox* box) {
            EXPECT_EQ(box->text(), kQuitAlert.messageText);
            // The first button in the list is the one Return would press.
            EXPECT_EQ(box->defaultButton(), buttonTitled(box, "Quit anyway"));
            buttonTitled(box, "Cancel")->click();
        });
        EXPECT_EQ(kit::ui::runAlert(kQuitAlert), 1);
    }
    const auto user =
        RealDialog::modal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(kit::ui::runAlert(kQuitAlert), 1) << "Escape is Cancel";
}

TEST(RealDialogs, ASelectableAlertLetsBothTextsBeSelected) {
    kit::ui::Alert alert{
        "Nothing could open it.", "https://example.com", {"OK"}, kit::ui::Alert::Style::Warning};
    alert.selectableText = true;
    const auto user = RealDialog::modal<QMessageBox>([](QMessageBox* box) {
        EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
        // This is the name Qt itself gives the label inside the message box. The box has no
        // accessor for it, so the test looks it up and stops if it is not found.
        auto* informative = box->findChild<QLabel*>("qt_msgbox_informativelabel");
        ASSERT_NE(informative, nullptr);
        EXPECT_EQ(informative->text(), "https://example.com");
        EXPECT_TRUE(informative->textInteractionFlags() & Qt::TextSelectableByMouse);
        buttonTitled(box, "OK")->click();
    });
    EXPECT_EQ(kit::ui::runAlert(alert), 0);
}

TEST(RealDialogs, SavePanelShowsTheAccessoryAndGivesItBack) {
    QWidget owner;
    // Starts out as a child of another widget, so the test can see it lent to the dialog and
    // returned.
    auto* accessory = new QLabel("options", &owner);
    const QString path = testing_support::currentHome().path() + "/chosen.txt";
    bool accessoryShown = false;
    const auto user = RealDialog::modal<QFileDialog>([&](QFileDialog* dialog) {
        // Being a descendant proves that the accessory was moved into the dialog; isVisibleTo adds
        // that it is not hidden there.
        accessoryShown = accessory->isVisibleTo(dialog) && dialog->isAncestorOf(accessory);
        dialog->selectFile(path);
        // selectFile leaves a focused name field as it is: type the name there, as a person would.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QFileInfo(path).fileName());
        // QFileDialog keeps accept() protected, so the slot is invoked by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    kit::ui::SavePanelOptions options;
    options.accessory = accessory;
    EXPECT_EQ(kit::ui::savePanel(options), path);
    EXPECT_TRUE(accessoryShown);
    // Left inside the dialog, the accessory would be deleted along with it.
    EXPECT_EQ(accessory->parentWidget(), &owner);
}

} // namespace

#pragma once

#include "kit/ui/Answerer.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

// Answers the program's modal steps in a test, as the user would, from a script of expected answers,
// and logs what each step showed. A step with no answer queued, or with an answer of the wrong kind,
// fails the test and is answered as Cancel: nothing ever waits for a person or appears on screen.
// Answers left unused when the object goes fail the test too.
//
// A sheet's answer arrives on a later turn of the event loop, as a click would: let the loop run
// (QTest::qWait, QTest::qWaitFor) before looking at what its completion did.
class Answers : public kit::ui::Answerer {
public:
    // What one step showed.
    struct Step {
        enum class Kind {
            Alert,
            AlertSheet,
            SavePanel,
            SavePanelSheet,
            OpenPanel,
            Sheet,
            PrintDialog,
            OpenUrl
        };
        Kind kind = Kind::Alert;
        QString title; // a panel's or sheet's title
        QString message;
        QString informative;
        QStringList buttons;
        kit::ui::Alert::Style style = kit::ui::Alert::Style::Warning;
        bool selectableText = false;
        QString detail; // an alert's detailed text
        QString suggestedName;
        QUrl url;
    };

    // Installs itself as the answerer; the one before comes back when this one goes.
    Answers();
    ~Answers() override;
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    // The next alert (modal or sheet): press the button with this title.
    Answers& pressButton(const QString& title);
    // The next save panel: save to `path`, after `setAccessory` has worked the panel's accessory.
    Answers& saveTo(const QString& path, std::function<void(QWidget* accessory)> setAccessory = {});
    // The next open panel: choose these files.
    Answers& openFiles(const QStringList& paths);
    // The next panel, sheet or print panel: Cancel.
    Answers& cancel();
    // The next sheet: end it with `result` / leave it open for the test to drive.
    Answers& finishSheet(int result);
    Answers& leaveSheetOpen();
    // The next print panel: print to a PDF file at `path`.
    Answers& printTo(const QString& path);
    // From now on the desktop has no program to open a URL with (no browser, no mail program).
    Answers& desktopCannotOpenUrls() {
        desktopOpensUrls_ = false;
        return *this;
    }

    const std::vector<Step>& shown() const { return shown_; }
    std::vector<Step> shown(Step::Kind kind) const;

    int answerAlert(const kit::ui::Alert& alert, Presentation presentation) override;
    QString answerSavePanel(const kit::ui::SavePanelOptions& options, Presentation presentation) override;
    QStringList answerOpenPanel(const kit::ui::OpenPanelOptions& options) override;
    std::optional<int> answerSheet(QDialog* sheet) override;
    std::optional<QString> answerPrintDialog(const QString& documentName) override;
    void openedUrl(const QUrl& url) override;
    bool desktopOpensUrls() const override { return desktopOpensUrls_; }

private:
    enum class Reply { PressButton, SaveTo, OpenFiles, Cancel, FinishSheet, LeaveSheetOpen, PrintTo };
    struct Answer {
        Reply reply;
        QString said; // the answer in words, for failure messages
        QString text; // a button title or a path
        QStringList paths;
        int result = 0;
        std::function<void(QWidget*)> setAccessory;
    };

    // The queued answer for `step` when it is one of `fitting`; otherwise the test fails.
    std::optional<Answer> take(const Step& step, std::initializer_list<Reply> fitting);

    std::deque<Answer> queue_;
    std::vector<Step> shown_;
    kit::ui::Answerer* previous_;
    bool desktopOpensUrls_ = true;
};

} // namespace testing_support

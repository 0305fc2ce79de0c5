/*
 * Plays the user's part in a test's modal steps from a queue of scripted answers. While it exists
 * it is the kit::ui answerer: the script calls push answers, and each alert, panel or sheet is
 * turned into a Step and passed to take(), which logs it and uses up the front answer. Answers
 * must therefore be queued in the order in which the steps will come. When take() has nothing
 * fitting, it fails the test and the caller returns its cancelled result. Opened URLs are only
 * logged and use no answer.
 */
#include "Answers.h"

#include "kit/ui/Panels.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace testing_support {

namespace {

using Kind = Answers::Step::Kind;

// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// new Kind. OpenUrl leaves the switch so that the function ends in a return.
const char* nameOf(Kind kind) {
    switch (kind) {
    case Kind::Alert:
        return "alert";
    case Kind::AlertSheet:
        return "alert sheet";
    case Kind::SavePanel:
        return "save panel";
    case Kind::SavePanelSheet:
        return "save panel sheet";
    case Kind::OpenPanel:
        return "open panel";
    case Kind::Sheet:
        return "sheet";
    case Kind::PrintDialog:
        return "print panel";
    case Kind::OpenUrl:
        break;
    }
    return "opened URL";
}

// Empty parts are left out, so an alert may read: alert "Delete it?" [Delete, Cancel].
std::string describe(const Answers::Step& step) {
    QString text = QString::fromLatin1(nameOf(step.kind));
    if (!step.title.isEmpty()) text += QStringLiteral(" \"%1\"").arg(step.title);
    if (!step.message.isEmpty()) text += QStringLiteral(" \"%1\"").arg(step.message);
    if (!step.buttons.isEmpty()) text += QStringLiteral(" [%1]").arg(step.buttons.join(QStringLiteral(", ")));
    return text.toStdString();
}

// The answer a cancelled alert gives: its "Cancel" button, or its last one.
int cancelButton(const QStringList& buttons) {
    // The title must match exactly. For the buttons Yes and No the result is 1, the last index,
    // and for an empty list it is -1.
    const auto cancel = buttons.indexOf(QStringLiteral("Cancel"));
    return cancel >= 0 ? int(cancel) : int(buttons.size()) - 1;
}

} // namespace

// The earlier answerer is read before this one takes its place; the other way round it would be
// lost.
Answers::Answers()
    : previous_(kit::ui::answerer()) {
    kit::ui::setAnswerer(this);
}

// Objects that overlap must go in the reverse order of their making, or an older answerer would be
// put back too early. Each unused answer is reported as a failure of its own.
Answers::~Answers() {
    kit::ui::setAnswerer(previous_);
    for (const Answer& answer : queue_)
        ADD_FAILURE() << "no step came for the answer: " << answer.said.toStdString();
}

Answers& Answers::pressButton(const QString& title) {
    // The values follow the field order of Answer: reply, said, text, paths, result, setAccessory.
    // A new field there has to be matched in these lists.
    queue_.push_back({Reply::PressButton, QStringLiteral("press \"%1\"").arg(title), title, {}, 0, {}});
    return *this;
}

Answers& Answers::saveTo(const QString& path, std::function<void(QWidget*)> setAccessory) {
    queue_.push_back(
        {Reply::SaveTo, QStringLiteral("save to %1").arg(path), path, {}, 0, std::move(setAccessory)});
    return *this;
}

Answers& Answers::openFiles(const QStringList& paths) {
    queue_.push_back({Reply::OpenFiles,
                      QStringLiteral("open %1").arg(paths.join(QStringLiteral(", "))),
                      {},
                      paths,
                      0,
                      {}});
    return *this;
}

Answers& Answers::cancel() {
    queue_.push_back({Reply::Cancel, QStringLiteral("cancel"), {}, {}, 0, {}});
    return *this;
}

Answers& Answers::finishSheet(int result) {
    queue_.push_back(
        {Reply::FinishSheet, QStringLiteral("finish the sheet with %1").arg(result), {}, {}, result, {}});
    return *this;
}

Answers& Answers::leaveSheetOpen() {
    queue_.push_back({Reply::LeaveSheetOpen, QStringLiteral("leave the sheet open"), {}, {}, 0, {}});
    return *this;
}

Answers& Answers::printTo(const QString& path) {
    queue_.push_back({Reply::PrintTo, QStringLiteral("print to %1").arg(path), path, {}, 0, {}});
    return *this;
}

// Returns copies, which stay good while further steps are logged.
std::vector<Answers::Step> Answers::shown(Step::Kind kind) const {
    std::vector<Step> steps;
    for (const Step& step : shown_) {
        if (step.kind == kind) steps.push_back(step);
    }
    return steps;
}

int Answers::answerAlert(const kit::ui::Alert& alert, Presentation presentation) {
    Step step;
    step.kind = presentation == Presentation::Sheet ? Kind::AlertSheet : Kind::Alert;
    step.message = alert.messageText;
    step.informative = alert.informativeText;
    step.buttons = alert.buttons;
    step.style = alert.style;
    step.selectableText = alert.selectableText;
    step.detail = alert.detailedText;
    // Only a button press fits an alert. A queued cancel() fails the test here, so a script
    // cancels an alert by pressing its button by title.
    const std::optional<Answer> answer = take(step, {Reply::PressButton});
    if (!answer) return cancelButton(alert.buttons);
    const auto pressed = alert.buttons.indexOf(answer->text);
    // The answer has already been used up, so a wrong title costs this step only and the next step
    // gets the next answer.
    if (pressed < 0) {
        ADD_FAILURE() << "no button \"" << answer->text.toStdString() << "\" on " << describe(step);
        return cancelButton(alert.buttons);
    }
    return int(pressed);
}

QString Answers::answerSavePanel(const kit::ui::SavePanelOptions& options, Presentation presentation) {
    Step step;
    step.kind = presentation == Presentation::Sheet ? Kind::SavePanelSheet : Kind::SavePanel;
    step.title = options.title;
    step.suggestedName = options.suggestedName;
    const std::optional<Answer> answer = take(step, {Reply::SaveTo, Reply::Cancel});
    // An empty path is how a cancelled save panel is reported.
    if (!answer || answer->reply == Reply::Cancel) return {};
    // The accessory is worked before the path is returned, as a user would set its options before
    // pressing Save.
    if (answer->setAccessory) answer->setAccessory(options.accessory);
    return answer->text;
}

QStringList Answers::answerOpenPanel(const kit::ui::OpenPanelOptions& options) {
    Step step;
    step.kind = Kind::OpenPanel;
    step.title = options.title;
    const std::optional<Answer> answer = take(step, {Reply::OpenFiles, Reply::Cancel});
    return answer && answer->reply == Reply::OpenFiles ? answer->paths : QStringList();
}

std::optional<int> Answers::answerSheet(QDialog* sheet) {
    Step step;
    step.kind = Kind::Sheet;
    step.title = sheet->windowTitle();
    const std::optional<Answer> answer =
        take(step, {Reply::FinishSheet, Reply::LeaveSheetOpen, Reply::Cancel});
    // A failed step returns Rejected and not nullopt, because nullopt means that the sheet stays
    // open.
    if (!answer || answer->reply == Reply::Cancel) return int(QDialog::Rejected);
    if (answer->reply == Reply::LeaveSheetOpen) return std::nullopt;
    return answer->result;
}

std::optional<QString> Answers::answerPrintDialog(const QString& documentName) {
    Step step;
    step.kind = Kind::PrintDialog;
    step.title = documentName;
    const std::optional<Answer> answer = take(step, {Reply::PrintTo, Reply::Cancel});
    if (!answer || answer->reply == Reply::Cancel) return std::nullopt;
    return answer->text;
}

// Goes past take(), so opening a URL neither needs an answer nor shifts the queue.
void Answers::openedUrl(const QUrl& url) {
    Step step;
    step.kind = Kind::OpenUrl;
    step.url = url;
    shown_.push_back(step);
}

std::optional<Answers::Answer> Answers::take(const Step& step, std::initializer_list<Reply> fitting) {
    // Logged before the checks, so shown() also holds the steps that failed.
    shown_.push_back(step);
    if (queue_.empty()) {
        ADD_FAILURE() << "no answer queued for " << describe(step);
        return std::nullopt;
    }
    Answer answer = queue_.front();
    // Removed even when it does not fit, so one answer goes with one step and a single mismatch
    // does not shift the rest of the script.
    queue_.pop_front();
    if (std::find(fitting.begin(), fitting.end(), answer.reply) == fitting.end()) {
        ADD_FAILURE() << "the queued answer (" << answer.said.toStdString() << ") does not fit "
                      << describe(step);
        return std::nullopt;
    }
    return answer;
}

} // namespace testing_support

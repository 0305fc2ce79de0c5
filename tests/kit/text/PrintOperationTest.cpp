/*
 * Runs print jobs inside the test process, with the dialogs answered by a script, and judges them
 * by the PDF read back through pdf_text, the alerts shown and the state left behind. NumberedPages
 * is the view most tests hand to a PrintOperation: the operation asks it for a page count, then a
 * rectangle per page, then has it draw the page and its border. Tests of cancelling derive from
 * that view and press Cancel from inside its callbacks, since runOperation does not return until
 * the job is over. The last tests exercise LongJob and PrintInfo directly, with no print job
 * around them.
 */
#include "PdfText.h"

#include "kit/text/LayoutManager.h"
#include "kit/text/LongJob.h"
#include "kit/text/PrintOperation.h"

#include "Answers.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProgressDialog>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

using kit::text::PrintInfo;
using kit::text::PrintOperation;

// The painter draws in points: a font sized in pixels is sized in points.
QFont sized(int points) {
    QFont font("DejaVu Sans");
    font.setPixelSize(points);
    return font;
}

// Pages that say which they are, with a line in every page's border.
class NumberedPages : public kit::text::PrintView {
public:
    // The count is taken as given, so 0 makes a view with nothing to print.
    explicit NumberedPages(int count)
        : count_(count) {}

    // Notes the operation that is current at the time of the call, which a test can compare with
    // its own once the job has ended.
    int pageCount() override {
        seen = PrintOperation::current();
        return count_;
    }
    // Pages are stacked in one tall strip, 100 points each: page 3 is the rectangle from y = 200
    // to 300. drawRect relies on this height to find the page number again.
    QRectF rectForPage(int page) override { return QRectF(0, (page - 1) * 100, 300, 100); }
    void drawRect(QPainter& painter, const QRectF& rect) override {
        painter.setFont(sized(12));
        // The number comes from the rectangle alone: y = 200 gives 200 / 100 + 1 = 3. A changed
        // page height in rectForPage must be changed here too.
        painter.drawText(QPointF(0, rect.y() + 20), QStringLiteral("Page %1").arg(int(rect.y() / 100) + 1));
    }
    void drawPageBorder(QPainter& painter, const QSizeF& border) override {
        // Used without a null check, so the border can be drawn only while an operation is
        // current. The page number it prints counts from 1.
        const PrintOperation* operation = PrintOperation::current();
        painter.setFont(sized(8));
        painter.drawText(
            QPointF(36, border.height() - 20),
            QStringLiteral("Border %1 of %2").arg(operation->currentPage()).arg(operation->pageCount()));
    }

    // Null until pageCount is first called. It does not own the operation and is meant for
    // comparing addresses.
    PrintOperation* seen = nullptr;

private:
    int count_;
};

PrintInfo a4(QPageLayout::Orientation orientation = QPageLayout::Portrait) {
    PrintInfo info;
    info.setPaper(QPageSize(QPageSize::A4));
    info.setOrientation(orientation);
    // The order is left, top, right, bottom. On portrait A4 that leaves 595 - 72 = 523 points
    // across and 842 - 126 = 716 down.
    info.setMargins(QMarginsF(36, 36, 36, 90));
    return info;
}

QString pdfIn(const char* name) {
    return testing_support::currentHome().tempFolder() + "/" + name;
}

// The same three pages are printed in both orientations; the expected paper is A4 in whole points,
// with its sides swapped for landscape.
TEST(PrintOperation, PrintsEveryPageWithItsBorderToAPdfFile) {
    struct Case {
        QPageLayout::Orientation orientation;
        QSizeF paper;
    };
    for (const Case& c :
         {Case{QPageLayout::Portrait, {595, 842}}, Case{QPageLayout::Landscape, {842, 595}}}) {
        NumberedPages view(3);
        PrintOperation operation(&view, a4(c.orientation));
        operation.setShowsPrintPanel(false);
        const QString path = pdfIn(c.orientation == QPageLayout::Portrait ? "portrait.pdf" : "landscape.pdf");
        operation.setOutputFile(path);
        ASSERT_TRUE(operation.runOperation());
        EXPECT_EQ(view.seen, &operation);
        // An operation is current only while it runs; one left set after the job would be a
        // dangling pointer once this local is destroyed.
        EXPECT_EQ(PrintOperation::current(), nullptr);
        EXPECT_EQ(pdf_text::pageCount(path), 3);
        EXPECT_NEAR(pdf_text::pageSize(path).width(), c.paper.width(), 1);
        EXPECT_NEAR(pdf_text::pageSize(path).height(), c.paper.height(), 1);
        const QStringList pages = pdf_text::pages(path);
        ASSERT_EQ(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1").arg(i + 1))) << pages[i].toStdString();
            EXPECT_TRUE(pages[i].contains(QStringLiteral("Border %1 of 3").arg(i + 1)));
        }
        // The page's rectangle sits at the margins: the text starts 36 points from the left edge.
        const QList<pdf_text::Word> words = pdf_text::words(path, 1);
        ASSERT_FALSE(words.isEmpty());
        EXPECT_NEAR(words.first().box.left(), 36, 1);
    }
}

TEST(PrintOperation, ThePanelIsAnsweredAndTheChoiceRemembered) {
    testing_support::Answers answers;
    const QString path = pdfIn("answered.pdf");
    // The answer has to be in place before runOperation, which shows the dialog and waits for it.
    answers.printTo(path);
    NumberedPages view(2);
    PrintInfo info = a4(QPageLayout::Landscape);
    PrintOperation operation(&view, info);
    ASSERT_TRUE(operation.runOperation());
    ASSERT_EQ(answers.shown(testing_support::Answers::Step::Kind::PrintDialog).size(), 1u);
    EXPECT_EQ(pdf_text::pageCount(path), 2);
    EXPECT_NEAR(pdf_text::pageSize(path).width(), 842, 1);
    EXPECT_EQ(PrintInfo::shared().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(PrintInfo::shared().paper().id(), QPageSize::A4);
    // Kept for the next run of the program too.
    QSettings settings;
    // The paper is stored upright even though the job was landscape, because the orientation has a
    // key of its own. Storing 842x595 here as well would turn the page twice.
    EXPECT_EQ(settings.value("Printing/paper").toString(), "595x842");
    EXPECT_EQ(settings.value("Printing/orientation").toString(), "landscape");

    answers.cancel();
    NumberedPages again(1);
    PrintOperation cancelled(&again, info);
    EXPECT_FALSE(cancelled.runOperation());
}

// The job's name is the document's, and the file the print dialog proposes: a slash in a record's
// name must not make it a path into another folder.
TEST(PrintOperation, TheJobIsNamedAfterTheDocumentWithoutASlash) {
    struct Case {
        const char* title;
        const char* offered;
    };
    // An empty title falls back to a fixed name, and a plain one passes unchanged. In the last
    // case the slash turns into a hyphen while the colon stays.
    for (const Case& c : {Case{"", "Untitled"}, Case{"Invoice 1001", "Invoice 1001"},
                          Case{"Price list: Oils/Acrylics", "Price list: Oils-Acrylics"}}) {
        SCOPED_TRACE(c.title);
        testing_support::Answers answers;
        answers.printTo(pdfIn("named.pdf"));
        NumberedPages view(1);
        PrintOperation operation(&view, a4());
        operation.setJobTitle(QString::fromUtf8(c.title));
        ASSERT_TRUE(operation.runOperation());
        const auto shown = answers.shown(testing_support::Answers::Step::Kind::PrintDialog);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front().title, QString::fromUtf8(c.offered));
    }
}

// Zero pages is also what a view built on LayoutManager reports when its layout is refused for
// lack of room, hence the wording of the message.
TEST(PrintOperation, NoPagesIsRefusedWithAMessageAndNoFile) {
    testing_support::Answers answers;
    answers.pressButton("OK");
    NumberedPages view(0);
    PrintOperation operation(&view, a4());
    operation.setShowsPrintPanel(false);
    const QString path = pdfIn("none.pdf");
    operation.setOutputFile(path);
    EXPECT_FALSE(operation.runOperation());
    const auto alerts = answers.shown(testing_support::Answers::Step::Kind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "The paper is too small to print on.");
    EXPECT_FALSE(QFile::exists(path));
}

// The progress dialog of the job that is running, if any.
QProgressDialog* shownProgress() {
    // Qt lists hidden top-level windows too, so a null result means that the dialog is gone and
    // not merely out of sight.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(widget);
            progress && progress->objectName() == QLatin1String("printProgress"))
            return progress;
    return nullptr;
}

// The pages' progress is followed as they print; Cancel stops the job between two pages, leaves
// no file and shows no failure.
TEST(PrintOperation, AJobShowsItsProgressAndCancelLeavesNothingPrinted) {
    testing_support::Answers answers;
    struct Watched : NumberedPages {
        using NumberedPages::NumberedPages;
        void drawPageBorder(QPainter& painter, const QSizeF& border) override {
            NumberedPages::drawPageBorder(painter, border);
            QProgressDialog* progress = shownProgress();
            // A fatal assertion returns from this method only; the job goes on, and the count of
            // recorded pairs then fails the test as well.
            ASSERT_NE(progress, nullptr);
            // Recorded before any cancel, because cancelling resets the dialog and its value with
            // it.
            progressSeen.push_back({progress->value(), progress->maximum()});
            if (int(progressSeen.size()) == cancelAt) progress->cancel();
        }
        std::vector<std::pair<int, int>> progressSeen;
        // The page, counted from 1, during which Cancel is pressed. At 0 it never matches, as the
        // list already holds one entry when it is compared.
        int cancelAt = 0;
    };
    // Both rounds use the same file name and the complete job goes first, so the cancelled one
    // must not leave that earlier output in place either.
    for (const int cancelAt : {0, 3}) {
        SCOPED_TRACE(cancelAt);
        Watched view(6);
        view.cancelAt = cancelAt;
        PrintOperation operation(&view, a4());
        operation.setShowsPrintPanel(false);
        const QString path = pdfIn("watched.pdf");
        operation.setOutputFile(path);
        EXPECT_EQ(operation.runOperation(), cancelAt == 0);
        EXPECT_FALSE(operation.error().isSet());
        EXPECT_EQ(QFile::exists(path), cancelAt == 0);
        const int drawn = cancelAt == 0 ? 6 : cancelAt;
        ASSERT_EQ(int(view.progressSeen.size()), drawn);
        // The value counts the pages finished before the current one: cancelling on the third page
        // leaves (0, 6), (1, 6) and (2, 6), with the third page's border still drawn.
        for (int page = 0; page < drawn; ++page)
            EXPECT_EQ(view.progressSeen[page], std::make_pair(page, 6));
        EXPECT_EQ(shownProgress(), nullptr);
        EXPECT_TRUE(answers.shown(testing_support::Answers::Step::Kind::Alert).empty());
    }
}

// Cancel while a long table is laid out for printing: no pages, no file and no failure shown.
TEST(PrintOperation, CancelWhileThePagesAreLaidOutPrintsNothing) {
    testing_support::Answers answers;
    struct LongTable : NumberedPages {
        LongTable()
            : NumberedPages(0) {
            auto table = std::make_shared<kit::text::TextTable>(1);
            for (int row = 0; row < 1000; ++row) {
                auto block = std::make_shared<kit::text::TableBlock>(table, row, 1, 0, 1);
                auto style = std::make_shared<kit::text::ParagraphStyle>();
                style->textBlocks = {block};
                kit::text::Attributes attributes;
                attributes.paragraphStyle = style;
                text.append(QStringLiteral("row %1\n").arg(row), attributes);
            }
        }
        // The layout happens inside this call. The view opens no LongJob itself, so the wait
        // succeeds only if one is already running when the operation asks for the page count. The
        // ten-second limit keeps a missing dialog from hanging the test.
        int pageCount() override {
            // The user cancels as soon as the job's progress shows.
            QElapsedTimer waited;
            waited.start();
            while (!laying() && waited.elapsed() < 10000) {
                kit::text::LongJob::step(0, 1);
                QThread::msleep(5);
            }
            if (QProgressDialog* progress = laying()) progress->cancel();
            QThread::msleep(40);
            laidOut = manager.layOut(text, QSizeF(300, 200), 10);
            return manager.containerCount();
        }
        static QProgressDialog* laying() {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(widget);
                    progress && progress->objectName() == QLatin1String("longJobProgress"))
                    return progress;
            return nullptr;
        }
        kit::text::AttributedString text;
        kit::text::LayoutManager manager;
        // Starts as true so that the test's check for false passes only if layOut really ran and
        // gave up.
        bool laidOut = true;
    };
    LongTable view;
    PrintOperation operation(&view, a4());
    operation.setShowsPrintPanel(false);
    const QString path = pdfIn("cancelled.pdf");
    operation.setOutputFile(path);
    EXPECT_FALSE(operation.runOperation());
    EXPECT_FALSE(view.laidOut);
    EXPECT_TRUE(view.manager.wasCancelled());
    EXPECT_EQ(view.manager.containerCount(), 0);
    EXPECT_FALSE(operation.error().isSet());
    EXPECT_FALSE(QFile::exists(path));
    // Zero pages normally brings up an alert; after a cancel the same count has to stay silent.
    EXPECT_TRUE(answers.shown(testing_support::Answers::Step::Kind::Alert).empty());
}

// Composing that takes a while shows its progress, serves the window and stops at Cancel; a short
// one never shows a dialog.
TEST(LongJob, ShowsItsProgressOnceItTakesAWhileAndStopsAtCancel) {
    const auto dialog = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget);
                progress && progress->objectName() == QLatin1String("longJobProgress"))
                return progress;
        // The cast gives both returns the same type, which the lambda needs to deduce its result.
        return static_cast<QProgressDialog*>(nullptr);
    };
    {
        // The inner scope ends this job before the next one starts. Its hundred steps finish
        // quickly, so no dialog may exist even while the job is still open.
        kit::text::LongJob quick(QStringLiteral("Preparing"), nullptr);
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(kit::text::LongJob::step(i, 100));
        EXPECT_EQ(dialog(), nullptr);
    }
    kit::text::LongJob job(QStringLiteral("Preparing"), nullptr);
    int served = 0;
    // A zero timer fires only when events are processed. Nothing here runs an event loop, so the
    // count reaches 1 only if the steps handle events themselves.
    QTimer::singleShot(0, [&] { ++served; });
    QElapsedTimer waited;
    waited.start();
    while (!dialog() && waited.elapsed() < 10000) {
        ASSERT_TRUE(kit::text::LongJob::step(250, 1000));
        QThread::msleep(5);
    }
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(served, 1);
    // Step 250 of 1000 is a quarter. Comparing with the dialog's own maximum keeps the test
    // independent of the scale the dialog uses.
    EXPECT_EQ(dialog()->value(), dialog()->maximum() / 4);
    dialog()->cancel();
    QThread::msleep(40);
    EXPECT_FALSE(kit::text::LongJob::step(300, 1000));
    EXPECT_TRUE(job.wasCancelled());
}

TEST(PrintInfo, GeometryOfThePaper) {
    PrintInfo info = a4();
    info.setImageableInsets(QMarginsF(18, 18, 18, 25));
    EXPECT_EQ(info.paperSize(), QSizeF(595, 842));
    // Printers report the reachable area from the paper's bottom edge.
    EXPECT_EQ(info.imageablePageBounds(), QRectF(18, 25, 595 - 36, 842 - 43));
}

} // namespace

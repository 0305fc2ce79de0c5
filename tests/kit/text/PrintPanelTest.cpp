/*
 * Runs print operations over a small three-page view and checks what the print panel shows before
 * anything is printed. Each test first registers a handler for the window named printPanel and
 * only then calls runOperation. The handler plays the user: it waits for the preview to draw,
 * works the controls and ends by pressing Cancel. What it saw comes back through locals captured
 * by reference, while the view's own counter and orientation tell how often and how its pages were
 * drawn.
 */
#include "kit/text/PrintOperation.h"
#include "kit/ui/PagePreview.h"

#include "RealDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

namespace {

using kit::text::PrintOperation;
using testing_support::RealDialog;

// Three pages of 500 by 700 stacked downwards in one coordinate space. The two public fields
// record what the printing code asked for, so the tests can read it afterwards.
class Pages : public kit::text::PrintView {
public:
    int pageCount() override { return 3; }
    // Pages count from 1: page 1 starts at y 0, page 3 at y 1400.
    QRectF rectForPage(int page) override { return QRectF(0, (page - 1) * 700, 500, 700); }
    void drawRect(QPainter& painter, const QRectF& rect) override {
        // The mark starts at the top of the rectangle asked for; with a fixed y of 0 only the
        // first page would get one.
        painter.fillRect(QRectF(0, rect.y(), 200, 100), Qt::darkBlue);
        ++drawn;
    }
    void drawPageBorder(QPainter&, const QSizeF&) override {
        // Read from the running operation while a page is drawn, so this is the orientation in
        // force at that moment. With no current operation the last value stays.
        if (PrintOperation* operation = PrintOperation::current())
            orientation = operation->printInfo().orientation();
    }
    int drawn = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// The paper is set explicitly so that no test here depends on a default paper.
kit::text::PrintInfo onA4(QPageLayout::Orientation orientation = QPageLayout::Portrait) {
    kit::text::PrintInfo info;
    info.setPaper(QPageSize(QPageSize::A4));
    info.setOrientation(orientation);
    return info;
}

// The panel shows the pages as they will print before anything is printed, one at a time and
// each drawn only when shown, and offers the paper size and orientation; Cancel prints nothing.
TEST(PrintPanel, PreviewsThePagesOneAtATimeAndCancels) {
    Pages view;
    kit::text::PrintInfo info;
    info.setPaper(QPageSize(QPageSize::A4));
    PrintOperation operation(&view, info);
    operation.panelOptions().showsPaperSize = true;
    operation.panelOptions().showsOrientation = true;
    int previewed = 0, drawnForTheFirst = 0, drawnForTheLast = 0;
    bool offered = false;
    QString label;
    const auto user = RealDialog::window("printPanel", [&](QWidget* panel) {
        auto* preview = panel->findChild<kit::ui::PagePreview*>("printPreview");
        // A failed ASSERT_TRUE returns from this handler only, not from the test body around it.
        ASSERT_TRUE(preview);
        // The preview paints from the event loop, so the counter can be trusted only after waiting
        // for the first draw.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->pageCount() == 3 && view.drawn > 0; }));
        previewed = preview->pageCount();
        drawnForTheFirst = view.drawn;
        auto* next = panel->findChild<QAbstractButton*>("nextPageButton");
        next->click();
        // The two clicks follow each other without a wait, so page 2 is left again before it is
        // painted: the counter goes from 1 to 2, not to 3.
        next->click();
        EXPECT_FALSE(next->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.drawn > drawnForTheFirst; }));
        drawnForTheLast = view.drawn;
        label = panel->findChild<QLabel*>("pageLabel")->text();
        offered = panel->findChild<QPushButton*>("pageSetupButton") != nullptr;
        // A picture of the panel is written only when this variable names a folder; otherwise the
        // step is skipped.
        const QString shots = qEnvironmentVariable("QUIRELO_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            panel->grab().save(shots + "/print-panel.png");
        }
        panel->findChild<QPushButton*>("cancelButton")->click();
    });
    // The handler runs during this call, so the locals checked below are filled once it returns.
    EXPECT_FALSE(operation.runOperation());
    EXPECT_EQ(previewed, 3);
    EXPECT_EQ(drawnForTheFirst, 1);
    EXPECT_EQ(drawnForTheLast, 2); // the page turned to, not the one skipped
    EXPECT_EQ(label, "Page 3 of 3");
    EXPECT_TRUE(offered);
}

// A document that keeps its orientation prints in it even when the user turns the page in the
// panel or the platform's dialogs; another one follows the user.
TEST(PrintPanel, AKeptOrientationOutlivesTheUsersChoice) {
    for (bool keeps : {true, false}) {
        SCOPED_TRACE(keeps);
        Pages view;
        PrintOperation operation(&view, onA4(QPageLayout::Landscape));
        operation.setKeepsOrientation(keeps);
        QPageLayout::Orientation seen = QPageLayout::Landscape;
        const auto user = RealDialog::window("printPanel", [&](QWidget* panel) {
            auto* preview = panel->findChild<kit::ui::PagePreview*>("printPreview");
            ASSERT_TRUE(preview);
            EXPECT_TRUE(QTest::qWaitFor([&] { return view.drawn >= 1; }));
            // Taken before the page is turned: waiting for a count above it proves that the
            // orientation read next comes from a fresh draw, not from the first one.
            const int before = view.drawn;
            preview->printer().setPageOrientation(QPageLayout::Portrait); // as the page setup would
            preview->updatePreview();
            EXPECT_TRUE(QTest::qWaitFor([&] { return view.drawn > before; }));
            seen = view.orientation;
            panel->findChild<QPushButton*>("cancelButton")->click();
        });
        operation.runOperation();
        // The document starts in landscape and the user turns to portrait, so the draw after the
        // turn shows whose choice won.
        EXPECT_EQ(seen, keeps ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
}

// The page setup offers the orientation only to a document that lets the user choose it.
TEST(PrintPanel, ThePageSetupOffersTheOrientationOnlyWhenAsked) {
    for (bool shows : {true, false}) {
        SCOPED_TRACE(shows);
        Pages view;
        PrintOperation operation(&view, onA4());
        operation.panelOptions().showsPaperSize = true;
        operation.panelOptions().showsOrientation = shows;
        // Both start as the opposite of what is expected, so the checks fail if the page setup
        // handler never runs.
        bool landscape = !shows, paper = false;
        const auto user = RealDialog::window("printPanel", [&](QWidget* panel) {
            // Registered inside the outer handler, before the click that opens the second window,
            // and kept until the panel has been cancelled too.
            const auto setupUser = RealDialog::window("pageSetupPanel", [&](QWidget* setup) {
                auto* radio = setup->findChild<QWidget*>("landscape");
                // A missing control counts the same as a hidden one: either way the user is not
                // offered the choice.
                landscape = radio && radio->isVisible();
                auto* size = setup->findChild<QWidget*>("pageSizeCombo");
                paper = size && size->isVisible();
                static_cast<QDialog*>(setup)->reject();
            });
            panel->findChild<QPushButton*>("pageSetupButton")->click();
            panel->findChild<QPushButton*>("cancelButton")->click();
        });
        operation.runOperation();
        EXPECT_EQ(landscape, shows);
        EXPECT_TRUE(paper);
    }
}

} // namespace

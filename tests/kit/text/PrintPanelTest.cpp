#include "kit/text/PrintOperation.h"

#include "RealDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>

namespace {

using kit::text::PrintOperation;
using testing_support::RealDialog;

class Pages : public kit::text::PrintView {
public:
    int pageCount() override { return 3; }
    QRectF rectForPage(int page) override { return QRectF(0, (page - 1) * 700, 500, 700); }
    void drawRect(QPainter& painter, const QRectF& rect) override {
        painter.fillRect(QRectF(0, rect.y(), 200, 100), Qt::darkBlue);
        ++drawn;
    }
    void drawPageBorder(QPainter&, const QSizeF&) override {
        if (PrintOperation* operation = PrintOperation::current())
            orientation = operation->printInfo().orientation();
    }
    int drawn = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

kit::text::PrintInfo onA4(QPageLayout::Orientation orientation = QPageLayout::Portrait) {
    kit::text::PrintInfo info;
    info.setPaper(QPageSize(QPageSize::A4));
    info.setOrientation(orientation);
    return info;
}

// The panel shows the pages as they will print before anything is printed, and offers the paper
// size and orientation; Cancel prints nothing.
TEST(PrintPanel, PreviewsThePagesAndCancels) {
    Pages view;
    kit::text::PrintInfo info;
    info.setPaper(QPageSize(QPageSize::A4));
    PrintOperation operation(&view, info);
    operation.panelOptions().showsPaperSize = true;
    operation.panelOptions().showsOrientation = true;
    int previewed = 0;
    bool offered = false;
    const auto user = RealDialog::window("printPanel", [&](QWidget* panel) {
        auto* preview = panel->findChild<QPrintPreviewWidget*>("printPreview");
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->pageCount() == 3; }));
        previewed = preview->pageCount();
        offered = panel->findChild<QPushButton*>("pageSetupButton") != nullptr;
        const QString shots = qEnvironmentVariable("QUIRELO_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            panel->grab().save(shots + "/print-panel.png");
        }
        panel->findChild<QPushButton*>("cancelButton")->click();
    });
    EXPECT_FALSE(operation.runOperation());
    EXPECT_EQ(previewed, 3);
    EXPECT_TRUE(offered);
    EXPECT_GE(view.drawn, 3); // drawn for the preview only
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
            auto* preview = panel->findChild<QPrintPreviewWidget*>("printPreview");
            EXPECT_TRUE(QTest::qWaitFor([&] { return view.drawn >= 3; }));
            const int before = view.drawn;
            preview->setPortraitOrientation(); // as the page setup would
            EXPECT_TRUE(QTest::qWaitFor([&] { return view.drawn >= before + 3; }));
            seen = view.orientation;
            panel->findChild<QPushButton*>("cancelButton")->click();
        });
        operation.runOperation();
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
        bool landscape = !shows, paper = false;
        const auto user = RealDialog::window("printPanel", [&](QWidget* panel) {
            const auto setupUser = RealDialog::window("pageSetupPanel", [&](QWidget* setup) {
                auto* radio = setup->findChild<QWidget*>("landscape");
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

#include "kit/text/PrintOperation.h"

#include "ShownPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using kit::text::PrintOperation;

class Pages : public kit::text::PrintView {
public:
    int pageCount() override { return 3; }
    QRectF rectForPage(int page) override { return QRectF(0, (page - 1) * 700, 500, 700); }
    void drawRect(QPainter& painter, const QRectF& rect) override {
        painter.fillRect(QRectF(0, rect.y(), 200, 100), Qt::darkBlue);
        ++drawn;
    }
    void drawPageBorder(QPainter&, const QSizeF&) override {}
    int drawn = 0;
};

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
    QTimer::singleShot(0, [&] {
        QWidget* panel = shownPanel("printPanel");
        ASSERT_TRUE(panel);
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

} // namespace

/*
 * Checks that a split view turns its delegate's rules into pane limits and keeps them when
 * resized, positioned from code or dragged. The fixture sets the delegate and the widths of three
 * panes before showing the split, and each test then moves a divider or the outer edge and reads
 * the sizes back.
 */
#include "kit/ui/SplitView.h"

#include <QSplitterHandle>
#include <QTest>
#include <gtest/gtest.h>

using kit::ui::SplitView;

namespace {

// Navigator, grid and info pane: the grid never collapses nor falls below 328, the navigator keeps
// 128 and the info pane 384, and only the grid takes a change of width.
class Rules : public kit::ui::SplitViewDelegate {
public:
    bool splitViewCanCollapseSubview(SplitView*, int index) override { return index != 1; }
    // The proposed value is the lowest place the divider could take, so adding a width reserves it
    // for the pane before the divider: 128 for pane 0, 328 for pane 1.
    double splitViewConstrainMinCoordinate(SplitView*, double proposed, int divider) override {
        return proposed + (divider == 0 ? 128 : 328);
    }
    // Works from the other end, reserving room for the pane after the divider. Divider 0 therefore
    // subtracts the grid's 328, the same minimum as above, and the two must stay equal.
    double splitViewConstrainMaxCoordinate(SplitView*, double proposed, int divider) override {
        return proposed - (divider == 0 ? 328 : 384);
    }
    bool splitViewShouldAdjustSizeOfSubview(SplitView*, int index) override { return index == 1; }
};

class Split : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i)
            split.addWidget(new QWidget);
        split.setDelegate(&rules);
        split.setPaneWidths({256, 600, 400});
        // The panes add up to 256 + 600 + 400 = 1256, and the two handles need their own width.
        // With any other total the panes would have to be stretched or squeezed.
        split.resize(1256 + 2 * split.handleWidth(), 300);
        split.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&split));
    }
    Rules rules;
    SplitView split;
};

} // namespace

TEST_F(Split, TheDelegatesRulesBecomeThePanesLimits) {
    EXPECT_EQ(split.widget(0)->minimumWidth(), 128);
    EXPECT_EQ(split.widget(1)->minimumWidth(), 328);
    EXPECT_EQ(split.widget(2)->minimumWidth(), 384);
    EXPECT_TRUE(split.isCollapsible(0));
    EXPECT_FALSE(split.isCollapsible(1));
    EXPECT_TRUE(split.isCollapsible(2));
    EXPECT_EQ(split.sizes(), QList<int>({256, 600, 400}));
}

TEST_F(Split, GrowingTheSplitWidensOnlyThePaneThatAdjusts) {
    split.resize(split.width() + 200, 300);
    // The grid takes all of the extra 200, going from 600 to 800.
    ASSERT_TRUE(QTest::qWaitFor([&] { return split.sizes().at(1) == 800; }));
    EXPECT_EQ(split.sizes().at(0), 256);
    EXPECT_EQ(split.sizes().at(2), 400);
}

TEST_F(Split, PositionsCollapseAndReopenPanes) {
    // The position comes first, then the divider. The collapsed pane's 256 goes to the grid,
    // making 600 + 256 = 856.
    split.setPosition(0, 0);
    EXPECT_TRUE(split.isSubviewCollapsed(0));
    EXPECT_EQ(split.sizes().at(0), 0);
    EXPECT_EQ(split.sizes().at(1), 856);
    split.setPosition(256, 0);
    EXPECT_FALSE(split.isSubviewCollapsed(0));
    EXPECT_EQ(split.sizes().at(0), 256);
    EXPECT_EQ(split.position(0), 256);
    // Positions set before the split is shown are kept until it is.
    SplitView hidden;
    for (int i = 0; i < 3; ++i)
        hidden.addWidget(new QWidget);
    hidden.setDelegate(&rules);
    hidden.setPaneWidths({256, 600, 400});
    hidden.setPosition(0, 0);
    EXPECT_TRUE(hidden.isSubviewCollapsed(0));
    hidden.resize(1300, 200);
    hidden.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
    EXPECT_EQ(hidden.sizes().at(0), 0);
}

TEST_F(Split, DraggingStopsAtTheLimitsOrCollapses) {
    // QSplitter counts a handle for each pane and keeps handle 0 hidden, so handle 1 is the
    // divider between navigator and grid.
    QSplitterHandle* divider = split.handle(1);
    const auto drag = [&](int toX) {
        const QPoint start = divider->rect().center();
        QTest::mousePress(divider, Qt::LeftButton, {}, start);
        // Built by hand so that the move carries the left button as held. The target is given in
        // the split's coordinates and mapped anew for the release, because the divider has moved
        // by then.
        QMouseEvent move(QEvent::MouseMove, QPointF(divider->mapFrom(&split, QPoint(toX, 100))),
                         divider->mapToGlobal(divider->mapFrom(&split, QPoint(toX, 100))), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(divider, &move);
        QTest::mouseRelease(divider, Qt::LeftButton, {}, divider->mapFrom(&split, QPoint(toX, 100)));
    };
    // 100 is just short of the navigator's minimum, so the divider stops at 128, whereas the drag
    // to 5 further down goes far enough to collapse it.
    drag(100);
    EXPECT_EQ(split.sizes().at(0), 128);
    drag(1200); // the grid keeps its least width
    EXPECT_GE(split.sizes().at(1), 328);
    drag(5); // far left: the navigator collapses
    EXPECT_EQ(split.sizes().at(0), 0);
}

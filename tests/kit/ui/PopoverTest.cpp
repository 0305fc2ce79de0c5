/*
 * Checks where a popover appears beside a control, when its content is loaded and what closes it.
 * The fixture puts a button in a small window and hands the popover a content controller; the
 * tests place the window, show the popover and compare its frame with the button's rectangle, both
 * in global coordinates. The window has to be exposed first, so showWindowAt precedes the showing.
 * Positions near the edges are worked out from the real screen, so the cases hold for different
 * screen sizes.
 */
#include "ui_SampleView.h"

#include "kit/ui/FormViewController.h"
#include "kit/ui/Popover.h"

#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Counts how often its view was loaded, which shows that loading waits for the first use and is
// not repeated.
class Content : public kit::ui::FormViewController<Ui::SampleView> {
public:
    int loads = 0;

protected:
    void viewDidLoad() override { ++loads; }
};

class PopoverTest : public ::testing::Test {
protected:
    PopoverTest() {
        auto content = std::make_unique<Content>();
        // The plain pointer is taken before ownership moves to the popover and stays good only
        // while the popover keeps this controller. The local hides the member, hence this->.
        this->content = content.get();
        popover.setContentViewController(std::move(content));
        window.resize(300, 200);
        // The window owns the button as its child, so the fixture never deletes it.
        button = new QPushButton("Pick", &window);
        button->setGeometry(100, 20, 80, 30);
    }

    // The popover is a window of its own with a geometry in screen coordinates, so the button's
    // corner is mapped there before comparing.
    QRect buttonOnScreen() const { return QRect(button->mapToGlobal(QPoint(0, 0)), button->size()); }

    void showWindowAt(const QPoint& topLeft) {
        window.move(topLeft);
        window.show();
        // Before the window is exposed its position on the screen may not be final, and the
        // button's mapped position depends on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    kit::ui::Popover popover;
    Content* content = nullptr;
    QWidget window;
    QPushButton* button = nullptr;
};

TEST_F(PopoverTest, ShowsItsContentOnThePreferredSide) {
    showWindowAt(QPoint(50, 50));
    EXPECT_FALSE(content->isViewLoaded()) << "the content's view waits for the first showing";

    popover.showRelativeToRect(button->rect(), button, Qt::BottomEdge);

    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(content->loads, 1);
    EXPECT_TRUE(popover.isAncestorOf(content->view()));
    EXPECT_GE(content->view()->width(), 200) << "the size the form was designed with";
    EXPECT_GE(content->view()->height(), 120);
    const QRect target = buttonOnScreen();
    // QRect's bottom is the last row inside it. A button at y 20 and 30 high ends at 49, so a
    // popover touching it without overlap starts at 50.
    EXPECT_EQ(popover.geometry().top(), target.bottom() + 1);
    // Centres of even widths are rounded to whole pixels, so one pixel of difference is allowed.
    EXPECT_NEAR(popover.geometry().center().x(), target.center().x(), 1);

    popover.performClose();
    popover.showRelativeToRect(button->rect(), button, Qt::RightEdge);
    EXPECT_EQ(popover.geometry().left(), buttonOnScreen().right() + 1);
    // The second showing reuses the view already loaded.
    EXPECT_EQ(content->loads, 1);
}

TEST_F(PopoverTest, TakesTheOppositeSideWhenThePreferredHasNoRoom) {
    const QRect screen = window.screen()->availableGeometry();
    // The button ends about 50 pixels below the window's top, which leaves some 10 below it: too
    // few for a form at least 120 high.
    showWindowAt(QPoint(screen.left() + 50, screen.bottom() - 60));

    popover.showRelativeToRect(button->rect(), button, Qt::BottomEdge);

    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(popover.geometry().bottom(), buttonOnScreen().top() - 1);
    EXPECT_TRUE(screen.contains(popover.geometry()));
}

// Wherever the control stands and however large the content, the popover stays on the screen and
// leaves the control uncovered, so that the next click on it reaches it.
TEST_F(PopoverTest, StaysOnTheScreenBesideItsControl) {
    const QRect screen = window.screen()->availableGeometry();
    struct Case {
        const char* where;
        QPoint windowAt; // from the screen's top-left corner
        Qt::Edge preferred;
        QSize content;
        std::optional<Qt::Edge> side; // where it must go; none: any side that keeps the rules
    };
    // Puts the button near mid-height. On a screen 800 high this is 360 and the button spans 380
    // to 409, so the 440-high content of the tall cases fits neither above nor below.
    const int middle = screen.height() / 2 - 40;
    // The last case leaves only 20 pixels of the screen free each way, so no side can hold it and
    // just the general rules are checked.
    const Case cases[] = {
        {"room on the preferred side", {50, 50}, Qt::BottomEdge, {300, 200}, Qt::BottomEdge},
        {"no room below", {50, screen.height() - 60}, Qt::BottomEdge, {300, 200}, Qt::TopEdge},
        {"no room above", {50, 0}, Qt::TopEdge, {300, 200}, Qt::BottomEdge},
        {"too tall for above and below",
         {50, middle},
         Qt::TopEdge,
         {300, screen.height() / 2 + 40},
         Qt::RightEdge},
        {"by the right edge, too tall",
         {screen.width() - 200, middle},
         Qt::TopEdge,
         {300, screen.height() / 2 + 40},
         Qt::LeftEdge},
        {"larger than any side",
         {screen.width() / 2 - 140, middle},
         Qt::BottomEdge,
         {screen.width() - 20, screen.height() - 20},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        kit::ui::Popover shown;
        auto made = std::make_unique<Content>();
        // Asking for the view loads it, so the size is in place before the popover measures its
        // content.
        made->view()->resize(c.content);
        shown.setContentViewController(std::move(made));
        showWindowAt(screen.topLeft() + c.windowAt);

        shown.showRelativeToRect(button->rect(), button, c.preferred);

        ASSERT_TRUE(shown.isShown());
        const QRect frame = shown.geometry();
        const QRect target = buttonOnScreen();
        EXPECT_TRUE(screen.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Checked for each case, also where no side is prescribed.
        EXPECT_FALSE(frame.intersects(target));
        // The height is compared only here: content larger than any side cannot be shown whole.
        if (c.side) {
            switch (*c.side) {
            case Qt::BottomEdge:
                EXPECT_EQ(frame.top(), target.bottom() + 1);
                break;
            case Qt::TopEdge:
                EXPECT_EQ(frame.bottom(), target.top() - 1);
                break;
            case Qt::RightEdge:
                EXPECT_EQ(frame.left(), target.right() + 1);
                break;
            case Qt::LeftEdge:
                EXPECT_EQ(frame.right(), target.left() - 1);
                break;
            }
            EXPECT_GE(frame.height(), c.content.height()) << "a side with room shows it whole";
        }
        shown.performClose();
    }
}

TEST_F(PopoverTest, ClosesWhenTheProgramOrAClickOutsideClosesIt) {
    showWindowAt(QPoint(50, 50));
    // Connected before the first showing, so no signal is missed.
    QSignalSpy closed(&popover, &kit::ui::Popover::closed);

    popover.showRelativeToRect(button->rect(), button, Qt::BottomEdge);
    popover.performClose();
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(closed.count(), 1);

    popover.showRelativeToRect(button->rect(), button, Qt::BottomEdge);
    // The click below is meant for a popover that is already up, so its window is waited for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    // The point lies inside the 300 by 200 window but well away from the button, so this is a
    // click outside and not a press of the control.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 190));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover.isShown(); }, 1000));
    // One signal for each of the two closings, whichever way they came about.
    EXPECT_EQ(closed.count(), 2);
}

} // namespace

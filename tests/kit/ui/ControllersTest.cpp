/*
 * Checks that window and view controllers build their form's widget lazily, once, and own it
 * afterwards. Asking for the window or view triggers the build: the form is set up, the
 * connections are made, then the loading hook runs, and later requests return the same widget.
 * Small subclasses record those hooks so the tests can read their order and number. The ownership
 * tests destroy either side first, since a widget placed in a window also has a Qt parent that may
 * delete it.
 */
#include "ui_SampleView.h"
#include "ui_SampleWindow.h"

#include "kit/ui/FormViewController.h"
#include "kit/ui/FormWindowController.h"

#include <QMainWindow>
#include <QStackedWidget>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

// The widget type comes from the form itself, so a controller of a main window form makes a
// QMainWindow and one of a plain form makes a QWidget.
static_assert(std::is_same_v<kit::ui::FormWidget<Ui::SampleWindow>, QMainWindow>);
static_assert(std::is_same_v<kit::ui::FormWidget<Ui::SampleView>, QWidget>);

// Reads like a window file: outlets from the form, its connections, then the controller's own loading.
class SampleWindowController : public kit::ui::FormWindowController<Ui::SampleWindow> {
public:
    QStringList steps;

protected:
    void connectForm() override {
        // Records whether the form had filled in its outlets by the time this hook ran. Connecting
        // before that would use a null label and button.
        steps << (ui.titleLabel ? "connected with outlets" : "connected without outlets");
        // The label is the context object, so the connection ends with the label the lambda writes
        // to.
        QObject::connect(ui.actionButton, &QPushButton::clicked, ui.titleLabel,
                         [this] { ui.titleLabel->setText("acted"); });
    }
    void windowDidLoad() override { steps << "loaded"; }
};

class SampleViewController : public kit::ui::FormViewController<Ui::SampleView> {
public:
    int loads = 0;

protected:
    void viewDidLoad() override { ++loads; }
};

TEST(WindowControllers, MakeTheWindowOnceOnFirstUse) {
    SampleWindowController controller;
    EXPECT_FALSE(controller.isWindowLoaded());
    EXPECT_TRUE(controller.steps.isEmpty());

    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(qobject_cast<QMainWindow*>(window));
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(controller.isWindowLoaded());
    EXPECT_EQ(controller.steps, QStringList({"connected with outlets", "loaded"}));

    QTest::mouseClick(window->findChild<QPushButton*>("actionButton"), Qt::LeftButton);
    EXPECT_EQ(window->findChild<QLabel*>("titleLabel")->text(), "acted");
}

TEST(WindowControllers, ShowHideAndClose) {
    SampleWindowController controller;
    // Neither call may build the window just to put it away.
    controller.close();
    controller.hideWindow();
    EXPECT_FALSE(controller.isWindowLoaded()) << "hiding or closing never made the window";

    controller.showWindow();
    ASSERT_TRUE(controller.isWindowLoaded());
    EXPECT_TRUE(controller.window()->isVisible());
    controller.hideWindow();
    EXPECT_FALSE(controller.window()->isVisible());
    controller.showWindow();
    controller.close();
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(controller.steps.count("loaded"), 1);
}

TEST(WindowControllers, APlainOneOfAFormAndOneWithoutWindow) {
    kit::ui::FormWindowController<Ui::SampleWindow> plain;
    ASSERT_NE(plain.window(), nullptr);
    EXPECT_EQ(plain.window()->windowTitle(), "Sample");

    // The base controller has no form, so its window stays null and showing it does nothing.
    kit::ui::WindowController none;
    EXPECT_EQ(none.window(), nullptr);
    none.showWindow();
    EXPECT_FALSE(none.isWindowLoaded());
}

TEST(WindowControllers, OwnTheirWindow) {
    QPointer<QWidget> window;
    {
        SampleWindowController controller;
        window = controller.window();
    }
    EXPECT_TRUE(window.isNull());

    SampleWindowController controller;
    // Deleting the window behind the controller's back must be noticed, or the controller would
    // delete it again when it goes out of scope.
    delete controller.window();
    EXPECT_FALSE(controller.isWindowLoaded());
}

TEST(ViewControllers, MakeTheViewOnceOnFirstUse) {
    SampleViewController controller;
    EXPECT_FALSE(controller.isViewLoaded());
    QWidget* view = controller.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(controller.loads, 1);
    EXPECT_NE(view->findChild<QLineEdit*>("nameField"), nullptr);
}

// A section's view and toolbar live in the window that shows them, but belong to the section.
TEST(ViewControllers, OwnTheirViewAndToolbarWhileAWindowShowsThem) {
    QMainWindow window;
    auto* stack = new QStackedWidget;
    window.setCentralWidget(stack);
    QPointer<QWidget> view;
    QPointer<QToolBar> toolbar;
    {
        // The controller dies before the window here. The stack and the window have become the Qt
        // parents of the view and toolbar, yet both must go with the controller, leaving the stack
        // with no page.
        SampleViewController controller;
        controller.setTitle("Artworks");
        controller.setToolbar(new QToolBar);
        EXPECT_EQ(controller.title(), "Artworks");
        view = controller.view();
        toolbar = controller.toolbar();
        stack->addWidget(view);
        window.addToolBar(toolbar);
        EXPECT_EQ(stack->count(), 1);
    }
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(toolbar.isNull());
    EXPECT_EQ(stack->count(), 0);

    // The other way round: the window goes first, and the controller is left with nothing to delete.
    SampleViewController controller;
    {
        QMainWindow other;
        other.setCentralWidget(controller.view());
    }
    EXPECT_FALSE(controller.isViewLoaded());
}

} // namespace

#include "kit/ui/Application.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using kit::ui::Application;

namespace {

// One notch of the wheel, turned towards the user, over the middle of the control.
void turnWheel(QWidget* control) {
    const QPointF centre = QRectF(control->rect()).center();
    QWheelEvent notch(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &notch);
}

// A form much taller than the pane that scrolls it, with one control of each kind; the focus is in
// the text field above them.
struct ScrolledForm {
    QScrollArea area;
    QLineEdit* title = new QLineEdit;
    QComboBox* combo = new QComboBox;
    QSpinBox* spin = new QSpinBox;
    QDateEdit* date = new QDateEdit(QDate(2027, 1, 5));

    ScrolledForm() {
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        combo->addItems({"Paintings", "Drawings", "Prints"});
        spin->setValue(40);
        for (QWidget* control : {static_cast<QWidget*>(title), static_cast<QWidget*>(combo),
                                 static_cast<QWidget*>(spin), static_cast<QWidget*>(date)})
            layout->addWidget(control);
        layout->addSpacing(2000);
        area.setWidget(form);
        area.setWidgetResizable(true);
        area.resize(300, 200);
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.activateWindow();
        title->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }));
    }
    int scrolled() const { return area.verticalScrollBar()->value(); }
};

} // namespace

TEST(WheelGuard, AnUnfocusedControlInAScrolledFormLetsThePaneScroll) {
    Application application;
    ScrolledForm f;
    turnWheel(f.combo);
    EXPECT_EQ(f.combo->currentIndex(), 0);
    EXPECT_GT(f.scrolled(), 0);
    const int afterCombo = f.scrolled();
    turnWheel(f.spin);
    turnWheel(f.date);
    EXPECT_EQ(f.spin->value(), 40);
    EXPECT_EQ(f.date->date(), QDate(2027, 1, 5));
    EXPECT_GT(f.scrolled(), afterCombo);
    // Pointing at the control with the wheel does not hand it the focus.
    EXPECT_NE(f.combo->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
}

TEST(WheelGuard, AFocusedControlTakesTheWheel) {
    Application application;
    ScrolledForm f;
    f.combo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.combo->hasFocus(); }));
    turnWheel(f.combo);
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_EQ(f.scrolled(), 0);
}

TEST(WheelGuard, AControlOutsideAScrolledFormKeepsTheWheel) {
    Application application;
    QSpinBox spin;
    spin.setValue(40);
    spin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spin));
    turnWheel(&spin);
    EXPECT_EQ(spin.value(), 39);
}

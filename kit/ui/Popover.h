#pragma once

#include "kit/ui/ViewController.h"

#include <QFrame>

#include <memory>

namespace kit::ui {

// A transient panel beside a spot of a view, showing the view of its content controller. It closes
// when the user clicks anywhere outside it, presses Escape, or the program closes it.
class Popover : public QFrame {
    Q_OBJECT
public:
    explicit Popover(QWidget* parent = nullptr);

    ViewController* contentViewController() const { return content_.get(); }
    // The popover keeps the controller; its view is made when the popover first shows.
    void setContentViewController(std::unique_ptr<ViewController> controller);

    // Shows beside `rect` (in `view`'s coordinates) and inside the screen, never over `rect`: on
    // the preferred side, else the opposite one, else across; at the content's size when a side has
    // room for it, else shrunk to the roomiest side.
    void showRelativeToRect(const QRect& rect, QWidget* view, Qt::Edge preferredEdge);
    void performClose();
    bool isShown() const { return isVisible(); }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void placeContent();

    std::unique_ptr<ViewController> content_;
    QSize designed_;
};

} // namespace kit::ui

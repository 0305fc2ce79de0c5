#pragma once

#include <QObject>

namespace kit::ui {

// Installed on the application: combo boxes and spin boxes (dates too) inside a scroll area take
// the mouse wheel only once they have the keyboard focus; otherwise the wheel scrolls the area
// under them, so scrolling a long form never changes a value on the way. Turning the wheel over
// such a control does not give it the focus either.
class WheelGuard : public QObject {
public:
    explicit WheelGuard(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kit::ui

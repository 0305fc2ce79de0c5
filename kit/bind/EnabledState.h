#pragma once

class QWidget;

namespace kit::bind {

// Several bindings may each want a control disabled (an "enabled" binding, a value binding with
// nothing selected): the control is enabled only while none of them does.
void setEnabledFor(QWidget* widget, const void* reason, bool enabled);
// Forgets a reason that goes (a binding ending).
void forgetEnabledReason(QWidget* widget, const void* reason);

} // namespace kit::bind

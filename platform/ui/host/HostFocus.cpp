// Which hosted control edits: one at a time per host, the keyboard following it.

#include "platform/ui/host/HostImpl.hpp"

namespace ui {

// Focusing the control that already has focus does nothing. The previous control is told it lost
// focus before the new one gets widget focus; null only unfocuses.
void HostImpl::focus(HostedControl* control) {
    if (focused_ == control)
        return;
    HostedControl* previous = focused_;
    focused_ = control;
    if (previous)
        previous->hostFocusChanged(false);
    if (control) {
        if (QWidget* target = control->focusTarget())
            target->setFocus(Qt::OtherFocusReason);
        control->hostFocusChanged(true);
    }
}

void HostImpl::unfocus(HostedControl* control) {
    // Only the focused control can be unfocused; a call for any other is ignored.
    if (focused_ != control || !control)
        return;
    focused_ = nullptr;
    if (QWidget* target = control->focusTarget())
        target->clearFocus();
    control->hostFocusChanged(false);
}

void HostImpl::endEditing() {
    unfocus(focused_);
}

// Clears focus without notifying the control, for one that is going away.
void HostImpl::forget(HostedControl* control) {
    if (focused_ == control)
        focused_ = nullptr;
}

}  // namespace ui

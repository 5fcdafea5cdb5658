#pragma once
// Work a window's first frame does not need runs after that frame: on a turn of the event loop
// after the first paint of the window or of any widget inside it. A window that is never shown
// never runs it; one shown later runs it after its first frame then.

#include <functional>

class QWidget;

namespace ui {

void afterFirstFrame(QWidget& window, std::function<void()> work);

}  // namespace ui

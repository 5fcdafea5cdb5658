#pragma once
// A key pressed as the window system delivers it: to the widget with the keyboard focus (the
// editing field, or the window itself when none edits), which passes what it leaves unhandled on
// to the window: Escape closes what is on top; the paging keys scroll the list.
//     ui::pressKey(host, Qt::Key_Escape);

#include "platform/ui/testing/TestHost.hpp"

namespace ui {

void pressKey(TestHost& host, int qtKey);

}  // namespace ui

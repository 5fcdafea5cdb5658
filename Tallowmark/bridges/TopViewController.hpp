#pragma once
// Where a free-standing presentation goes: the window in front and the topmost layer on it
// (a sheet or cover above the conversation when one is shown).

namespace ui {
class Host;
class Node;
}  // namespace ui

namespace tallowmark {

// The window in front, or none when no window is up.
ui::Host* foregroundKeyWindow();
// The root of the topmost layer of that window (never none for a window with a root view).
ui::Node* topMostViewController(ui::Host& window);

}  // namespace tallowmark

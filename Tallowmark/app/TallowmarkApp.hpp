#pragma once
// The application: its delegate, its one window whose root is the conversation screen, and the
// four quick actions it installs each time that screen comes on screen.

#include <vector>

#include "Tallowmark/app/AppDelegate.hpp"
#include "platform/app/ShortcutItem.hpp"

namespace tallowmark {

class TallowmarkApp {
  public:
    TallowmarkApp() = default;

    AppDelegate& appDelegate() { return appDelegate_; }

    // Location, Reminder, Todo, Record, titles localized now.
    static std::vector<app::ShortcutItem> shortcutItems();
    static void installShortcutItems();

  private:
    AppDelegate appDelegate_;
};

}  // namespace tallowmark

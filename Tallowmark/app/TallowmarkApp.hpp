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

    // Prints the activation line whenever the program becomes active.
    static void watchActivation();

  private:
    AppDelegate appDelegate_;
};

}  // namespace tallowmark

#pragma once
// Turns a quick action chosen while the program runs into the notice its handlers wait for.

#include <optional>

#include "platform/app/SceneDelegate.hpp"

namespace tallowmark {

// The quick action most recently handed to the program, at launch or while running.
std::optional<app::ShortcutItem>& lastShortcutItem();

class CustomSceneDelegate : public app::SceneDelegate {
  public:
    void performActionForShortcutItem(const app::ShortcutItem& item) override;
};

}  // namespace tallowmark

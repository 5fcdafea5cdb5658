#pragma once
// The delegate of the one window scene: receives quick actions chosen while the program runs.

#include "platform/app/ShortcutItem.hpp"

namespace app {

class SceneDelegate {
  public:
    virtual ~SceneDelegate() = default;
    virtual void performActionForShortcutItem(const ShortcutItem& item) = 0;
};

}  // namespace app

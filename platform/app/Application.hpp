#pragma once
// The running application: its delegate, its one window scene and its quick-action list.
// Requests that reach it from a second start of the program ("open", "action <type>") are
// turned into what the phone platform would do: quick actions go to the scene delegate.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/ApplicationDelegate.hpp"

namespace app {

class Application {
  public:
    static Application& shared();

    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    ApplicationDelegate* delegate() const { return delegate_; }

    // Asks the delegate for the scene's configuration and makes the scene delegate it names.
    void connectScene(const SceneConnectionOptions& options);
    SceneDelegate* sceneDelegate() const { return sceneDelegate_.get(); }
    const std::string& sceneConfigurationName() const { return sceneConfigurationName_; }

    void setShortcutItems(std::vector<ShortcutItem> items) { shortcutItems_ = std::move(items); }
    const std::vector<ShortcutItem>& shortcutItems() const { return shortcutItems_; }

    // The quick action of that type from the current list, handed to the scene delegate.
    void performShortcut(const std::string& type);
    // A request of another start; anything unrecognised is logged and ignored.
    void handleRequest(std::string_view request);
    // Called for "open" and after a quick action, so the window comes to the front.
    void setActivateWindow(std::function<void()> activate) { activate_ = std::move(activate); }

    // Opens a web address in the desktop's browser; other schemes are refused (false). The
    // desktop's opener is run and its answer awaited off the main thread: when it ends with a
    // failure (an opener with no browser to hand the address to), `failed` runs later on the
    // main thread.
    static bool openURL(const std::string& url, std::function<void()> failed = {});
    // The opener program: by default "xdg-open" found on the PATH, or Qt's own way when there is
    // none. "" chooses Qt's own way (its URL handlers, which cannot tell a failure); nothing goes
    // back to the default.
    static void setOpenerProgram(std::optional<std::string> program);

    void resetForTests();

  private:
    ApplicationDelegate* delegate_ = nullptr;
    std::unique_ptr<SceneDelegate> sceneDelegate_;
    std::string sceneConfigurationName_;
    std::vector<ShortcutItem> shortcutItems_;
    std::function<void()> activate_;
};

// The quick action a cold start was asked for: only its type is known, as the desktop entry
// passes it, with the type again under "name".
ShortcutItem launchShortcutItem(const std::string& type);

// A quick-action type as a desktop entry may pass it: lower-case letters, at most 32.
bool isValidShortcutType(std::string_view type);

}  // namespace app

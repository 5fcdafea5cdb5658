#include "platform/app/Application.hpp"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>

#include "platform/foundation/Log.hpp"

namespace app {

Application& Application::shared() {
    static Application application;
    return application;
}

void Application::connectScene(const SceneConnectionOptions& options) {
    if (!delegate_) {
        foundation::logError("connecting the window scene", "no application delegate is set");
        return;
    }
    SceneConfiguration configuration = delegate_->configurationForConnectingScene(options);
    sceneConfigurationName_ = configuration.name;
    sceneDelegate_ = configuration.makeDelegate ? configuration.makeDelegate() : nullptr;
}

void Application::performShortcut(const std::string& type) {
    auto found = std::find_if(shortcutItems_.begin(), shortcutItems_.end(),
                              [&](const ShortcutItem& item) { return item.type == type; });
    if (found == shortcutItems_.end()) {
        foundation::logError("quick action \"" + type + "\"", "not in the installed list");
        return;
    }
    ShortcutItem item = *found;  // the handler may replace the list
    if (activate_)
        activate_();
    if (!sceneDelegate_) {
        foundation::logError("quick action \"" + type + "\"", "no window scene is connected");
        return;
    }
    sceneDelegate_->performActionForShortcutItem(item);
}

void Application::handleRequest(std::string_view request) {
    while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) {
        request.remove_suffix(1);
    }
    constexpr std::string_view kAction = "action ";
    if (request == "open") {
        if (activate_)
            activate_();
    } else if (request.starts_with(kAction) &&
               isValidShortcutType(request.substr(kAction.size()))) {
        performShortcut(std::string(request.substr(kAction.size())));
    } else {
        foundation::logError("request from another start",
                             "not understood: " + std::string(request));
    }
}

bool Application::openURL(const std::string& url) {
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != "https" && address.scheme() != "http")) {
        foundation::logError("opening \"" + url + "\"", "only web addresses are opened");
        return false;
    }
    bool opened = QDesktopServices::openUrl(address);
    if (!opened)
        foundation::logError("opening \"" + url + "\"", "the desktop refused it");
    return opened;
}

void Application::resetForTests() {
    delegate_ = nullptr;
    sceneDelegate_.reset();
    sceneConfigurationName_.clear();
    shortcutItems_.clear();
    activate_ = nullptr;
}

ShortcutItem launchShortcutItem(const std::string& type) {
    ShortcutItem item;
    item.type = type;
    item.userInfo["name"] = type;
    return item;
}

bool isValidShortcutType(std::string_view type) {
    return !type.empty() && type.size() <= 32 &&
           std::all_of(type.begin(), type.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace app

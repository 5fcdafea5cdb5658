/*
 * Keeps the one application's delegate, scene delegate, quick-action list and window-activation
 * callback, and turns requests from a second start into activation or a quick action. connectScene
 * must have run for performShortcut to reach a scene delegate; without one the action is logged
 * and dropped after the window is activated. Web addresses are opened by spawning an opener
 * program (xdg-open unless overridden) and reaping it on a detached thread, or through Qt when no
 * opener is found. The override lives in a file-level static shared by every caller.
 */
#include "platform/app/Application.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"

extern char** environ;

namespace app {

// A function-local static, made on first use and shared by every caller.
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
    // Replaces any earlier scene delegate; a configuration with no factory leaves none.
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
    // The window is activated before the scene check, so it comes forward even when the action
    // cannot be delivered.
    if (activate_)
        activate_();
    if (!sceneDelegate_) {
        foundation::logError("quick action \"" + type + "\"", "no window scene is connected");
        return;
    }
    sceneDelegate_->performActionForShortcutItem(item);
}

void Application::handleRequest(std::string_view request) {
    // Trailing CR and LF are stripped, so "open\r\n" matches "open".
    while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) {
        request.remove_suffix(1);
    }
    constexpr std::string_view kAction = "action ";
    if (request == "open") {
        if (activate_)
            activate_();
    } else if (request.starts_with(kAction) &&
               isValidShortcutType(request.substr(kAction.size()))) {
        // "action compose" passes "compose". "action Compose" or "action " fails the type check
        // and is logged below.
        performShortcut(std::string(request.substr(kAction.size())));
    } else {
        foundation::logError("request from another start",
                             "not understood: " + std::string(request));
    }
}

namespace {

std::optional<std::string>& openerOverride() {
    static std::optional<std::string> program;
    return program;
}

std::string openerProgram() {
    // An override, even an empty one, wins over the search; an empty program sends openURL to Qt.
    if (openerOverride())
        return *openerOverride();
    // Searched once, on first use; an empty result means xdg-open is not on the PATH.
    static const std::string found =
        QStandardPaths::findExecutable(QStringLiteral("xdg-open")).toStdString();
    return found;
}

// Runs the opener with the address as its one argument (no shell) and waits for it on a thread
// of its own: the answer comes to the main thread, and the program never blocks on a browser
// the opener keeps running in the foreground. A child left running when the program ends
// carries on.
bool runOpener(const std::string& program, const std::string& url, std::function<void()> failed) {
    // posix_spawn takes non-const pointers. The strings outlive the call, and the child gets its
    // own copy of its arguments.
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                            nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        foundation::logError("opening \"" + url + "\"", "cannot run " + program);
        return false;
    }
    // The thread captures its own copies of the strings and the callback, since it outlives this
    // call.
    std::thread([child, url, program, failed = std::move(failed)] {
        int status = 0;
        // waitpid is called again whenever a signal interrupts it.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return;
        foundation::logError("opening \"" + url + "\"",
                             program + " could not open it (status " +
                                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                                 ")");
        if (failed)
            foundation::MainQueue::async(failed);
    }).detach();
    return true;
}

}  // namespace

void Application::setOpenerProgram(std::optional<std::string> program) {
    openerOverride() = std::move(program);
}

bool Application::openURL(const std::string& url, std::function<void()> failed) {
    // StrictMode rejects malformed input, and only http and https pass. The opener receives the
    // fully encoded form.
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != "https" && address.scheme() != "http")) {
        foundation::logError("opening \"" + url + "\"", "only web addresses are opened");
        return false;
    }
    std::string program = openerProgram();
    if (!program.empty())
        return runOpener(program, address.toString(QUrl::FullyEncoded).toStdString(),
                         std::move(failed));
    bool opened = QDesktopServices::openUrl(address);
    if (!opened)
        foundation::logError("opening \"" + url + "\"", "the desktop refused it");
    return opened;
}

void Application::resetForTests() {
    // The opener override is separate and is not reset here.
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
    // 1 to 32 characters, all a–z: "compose" passes, while "Compose", "new-memo" and "" fail.
    return !type.empty() && type.size() <= 32 &&
           std::all_of(type.begin(), type.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace app

/*
 * Keeps the program running after its window closes while reminder requests are pending, and quits
 * once the window is hidden and none are left. Closing the window first flushes the preferences.
 * If changes remain unsaved, the close is refused and an alert offers Try Again or Quit Anyway,
 * and the choice comes back through another close. Deferred work holds a weak pointer to `alive_`
 * and does nothing once this object is gone.
 */
#include "Tallowmark/app/WindowlessRunning.hpp"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

#include "Tallowmark/model/StoreTrouble.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/core/Alert.hpp"

namespace tallowmark {

WindowlessRunning::WindowlessRunning(QWidget& window, notify::NotificationCenter& center,
                                     std::function<void()> quit)
    : window_(window), center_(center), quit_(std::move(quit)) {
    // Closing the last window must not end the process; `quit_` alone ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    window_.installEventFilter(this);
}

bool WindowlessRunning::isWindowless() const {
    return !window_.isVisible();
}

bool WindowlessRunning::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Close) {
        // Whatever happens next, the memos are on disk once the window is gone, or the user
        // chose to lose what could not be written.
        if (!foundation::Preferences::flushAll() && !std::exchange(closeAnyway_, false)) {
            // Reached only when the flush failed and no Quit Anyway was pending; the
            // `std::exchange` clears that flag in the same test, so a choice applies to one close
            // only. With zero unsaved changes the close goes ahead despite the failed flush.
            std::size_t unsaved = foundation::Preferences::standard().unsavedChanges();
            if (unsaved > 0) {
                // The ignored event and the true return keep the window open while the alert is
                // up.
                event->ignore();
                askAboutUnsaved(unsaved);
                return true;
            }
        }
        closeAnyway_ = false;
        if (center_.hasPendingRequests()) {
            foundation::logInfo("window closed: running on for the pending reminders");
        } else {
            // The quit is deferred until the close has finished, and `isWindowless` is checked
            // again in case the window was shown meanwhile.
            foundation::MainQueue::async([this, alive = std::weak_ptr<char>(alive_)] {
                if (!alive.expired() && isWindowless())
                    quit_();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

// What keeps the changes from the disk decides what the user is asked to do about it.
std::string WindowlessRunning::remedyFor(const StoreTrouble& trouble) {
    // Only a folder in the store's place and a file-size limit get specific advice; a full disk
    // and unknown causes share the general message.
    switch (trouble.cause) {
        case StoreTrouble::Cause::folderInPlace:
            return foundation::localized(
                "A folder stands where the memo store belongs (%@): move it elsewhere and try "
                "again, or quit and lose what is not saved.",
                {trouble.store.string()});
        case StoreTrouble::Cause::fileSizeLimit:
            return foundation::localized(
                "This session lets no file grow beyond %@ bytes (its file-size limit, ulimit -f): "
                "raise that limit and try again, or quit and lose what is not saved.",
                {std::to_string(trouble.sizeLimit)});
        case StoreTrouble::Cause::diskFull:
        case StoreTrouble::Cause::unknown:
            break;
    }
    return foundation::localized(
        "Free some space and try again, or quit and lose what is not saved.");
}

// The window stays while changes cannot be written: the user tries again (after freeing space)
// or quits knowing what is lost.
void WindowlessRunning::askAboutUnsaved(std::size_t unsaved) {
    foundation::logError("Not closing: " + std::to_string(unsaved) + " changes are not saved");
    std::string message = unsaved == 1 ? foundation::localized("1 change is not saved.")
                                       : foundation::localized("%@ changes are not saved.",
                                                               {std::to_string(unsaved)});
    // The cause is looked up when the user is asked, so the advice fits the failure as it is then.
    message += " " + remedyFor(StoreTrouble::findForStandardStore());
    auto alive = std::weak_ptr<char>(alive_);
    ui::presentAlert(
        {foundation::localized("Memos not saved"),
         message,
         {ui::AlertButton::plain(foundation::localized("Try Again"),
                                 [this, alive] {
                                     // Closing again runs the event filter and its flush once
                                     // more.
                                     if (!alive.expired())
                                         window_.close();
                                 }),
          ui::AlertButton::destructive(foundation::localized("Quit Anyway"), [this, alive] {
              if (alive.expired())
                  return;
              // The flag set here is consumed by the filter's `std::exchange` on the close that
              // follows, so the window goes even though the flush fails.
              closeAnyway_ = true;
              window_.close();
          })}});
}

void WindowlessRunning::delivered() {
    // With the window visible or requests still pending there is nothing to end; otherwise the
    // check repeats after `kGraceSeconds`.
    if (!isWindowless() || center_.hasPendingRequests())
        return;
    foundation::MainQueue::asyncAfter(kGraceSeconds, [this, alive = std::weak_ptr<char>(alive_)] {
        if (!alive.expired())
            endIfIdle();
    });
}

void WindowlessRunning::endIfIdle() {
    // Both conditions are checked again, because the window may have reappeared or new requests
    // may have been added during the grace period.
    if (isWindowless() && !center_.hasPendingRequests())
        quit_();
}

}  // namespace tallowmark

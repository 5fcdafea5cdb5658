/*
 * Holds three static tables, each pairing an event-bus name with the Main handler it triggers and
 * whether it runs animated; registerEvents subscribes a screen to one table. Each observer holds
 * the screen's lifetime marker and drops notices once the screen is gone. The tables are built on
 * the first call and then kept for the rest of the program, so their name strings and function
 * pointers stay valid for every registration made from them.
 */
#include "Tallowmark/app/ConversationEvents.hpp"

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/ui/core/Animation.hpp"

namespace tallowmark {

using foundation::Notification;

// Bulk selection and deletion register their own observers (Main::registerSelectionObservers).
const std::vector<ConversationEvent>& screenEvents() {
    // The start of a recording runs animated so its panel appears animated; the other screen
    // events apply their changes directly.
    static const std::vector<ConversationEvent> kEvents = {
        {NotificationName::RECORD_START, [](Main& s, const Notification&) { s.startRecording(); },
         true},
        {NotificationName::CheckFreshNotification,
         [](Main& s, const Notification& n) { s.replaceChangedMemo(n); }, false},
        {NotificationName::FromiCloudOK,
         [](Main& s, const Notification&) { s.cloudFilesArrived(); }, false},
        {NotificationName::ShareCheckAllhNotificationName,
         [](Main& s, const Notification&) { s.shareSelection(); }, false},
    };
    return kEvents;
}

const std::vector<ConversationEvent>& quickActionEvents() {
    // All three quick actions go to the same handler, with the notice passed through unchanged.
    static const std::vector<ConversationEvent> kEvents = {
        {NotificationName::TodoActionNotificationName,
         [](Main& s, const Notification& n) { s.quickActionWithoutComposer(n); }, false},
        {NotificationName::RemindActionNotificationName,
         [](Main& s, const Notification& n) { s.quickActionWithoutComposer(n); }, false},
        {NotificationName::LocationActionNotificationName,
         [](Main& s, const Notification& n) { s.quickActionWithoutComposer(n); }, false},
    };
    return kEvents;
}

const std::vector<ConversationEvent>& listEvents() {
    static const std::vector<ConversationEvent> kEvents = {
        {NotificationName::Play_End_NotificationName,
         [](Main& s, const Notification&) { s.togglePlaying(); }, true},
        {NotificationName::RECORD_RENAME,
         [](Main& s, const Notification& n) { s.renameChosenMemo(n); }, false},
        {NotificationName::RemindDidReceive,
         [](Main& s, const Notification& n) { s.scrollToReminder(n); }, false},
        {NotificationName::RECORD_END, [](Main& s, const Notification&) { s.finishRecording(); },
         true},
        {NotificationName::AddTodoListFreshNotification,
         [](Main& s, const Notification&) { s.scrollToNewest(0.1); }, false},
    };
    return kEvents;
}

void registerEvents(Main& screen, foundation::Observers& observers,
                    const std::vector<ConversationEvent>& events) {
    for (const ConversationEvent& event : events) {
        observers.observe(event.name,
                          [&screen, alive = screen.alive(), event](const Notification& notice) {
                              if (alive.expired())
                                  return;
                              // Only the flag decides the animation; the handler is called the
                              // same way in both branches.
                              if (event.animated)
                                  ui::withAnimation([&] { event.handle(screen, notice); });
                              else
                                  event.handle(screen, notice);
                          });
    }
}

}  // namespace tallowmark

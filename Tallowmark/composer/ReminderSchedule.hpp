#pragma once
// Turning what the reminder editor holds into a scheduled notification and a reminder memo.
// Each reminder is one pending request whose identifier is its memo's identifier text.
//
// Saving asks the notification centre first and changes the store only once the centre has
// accepted the request, on the main thread, from values copied when saving. An edited reminder
// is replaced under the same identifier, so the old one keeps firing when the new one cannot be
// stored; it keeps its tag and favourite mark. A new reminder the store refuses has its request
// withdrawn again: no notification is left that no memo could delete. A reminder whose time has
// passed and will not come again is still saved, without a pending request (an edited one's old
// request is withdrawn), and the outcome says so.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/notify/CalendarTrigger.hpp"

namespace notify {
class NotificationCenter;
}

namespace tallowmark {

class Memo;

namespace ReminderSchedule {

// The repeat names (localization keys), by `remindRepeate`.
inline constexpr std::array<const char*, 8> repeatDate = {
    "Never", "Hourly", "Daily", "Weekly", "Monthly", "Yearly", "Weekdays", "Weekends"};
inline constexpr const char* soundName = "dd3.wav";

// The centre reminders are scheduled with: the program's own unless one was set (a test's).
notify::NotificationCenter& notificationCenter();
void setNotificationCenter(notify::NotificationCenter* center);

// The stored index as the editor uses it: anything outside 0 to 7 is "Never" (0).
std::int64_t repeatIndexOf(std::int64_t stored);
// The localized repeat name of a stored index.
std::string repeatName(std::int64_t stored);
// The chosen date with the full date style and a short time, in the user's settings.
std::string reminderDateText(foundation::Date date);
// The memo's `address`: the date text, two blanks, the repeat name.
std::string label(foundation::Date date, std::int64_t repeatIndex);
// The trigger of a chosen date and repeat: "Never" (and 6, 7) fires once at that minute; the
// others repeat on the parts of the date that their rule names. Seconds are never matched.
notify::CalendarTrigger trigger(foundation::Date date, std::int64_t repeatIndex);

struct Draft {
    std::string title;
    std::string note;
    foundation::Date chooseDate;
    std::int64_t repeatIndex = 0;
};

enum class Outcome {
    nothingToSave,
    added,
    updated,
    addedTimePassed,    // saved, but its time has passed: it will not ring
    updatedTimePassed,  // the same for an edited reminder, whose old request is withdrawn
    refusedByCenter,
    refusedByStore
};

// Whether the memo was saved (a reminder that will not ring included).
bool saved(Outcome outcome);

// Schedules the draft for `memoItem` (being edited when its text is not empty) and, once the
// centre accepted it, adds or replaces the memo in `store`. `done` runs on the main thread with
// what happened (at once for an empty title). The store must outlive the answer.
void save(const Draft& draft, const MemoItem& memoItem, Memo& store,
          notify::NotificationCenter& center, std::function<void(Outcome)> done = {});

// The reminder memo the saving builds.
MemoItem reminderMemo(const Draft& draft, const MemoItem& memoItem, const foundation::Uuid& id,
                      const std::string& folderID);

}  // namespace ReminderSchedule
}  // namespace tallowmark

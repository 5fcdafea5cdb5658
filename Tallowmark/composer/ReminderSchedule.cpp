#include "Tallowmark/composer/ReminderSchedule.hpp"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>

#include "Tallowmark/composer/FreshMemo.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/IcuTime.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/notify/NotificationCenter.hpp"

namespace tallowmark::ReminderSchedule {
namespace {

struct LocalParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, weekday = 1;
};

// The date's parts in the user's time zone, Gregorian as the notification triggers count.
LocalParts localParts(foundation::Date date) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createDefault(), status);
    calendar.setTime(foundation::icuMillis(date), status);
    LocalParts parts;
    parts.year = calendar.get(UCAL_EXTENDED_YEAR, status);
    parts.month = calendar.get(UCAL_MONTH, status) + 1;
    parts.day = calendar.get(UCAL_DATE, status);
    parts.hour = calendar.get(UCAL_HOUR_OF_DAY, status);
    parts.minute = calendar.get(UCAL_MINUTE, status);
    parts.weekday = calendar.get(UCAL_DAY_OF_WEEK, status);  // 1 Sunday ... 7 Saturday
    if (U_FAILURE(status))
        foundation::logError("reading the reminder's date", u_errorName(status));
    return parts;
}

notify::NotificationCenter* chosenCenter = nullptr;

}  // namespace

notify::NotificationCenter& notificationCenter() {
    return chosenCenter ? *chosenCenter : notify::NotificationCenter::current();
}

void setNotificationCenter(notify::NotificationCenter* center) {
    chosenCenter = center;
}

std::int64_t repeatIndexOf(std::int64_t stored) {
    return stored >= 0 && stored < std::int64_t(repeatDate.size()) ? stored : 0;
}

std::string repeatName(std::int64_t stored) {
    return foundation::localized(repeatDate[std::size_t(repeatIndexOf(stored))]);
}

std::string reminderDateText(foundation::Date date) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kShort));
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(foundation::icuMillis(date), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::string label(foundation::Date date, std::int64_t repeatIndex) {
    return reminderDateText(date) + "  " + repeatName(repeatIndex);
}

notify::CalendarTrigger trigger(foundation::Date date, std::int64_t repeatIndex) {
    LocalParts p = localParts(date);
    notify::MatchComponents c;
    switch (repeatIndexOf(repeatIndex)) {
        case 1:  // hourly
            c.minute = p.minute;
            break;
        case 2:  // daily
            c = {.hour = p.hour, .minute = p.minute};
            break;
        case 3:  // weekly
            c = {.hour = p.hour, .minute = p.minute, .weekday = p.weekday};
            break;
        case 4:  // monthly
            c = {.day = p.day, .hour = p.hour, .minute = p.minute};
            break;
        case 5:  // yearly
            c = {.month = p.month, .day = p.day, .hour = p.hour, .minute = p.minute};
            break;
        default:  // once: never, and the weekday and weekend names that schedule the same way
            c = {
                .year = p.year, .month = p.month, .day = p.day, .hour = p.hour, .minute = p.minute};
            return {c, false};
    }
    return {c, true};
}

MemoItem reminderMemo(const Draft& draft, const MemoItem& memoItem, const foundation::Uuid& id,
                      const std::string& folderID) {
    bool editing = !memoItem.text.empty();
    MemoItem memo = freshMemo(kind::reminder, folderID);
    memo.id = id;
    memo.text = draft.title;
    memo.fileName = draft.note;
    memo.backgroundColor = "#5856D6";
    // An edited reminder stays tagged and a favourite as the user left it.
    memo.isFavourite = editing && memoItem.isFavourite;
    if (editing && !memoItem.tag.empty())
        memo.tag = memoItem.tag;
    memo.address = label(draft.chooseDate, draft.repeatIndex);
    memo.remindDate = draft.chooseDate;
    memo.remindRepeate = draft.repeatIndex;
    return memo;
}

bool saved(Outcome outcome) {
    switch (outcome) {
        case Outcome::added:
        case Outcome::updated:
        case Outcome::addedTimePassed:
        case Outcome::updatedTimePassed:
            return true;
        default:
            return false;
    }
}

namespace {

// Adds or replaces the memo once its request was accepted (`scheduled`) or was not asked for
// because its time has passed.
void storeReminder(Memo& store, notify::NotificationCenter& center, bool editing,
                   const MemoItem& old, const MemoItem& memo, bool scheduled,
                   const std::function<void(Outcome)>& finish) {
    const std::vector<std::string> request{memo.id.uuidString()};
    if (editing) {
        const auto& items = store.items();
        bool present = std::any_of(items.begin(), items.end(),
                                   [&](const MemoItem& m) { return m.id == old.id; });
        if (!present) {
            // Deleted while its editor was open: no memo is left to carry the reminder.
            center.removePendingRequests(request);
            finish(Outcome::refusedByStore);
            return;
        }
        store.updateMemo(old, memo);
        if (!scheduled)
            center.removePendingRequests(request);  // the old time must not ring for the new
        finish(scheduled ? Outcome::updated : Outcome::updatedTimePassed);
        return;
    }
    if (!store.addMemo(memo)) {
        if (scheduled)
            center.removePendingRequests(request);
        finish(Outcome::refusedByStore);
        return;
    }
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::AddTodoListFreshNotification, nullptr);
    finish(scheduled ? Outcome::added : Outcome::addedTimePassed);
}

}  // namespace

void save(const Draft& draft, const MemoItem& memoItem, Memo& store,
          notify::NotificationCenter& center, std::function<void(Outcome)> done) {
    auto finish = [done](Outcome outcome) {
        if (done)
            done(outcome);
    };
    if (draft.title.empty()) {
        finish(Outcome::nothingToSave);
        return;
    }
    bool editing = !memoItem.text.empty();
    foundation::Uuid id = editing ? memoItem.id : foundation::Uuid::make();
    notify::Request request{id.uuidString(),
                            {draft.title, draft.note, soundName},
                            trigger(draft.chooseDate, draft.repeatIndex)};
    MemoItem memo = reminderMemo(draft, memoItem, id, store.folder.id.uuidString());
    if (!request.trigger.nextDate(foundation::Date::now())) {
        // The current minute or one before it, not repeating: there is nothing to ring, but what
        // the user wrote is kept.
        foundation::MainQueue::async([&store, &center, editing, old = memoItem, memo, finish] {
            storeReminder(store, center, editing, old, memo, false, finish);
        });
        return;
    }
    // The centre replaces a pending request with the same identifier only once the new one is
    // stored, so a refusal leaves an edited reminder's old firing in place.
    center.add(std::move(request),
               [&store, &center, editing, old = memoItem, memo, finish](const std::string& error) {
                   if (!error.empty()) {
                       foundation::logError("scheduling the reminder \"" + memo.text + "\"", error);
                       finish(Outcome::refusedByCenter);
                       return;
                   }
                   storeReminder(store, center, editing, old, memo, true, finish);
               });
}

}  // namespace tallowmark::ReminderSchedule

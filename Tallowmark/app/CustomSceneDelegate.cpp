/*
 * Turns a quick action's "name" entry into one of four event-bus names and posts it, after first
 * storing the item in the program-wide lastShortcutItem slot. Names outside the table are logged
 * and post nothing.
 */
#include "Tallowmark/app/CustomSceneDelegate.hpp"

#include <string>
#include <utility>

#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"

namespace tallowmark {
namespace {

const char* noticeFor(const std::string& name) {
    // The lookup is linear and needs an exact match, so "Record" finds nothing.
    static const std::pair<const char*, const char*> kNotices[] = {
        {"record", NotificationName::RECORD_START},
        {"todo", NotificationName::TodoActionNotificationName},
        {"remind", NotificationName::RemindActionNotificationName},
        {"location", NotificationName::LocationActionNotificationName},
    };
    for (const auto& [action, notice] : kNotices) {
        if (name == action)
            return notice;
    }
    return nullptr;
}

}  // namespace

std::optional<app::ShortcutItem>& lastShortcutItem() {
    // A function-local static: one slot for the whole program, created on first use.
    static std::optional<app::ShortcutItem> item;
    return item;
}

void CustomSceneDelegate::performActionForShortcutItem(const app::ShortcutItem& item) {
    // The item is stored before any check, so even an item that posts nothing becomes the last
    // item.
    lastShortcutItem() = item;
    const auto& stored = lastShortcutItem();
    if (!stored || stored->userInfo.empty())
        return;
    auto found = stored->userInfo.find("name");
    if (found == stored->userInfo.end())
        return;
    // any_cast on a pointer gives null when the value is not a std::string, and the method then
    // returns quietly.
    const auto* name = std::any_cast<std::string>(&found->second);
    if (!name)
        return;
    const char* notice = noticeFor(*name);
    if (!notice) {
        foundation::logError("quick action \"" + *name + "\"",
                             "not one of record, todo, remind, location");
        return;
    }
    foundation::NotificationCenter::defaultCenter().post(notice, static_cast<const void*>(this));
}

}  // namespace tallowmark

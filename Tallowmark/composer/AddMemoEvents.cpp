// The composer's events: the notices it answers while it exists, the panel's record, to-do and
// reminder entries with the editors they present, and the permission asked before a reminder.

#include <cctype>
#include <string_view>
#include <utility>

#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/composer/ReminderSchedule.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/app/Application.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/notify/NotificationCenter.hpp"
#include "platform/ui/host/Notice.hpp"

namespace tallowmark {
namespace {

// Alert, badge and sound.
constexpr unsigned kReminderAuthorizationOptions = 7;

// An optional sign followed by digits only, within int.
std::optional<int> strictInteger(std::string_view text) {
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (!std::isdigit(static_cast<unsigned char>(text[j])))
            return std::nullopt;
        value = value * 10 + (text[j] - '0');
        if (value > 1'000'000'000)
            return std::nullopt;
    }
    return int(text[0] == '-' ? -value : value);
}

}  // namespace

AddMemo::Editors& AddMemo::editors() {
    static Editors installed;
    return installed;
}

// One set of observers for the composer's lifetime: registering again on a later appearance
// replaces the earlier registration of each name, and the set goes away with the composer, so a
// notice acts once and never on a composer that is gone.
void AddMemo::registerObservers() {
    using foundation::Notification;
    observers_.observe(NotificationName::InputImageNAME, [this](const Notification& n) {
        if (const auto* caption = std::any_cast<std::string>(&n.object))
            captionEntered(*caption);
    });
    observers_.observe("todoListHeight", [this](const Notification& n) { applyTodoListHeight(n); });
    observers_.observe(notificationNameImages,
                       [this](const Notification&) { isShowAddMoreView_.set(false); });
    observers_.observe(NotificationName::LocationName,
                       [this](const Notification& n) { geocodeRemark(n); });
    observers_.observe(NotificationName::TodoActionNotificationName,
                       [this](const Notification&) { showTodoEditor(); });
    observers_.observe(NotificationName::RemindActionNotificationName,
                       [this](const Notification&) { requestReminder(); });
    observers_.observe(NotificationName::LocationActionNotificationName,
                       [this](const Notification&) { askLocationRemark(); });
}

// Posted again once the composer is on screen and listening, on a later turn of the main queue:
// the editors it opens are presented from outside the build that shows the composer.
void AddMemo::runPendingAction() {
    if (pendingAction_.empty())
        return;
    foundation::MainQueue::async(
        [this, alive = liveness_.token(), name = std::exchange(pendingAction_, {})] {
            if (!alive.expired())
                foundation::NotificationCenter::defaultCenter().post(
                    name, static_cast<const void*>(this));
        });
}

void AddMemo::registerEditorObservers() {
    using foundation::Notification;
    observers_.observe(NotificationName::TAP_TEXT_EDIT_Notification,
                       [this](const Notification& n) { beginEditing(n); });
    observers_.observe(NotificationName::TRASH_ITEM,
                       [this](const Notification& n) { resetEditing(n); });
}

void AddMemo::beginEditing(const foundation::Notification& notice) {
    if (const auto* memo = notice.info<MemoItem>("memo")) {
        textItem_.set(*memo);
        textMemo_.set(memo->text);
    }
}

// Any deletion ends edit mode: the memo being edited may be the one that went.
void AddMemo::resetEditing(const foundation::Notification& notice) {
    if (notice.userInfo.empty())
        return;
    textItem_.set(MemoItem());
    textMemo_.set("");
}

void AddMemo::applyTodoListHeight(const foundation::Notification& notice) {
    const auto* text = notice.info<std::string>("todoHeight");
    if (!text)
        return;
    textEHeight_.set(strictInteger(*text).value_or(56));
}

void AddMemo::startRecording() {
    hideKeyboard();
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::RECORD_START, static_cast<const void*>(this),
        foundation::UserInfo{{"value1", std::string()}});
}

void AddMemo::showTodoEditor() {
    hideKeyboard();
    todoListHidden_.set(!*todoListHidden_);
}

void AddMemo::requestReminder() {
    hideKeyboard();
    ReminderSchedule::notificationCenter().requestAuthorization(
        kReminderAuthorizationOptions,
        [this, alive = liveness_.token()](bool granted, const std::string&) {
            // The centre may answer on a queue of its own; the composer changes on the main one.
            foundation::MainQueue::async([this, alive, granted] {
                if (!alive.expired())
                    handleAuthorization(granted);
            });
        });
}

void AddMemo::handleAuthorization(bool granted) {
    if (granted) {
        isShowRemindView_.set(!*isShowRemindView_);
        return;
    }
    openSettings(kSettingsURL);
}

void AddMemo::openSettings(const std::string& url) {
    if (url.empty()) {
        foundation::logError("reminders are not possible",
                             "no notification service answers on this desktop and it has no "
                             "settings page to open for it");
        ui::showNotice(foundation::localized(
            "Reminders need a notification service, and none answers on this desktop"));
        return;
    }
    app::Application::openURL(url);
}

ui::Element AddMemo::withEditors(ui::Element content) {
    return content
        .fullScreenCover(todoListHidden_.binding(),
                         [this](const ui::DismissAction& dismiss) {
                             auto& build = editors().todoList;
                             return build ? build(*this, memoList_, dismiss) : ui::Element();
                         })
        .sheet(isShowRemindView_.binding(), [this](const ui::DismissAction& dismiss) {
            auto& build = editors().remind;
            return build ? build(*this, memoList_, dismiss) : ui::Element();
        });
}

}  // namespace tallowmark

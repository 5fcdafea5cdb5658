#pragma once
// The fixed names of the notifications through which the views talk to each other on the
// default notification centre. Each constant is the exact text of its name.

namespace tallowmark::NotificationName {

// Editing and selection.
inline constexpr const char* EditCheckhNotificationName = "EditCheckhNotificationName";
inline constexpr const char* EditCheckhNotificationNameForCell =
    "EditCheckhNotificationNameForCell";
inline constexpr const char* EditCheckAllhNotificationName = "EditCheckAllhNotificationName";
inline constexpr const char* EditCheckBackNotificationName = "EditCheckBackNotificationName";
inline constexpr const char* ShareCheckAllhNotificationName = "ShareCheckAllhNotificationName";
inline constexpr const char* DeleteCheckAllhNotificationName = "DeleteCheckAllhNotificationName";
inline constexpr const char* TAP_TEXT_EDIT_Notification = "TAP_TEXT_EDIT_Notification";
inline constexpr const char* TRASH_ITEM = "TRASH_ITEM";

// Content refresh.
inline constexpr const char* AddTodoListFreshNotification = "AddTodoListFreshNotification";
inline constexpr const char* CheckFreshNotification = "CheckFreshNotification";
inline constexpr const char* ImageFreshNotification = "ImageFreshNotification";
inline constexpr const char* FromiCloudOK = "FromiCloudOK";

// Recording and playback.
inline constexpr const char* RECORD_START = "RECORD_START";
inline constexpr const char* RECORD_RESUME = "RECORD_RESUME";
inline constexpr const char* RECORD_NAME = "RECORD_NAME";
inline constexpr const char* RECORD_RENAME = "RECORD_RENAME";
inline constexpr const char* RECORD_END = "RECORD_END";
inline constexpr const char* PLAY_END = "PLAY_END";
inline constexpr const char* Play_End_NotificationName = "Play_End_NotificationName";

// Entry points.
inline constexpr const char* TodoActionNotificationName = "TodoActionNotificationName";
inline constexpr const char* RemindActionNotificationName = "RemindActionNotificationName";
inline constexpr const char* LocationActionNotificationName = "LocationActionNotificationName";
inline constexpr const char* RemindDidReceive = "RemindDidReceive";

// Composer inputs and the review prompt.
inline constexpr const char* InputImageNAME = "InputImageNAME";
inline constexpr const char* LocationName = "LocationName";
inline constexpr const char* ShowScoreView = "ShowScoreView";

}  // namespace tallowmark::NotificationName

#pragma once
// The one-character kind codes of MemoItem::type, and what each kind looks like in the
// conversation: the colour of its marker and time line, and which bubble shows it.

#include <string>
#include <string_view>

namespace tallowmark {

namespace kind {
inline constexpr const char* unset = "0";
inline constexpr const char* text = "1";
inline constexpr const char* photos = "2";
inline constexpr const char* voice = "3";
inline constexpr const char* video = "4";
inline constexpr const char* file = "5";
inline constexpr const char* location = "6";
inline constexpr const char* todoList = "7";
inline constexpr const char* reminder = "8";
}  // namespace kind

enum class BubbleKind { none, text, photos, voice, video, file, location, todoList, reminder };

struct KindLook {
    const char* code;
    const char* colour;  // a named colour of the asset catalogue
    BubbleKind bubble;
};

// One row per kind; unknown codes look like text without a bubble.
inline constexpr KindLook kKindLooks[] = {
    {kind::text, "Text_Color", BubbleKind::text},
    {kind::photos, "Image_Color", BubbleKind::photos},
    {kind::voice, "Audio_Color", BubbleKind::voice},
    {kind::video, "Audio_Color", BubbleKind::video},
    {kind::file, "Image_Color", BubbleKind::file},
    {kind::location, "Map_Color", BubbleKind::location},
    {kind::todoList, "TodoList-Color", BubbleKind::todoList},
    {kind::reminder, "Reminder_Color", BubbleKind::reminder},
};

inline KindLook kindLook(std::string_view code) {
    for (const KindLook& look : kKindLooks)
        if (code == look.code)
            return look;
    return {kind::unset, "Text_Color", BubbleKind::none};
}

}  // namespace tallowmark

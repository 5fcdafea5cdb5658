// The colours and pictures the program asks for by name are in its asset catalogue, under
// exactly those names.

#include <gtest/gtest.h>

#include "platform/ui/core/Color.hpp"
#include "platform/ui/drawing/Assets.hpp"

namespace {

// Each colour must resolve in both the light and the dark appearance. A name missing from either
// one fails, with that name streamed into the message.
TEST(AssetNames, EveryFixedColourIsInTheCatalogue) {
    const char* const colours[] = {
        "Color_Black_White", "Main-BG",    "Main-Top",    "Main-Bottom", "Line-Color",
        "TodoList-Color",    "Text_Color", "Image_Color", "Audio_Color", "Map_Color",
        "Reminder_Color",    "Color239",   "Color25535",
    };
    // Both appearances are checked for every name, so one missing variant does not hide the other.
    for (const char* name : colours) {
        EXPECT_TRUE(ui::Assets::color(name, ui::Appearance::light)) << name;
        EXPECT_TRUE(ui::Assets::color(name, ui::Appearance::dark)) << name;
    }
}

// Pictures are looked up once each, with no appearance argument.
TEST(AssetNames, EveryFixedPictureIsInTheCatalogue) {
    const char* const pictures[] = {
        "Nav_Setup",         "illustrate_Blank", "More_Up",        "More_Down",     "More_Rec",
        "More_Todo",         "More_Remind",      "More_Location",  "More_File",     "Todo_Check",
        "Todo_Uncheck",      "Text_Check",       "Recording_Play", "Recording_End", "Search_Text",
        "Search_Reccording", "Search_Remaind",   "Search_Todo",    "Search_File",   "Search_Tag",
        "Tag_Blank",         "Tag_Book",         "Tag_Buy",        "Tag_Card",      "Tag_Coffee",
        "Tag_Draw",          "Tag_Email",        "Tag_Fix",        "Tag_Fly",       "Tag_Game",
        "Tag_Gas",           "Tag_Like",         "Tag_Medicine",   "Tag_Photo",     "Tag_Present",
        "Tag_Run",           "Tag_Star",         "Tag_Tag",        "Tag_Text",      "Tag_Tshirt",
        "Tag_Video",         "Tag_Warn",         "Tag_Work",       "Tag_Yoga",      "Left_Tag",
        "Left_Edit",         "Left_Delete",      "Left_Share",
    };
    // The name follows the failure, so a message lists each missing picture on its own.
    for (const char* name : pictures)
        EXPECT_TRUE(ui::Assets::picture(name)) << name;
}

}  // namespace

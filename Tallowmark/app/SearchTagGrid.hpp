#pragma once
// The tags to search by, as a grid of the 24 tag pictures in six rows of four. Choosing one
// writes its picture name into the search kind; the grid touches no memo and no store. "Close"
// dismisses it.

#include <array>
#include <string>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"

namespace tallowmark {

inline constexpr std::array<const char*, 24> kTagNames = {
    "Tag_Blank",    "Tag_Book",   "Tag_Buy",     "Tag_Card", "Tag_Coffee", "Tag_Draw",
    "Tag_Email",    "Tag_Fix",    "Tag_Fly",     "Tag_Game", "Tag_Gas",    "Tag_Like",
    "Tag_Medicine", "Tag_Photo",  "Tag_Present", "Tag_Run",  "Tag_Star",   "Tag_Tag",
    "Tag_Text",     "Tag_Tshirt", "Tag_Video",   "Tag_Warn", "Tag_Work",   "Tag_Yoga"};

ui::Element searchTagGrid(ui::Binding<std::string> searchTag, std::string current,
                          ui::DismissAction dismiss);

}  // namespace tallowmark

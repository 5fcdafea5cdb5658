#pragma once
// A home-screen quick action. On the desktop the list becomes the Actions of the installed
// desktop entry; choosing one starts the program with `--action <type>`.

#include <string>

#include "platform/foundation/NotificationCenter.hpp"

namespace app {

struct ShortcutItem {
    std::string type;
    std::string localizedTitle;
    std::string localizedSubtitle;
    std::string iconName;           // a picture of the asset catalogue
    foundation::UserInfo userInfo;  // values are std::string where texts are meant
    std::string titleKey;           // localization key of the title, for other languages
};

}  // namespace app

// The settings sheet, presented over the conversation by the settings button.

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/MoreFunction.hpp"

namespace tallowmark {

ui::Element Main::settingsSheet(const ui::DismissAction& dismiss) {
    MoreFunction& sheet = child<MoreFunction>("settings");
    sheet.setDismiss(dismiss);
    return ui::Element(sheet);
}

}  // namespace tallowmark

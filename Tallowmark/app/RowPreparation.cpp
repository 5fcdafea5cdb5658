#include "Tallowmark/app/RowPreparation.hpp"

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/model/Fonts.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/ui/drawing/Text.hpp"

namespace tallowmark {

void prepareToShowRows() {
    // ICU keeps the data that a calendar loads for the next one; each thread keeps its formatters.
    foundation::Calendar::current();
    const foundation::Date now = foundation::Date::now();
    foundation::formatDate(now, kDayHeaderDateFormat);
    foundation::formatDate(now, kBubbleTimeFormat);
    // Measuring a digit loads each font's face and metrics into this thread's font cache.
    for (const FontDescriptor* font :
         {&fontDINAlternate19(), &fontDINAlternate13(), &uiFontPingFang17()})
        ui::measureText("0", uiFont(*font), std::nullopt);
}

}  // namespace tallowmark

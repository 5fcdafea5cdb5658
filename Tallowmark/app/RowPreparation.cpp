#include "Tallowmark/app/RowPreparation.hpp"

#include <string>

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/model/Fonts.hpp"
#include "Tallowmark/model/MemoRowsAhead.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/ui/drawing/Text.hpp"

namespace tallowmark {

void prepareToShowRows(MemoRowsAhead& memos) {
    // ICU keeps the data that a calendar loads for the next one; each thread keeps its formatters.
    foundation::Calendar::current();
    const foundation::Date now = foundation::Date::now();
    foundation::formatDate(now, kDayHeaderDateFormat);
    foundation::formatDate(now, kBubbleTimeFormat);
    // Measuring loads each font's face and metrics into this thread's font cache. Most used
    // first; once the rows are read, what is left is loaded when a row first needs it, as without
    // this.
    for (const FontDescriptor* font :
         {&fontDINAlternate19(), &fontDINAlternate13(), &uiFontPingFang17(), &fontPingFang13(),
          &fontPingFang15(), &fontPingFang11(), &fontSFProText13(), &fontPingFang9()}) {
        if (!memos.reading())
            return;
        ui::measureText("0", uiFont(*font), std::nullopt);
    }
}

}  // namespace tallowmark

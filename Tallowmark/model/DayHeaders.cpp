#include "Tallowmark/model/DayHeaders.hpp"

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/DateFormat.hpp"

namespace tallowmark {

std::vector<std::string> dayHeaders(const std::vector<MemoItem>& items) {
    std::vector<std::string> headers;
    if (items.empty())
        return headers;
    // Formatting every memo's date is the costly part of each save; memos that fall within the
    // local day of the last formatted date share its text, so only day changes are formatted.
    auto calendar = foundation::Calendar::current();
    std::string lastDay;
    foundation::Date dayStart{1}, dayEnd{0};  // empty range
    for (const auto& item : items) {
        if (item.createDate >= dayStart && item.createDate < dayEnd)
            continue;
        std::string day = foundation::formatDate(item.createDate, "yyyy/MM/dd");
        dayStart = calendar.startOfDay(item.createDate);
        dayEnd = calendar.startOfNextDay(item.createDate);
        if (day == lastDay)
            continue;
        headers.push_back(item.id.uuidString());
        lastDay = std::move(day);
    }
    return headers;
}

}  // namespace tallowmark

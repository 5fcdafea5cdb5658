#include "Tallowmark/model/DayHeaders.hpp"

#include "platform/foundation/Calendar.hpp"

namespace tallowmark {

std::vector<std::string> dayHeaders(const std::vector<MemoItem>& items) {
    std::vector<std::string> headers;
    if (items.empty())
        return headers;
    // Two dates give the same "yyyy/MM/dd" text exactly when they fall on the same local day, so
    // the local day number stands in for formatting every memo's date on each save.
    auto calendar = foundation::Calendar::current();
    long long lastDay = 0;
    for (const auto& item : items) {
        long long day = calendar.localDayNumber(item.createDate);
        if (!headers.empty() && day == lastDay)
            continue;
        headers.push_back(item.id.uuidString());
        lastDay = day;
    }
    return headers;
}

}  // namespace tallowmark

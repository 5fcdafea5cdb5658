#include "Tallowmark/model/DayHeaders.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/DateFormat.hpp"

using foundation::Date;
using tallowmark::MemoItem;

namespace {

// The rule as written: a header wherever the "yyyy/MM/dd" text differs from the last header's.
std::vector<std::string> formattedHeaders(const std::vector<MemoItem>& items) {
    std::vector<std::string> headers;
    std::string lastDay;
    for (const auto& item : items) {
        auto day = foundation::formatDate(item.createDate, "yyyy/MM/dd");
        if (day == lastDay)
            continue;
        headers.push_back(item.id.uuidString());
        lastDay = day;
    }
    return headers;
}

std::vector<MemoItem> memosEvery(double firstUnix, double step, int count) {
    std::vector<MemoItem> items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        items[i].createDate = Date::fromUnix(firstUnix - i * step);
    return items;
}

class DayHeadersTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        foundation::useLocaleForTests("en_US");
        foundation::useTimeZoneForTests(GetParam());
    }
    void TearDown() override { foundation::useTimeZoneForTests("UTC"); }
};

// Newest first across daylight-saving changes, midnights and odd offsets, plus a list that is
// out of order so that one day comes back in several runs.
TEST_P(DayHeadersTest, AgreesWithComparingFormattedDays) {
    auto spring = memosEvery(1710140400.0, 1234.5, 400);  // around 2024-03-10/11
    auto autumn = memosEvery(1730700000.0, 977.25, 400);  // around 2024-11-03/04
    auto mixed = memosEvery(1715000000.0, 3600 * 5.5, 60);
    std::swap(mixed[3], mixed[40]);
    for (const auto* items : {&spring, &autumn, &mixed}) {
        EXPECT_EQ(tallowmark::dayHeaders(*items), formattedHeaders(*items));
    }
    EXPECT_TRUE(tallowmark::dayHeaders({}).empty());
}

// Dates no calendar can name: beyond its range they share its first or last day, as in their
// formatted text; the order is as stored, not sorted.
TEST_P(DayHeadersTest, DatesOutsideAnyCalendarShareItsFirstOrLastDay) {
    const double kInfinity = std::numeric_limits<double>::infinity();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double dates[] = {kInfinity, 1e300, 8.1e23, 1e17,       1e16, 7.2e8, 7.2e8, -1e16,
                            -1e17,     -9e23, -1e300, -kInfinity, kNaN, kNaN,  7.2e8, kNaN};
    std::vector<MemoItem> items(std::size(dates));
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].createDate = Date{dates[i]};
    auto headers = tallowmark::dayHeaders(items);
    EXPECT_EQ(headers, formattedHeaders(items));
    std::vector<std::string> expected;
    for (std::size_t i : {0, 5, 7, 14, 15})
        expected.push_back(items[i].id.uuidString());
    EXPECT_EQ(headers, expected);
}

INSTANTIATE_TEST_SUITE_P(Zones, DayHeadersTest,
                         ::testing::Values("UTC", "America/New_York", "Europe/Berlin",
                                           "Asia/Shanghai", "Asia/Kolkata", "Pacific/Chatham",
                                           "America/Santiago"));

}  // namespace

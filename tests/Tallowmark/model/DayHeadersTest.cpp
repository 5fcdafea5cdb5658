#include "Tallowmark/model/DayHeaders.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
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
    EXPECT_TRUE(tallowmark::dayHeaders(std::vector<MemoItem>{}).empty());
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

// The kept list must equal a full recomputation after every kind of change: a memo joining or
// opening a day at the front, in the middle and at the end, a replacement that moves a memo to
// another day or only renames it, removals of memos that open a day and of those that do not;
// then many changes at random places.
TEST_P(DayHeadersTest, KeptListEqualsFullRecomputationAfterEachChange) {
    const double day = 86400, noon = 1715083200.0;  // 2024-05-07 12:00 UTC
    auto items = tallowmark::MemoItems::fromNewestFirst(memosEvery(noon, day / 3, 9));
    std::vector<std::string> kept;
    tallowmark::DayHeaderList list(kept);
    list.rebuild(items);
    auto memoAt = [](double unix) {
        MemoItem m;
        m.createDate = Date::fromUnix(unix);
        return m;
    };
    auto insert = [&](std::size_t at, double unix) {
        items.insert(at, memoAt(unix));
        list.inserted(items, at);
    };
    auto replace = [&](std::size_t at, double unix) {
        items[at] = memoAt(unix);
        list.replaced(items, at);
    };
    auto remove = [&](std::size_t at) {
        items.erase(at);
        list.removed(items, at);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"join the first day at the front", [&] { insert(0, noon + 60); }},
        {"open a new day at the front", [&] { insert(0, noon + 2 * day); }},
        {"split a day in the middle", [&] { insert(4, noon - 10 * day); }},
        {"join a day in the middle", [&] { insert(3, noon - day / 3); }},
        {"open a day at the end", [&] { insert(items.size(), noon - 30 * day); }},
        {"move a memo to another day", [&] { replace(2, noon - 20 * day); }},
        {"rename a memo that opens a day", [&] { replace(0, noon + 2 * day); }},
        {"rename a memo in a day", [&] { replace(3, noon - day / 3); }},
        {"remove a memo that opens a day", [&] { remove(0); }},
        {"remove a memo in a day", [&] { remove(2); }},
        {"remove the last memo", [&] { remove(items.size() - 1); }},
    };
    for (const auto& step : steps) {
        step.change();
        ASSERT_EQ(kept, tallowmark::dayHeaders(items)) << step.what;
    }
    std::mt19937 random(7);
    for (int n = 0; n < 300; ++n) {
        std::size_t at = random() % (items.size() + 1);
        double when = noon - static_cast<double>(random() % 12) * day / 4;
        int kind = static_cast<int>(random() % 3);
        if (kind == 0 || items.empty())
            insert(at, when);
        else if (kind == 1)
            replace(std::min(at, items.size() - 1), when);
        else
            remove(std::min(at, items.size() - 1));
        ASSERT_EQ(kept, tallowmark::dayHeaders(items)) << "random change " << n;
    }
    while (!items.empty())
        remove(items.size() / 2);
    EXPECT_TRUE(kept.empty());
}

// Memos inserted at once, as a merge from another computer puts them in: the memos land where
// one insertion after another would put them, and the kept list equals a full recomputation,
// whether they join a day, open one, split one or sit side by side, at the front, in the middle
// or at the end.
TEST_P(DayHeadersTest, KeptListEqualsFullRecomputationAfterInsertionsAtOnce) {
    const double day = 86400, noon = 1715083200.0;  // 2024-05-07 12:00 UTC
    auto start = memosEvery(noon, day / 3, 12);
    std::vector<MemoItem> oneByOne = start;
    auto items = tallowmark::MemoItems::fromNewestFirst(start);
    std::vector<std::string> kept;
    tallowmark::DayHeaderList list(kept);
    list.rebuild(items);
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        std::size_t count = 1 + random() % 6;
        std::size_t size = items.size() + count;
        // Positions after the insertion, ascending: neighbours now and then, the ends often.
        std::vector<std::size_t> at;
        for (std::size_t p = 0; p < size && at.size() < count; ++p) {
            std::size_t left = size - p, wanted = count - at.size();
            if (random() % left < wanted || (p == 0 && round % 5 == 0))
                at.push_back(p);
        }
        std::vector<MemoItem> arriving(at.size());
        for (auto& memo : arriving) {
            memo.createDate = Date::fromUnix(noon - static_cast<double>(random() % 16) * day / 4);
        }
        for (std::size_t j = 0; j < at.size(); ++j)
            oneByOne.insert(oneByOne.begin() + std::ptrdiff_t(at[j]), arriving[j]);
        items.insert(at, arriving);
        list.inserted(items, at);
        ASSERT_EQ(items, oneByOne) << "round " << round;
        ASSERT_EQ(kept, tallowmark::dayHeaders(items)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, DayHeadersTest,
                         ::testing::Values("UTC", "America/New_York", "Europe/Berlin",
                                           "Asia/Shanghai", "Asia/Kolkata", "Pacific/Chatham",
                                           "America/Santiago"));

}  // namespace

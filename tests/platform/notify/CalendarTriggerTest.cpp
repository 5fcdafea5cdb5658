/*
 * Tests CalendarTrigger.nextDate against a table of time zones, start times and match components.
 * Each case steps from one match to the next, compares local wall-clock text, and for the one-off
 * cases checks that nothing follows the last match. Other tests check that components no date can
 * satisfy give a reason and no next date. Each case sets its own zone through useTimeZoneForTests
 * on fresh data.
 */
#include "platform/notify/CalendarTrigger.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/FreshData.hpp"
#include "tests/platform/notify/NotifyTestSupport.hpp"

namespace {

using notify::CalendarTrigger;
using notify::MatchComponents;
using notifytest::localDate;
using notifytest::localText;

struct Start {
    int year, month, day, hour, minute, second;
};

struct Case {
    const char* name;
    const char* zone;
    Start start;
    // Filled positionally. Going by the case names, the second slot is the month, the third the
    // day, the fourth the hour, the fifth the minute and the seventh the weekday, with 2 meaning
    // Monday.
    MatchComponents components;
    bool repeats;
    std::vector<std::string> expected;  // the next matches, each after the one before
    bool thenNone;                      // no match after the last one
};

// In the 02:30 case, New York skips from 02:00 to 03:00 on 10 March 2024, so that day fires at
// 03:30 and the next day returns to 02:30. The monthly case skips months without a 31st. The last
// once case shows that a time equal to the start does not count.
const Case kCases[] = {
    {"daily 09:00 across the spring change",
     "America/New_York",
     {2024, 3, 8, 12, 0, 0},
     notifytest::daily(9, 0),
     true,
     {"2024-03-09 09:00:00", "2024-03-10 09:00:00", "2024-03-11 09:00:00"},
     false},
    {"daily 09:00 across the autumn change",
     "Europe/Berlin",
     {2024, 10, 26, 12, 0, 0},
     notifytest::daily(9, 0),
     true,
     {"2024-10-27 09:00:00", "2024-10-28 09:00:00"},
     false},
    {"daily at a time the spring change skips",
     "America/New_York",
     {2024, 3, 8, 12, 0, 0},
     notifytest::daily(2, 30),
     true,
     {"2024-03-09 02:30:00", "2024-03-10 03:30:00", "2024-03-11 02:30:00"},
     false},
    {"monthly on the 31st only in months that have one",
     "UTC",
     {2024, 1, 31, 9, 0, 0},
     {{}, {}, 31, 8, 0, {}, {}},
     true,
     {"2024-03-31 08:00:00", "2024-05-31 08:00:00", "2024-07-31 08:00:00", "2024-08-31 08:00:00",
      "2024-10-31 08:00:00", "2024-12-31 08:00:00", "2025-01-31 08:00:00"},
     false},
    {"hourly at the minute, strictly after the start",
     "Asia/Shanghai",
     {2024, 5, 6, 12, 30, 0},
     {{}, {}, {}, {}, 30, {}, {}},
     true,
     {"2024-05-06 13:30:00", "2024-05-06 14:30:00"},
     false},
    {"weekly on Monday",
     "UTC",
     {2024, 5, 6, 12, 0, 0},
     {{}, {}, {}, 7, 15, {}, 2},
     true,
     {"2024-05-13 07:15:00", "2024-05-20 07:15:00"},
     false},
    {"yearly on 29 February",
     "UTC",
     {2024, 3, 1, 0, 0, 0},
     {{}, 2, 29, 10, 0, {}, {}},
     true,
     {"2028-02-29 10:00:00", "2032-02-29 10:00:00"},
     false},
    {"once, then never again",
     "UTC",
     {2024, 5, 6, 12, 0, 0},
     notifytest::once(2024, 5, 6, 18, 45),
     false,
     {"2024-05-06 18:45:00"},
     true},
    {"once at a time already passed",
     "UTC",
     {2024, 5, 6, 12, 0, 0},
     notifytest::once(2024, 5, 6, 11, 59),
     false,
     {},
     true},
    {"once at the very start is already passed",
     "UTC",
     {2024, 5, 6, 12, 0, 0},
     notifytest::once(2024, 5, 6, 12, 0),
     false,
     {},
     true},
    {"a day alone fires at its midnight",
     "UTC",
     {2024, 5, 6, 12, 0, 0},
     {{}, {}, 15, {}, {}, {}, {}},
     true,
     {"2024-05-15 00:00:00", "2024-06-15 00:00:00"},
     false},
};

// Prints a case by its name in gtest messages instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class CalendarTriggerTest : public testsupport::FreshData,
                            public ::testing::WithParamInterface<Case> {};

TEST_P(CalendarTriggerTest, MatchesTheLocalComponentsInTurn) {
    const Case& c = GetParam();
    // Set before localDate, so the start is read as local time in that zone.
    foundation::useTimeZoneForTests(c.zone);
    CalendarTrigger trigger{c.components, c.repeats};
    // An empty reason means the components are valid.
    ASSERT_EQ(trigger.invalidReason(), "");
    auto at = localDate(c.start.year, c.start.month, c.start.day, c.start.hour, c.start.minute,
                        c.start.second);
    for (const auto& expected : c.expected) {
        auto next = trigger.nextDate(at);
        ASSERT_TRUE(next) << "expected " << expected;
        EXPECT_EQ(localText(*next), expected);
        // Each search starts from the previous match, so a match must lie strictly after its
        // start, or this loop would repeat one date.
        at = *next;
    }
    if (c.thenNone) {
        // The message is only evaluated when the expectation fails, so the dereference happens
        // only when a date was found.
        EXPECT_FALSE(trigger.nextDate(at)) << localText(*trigger.nextDate(at));
    }
}

INSTANTIATE_TEST_SUITE_P(Triggers, CalendarTriggerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(CalendarTriggerTest, DailyNineKeepsLocalTimeAcrossTheChange) {
    foundation::useTimeZoneForTests("America/New_York");
    CalendarTrigger trigger{notifytest::daily(9, 0), true};
    auto first = *trigger.nextDate(localDate(2024, 3, 8, 12));
    auto second = *trigger.nextDate(first);
    auto third = *trigger.nextDate(second);
    // From 9 March 09:00 EST to 10 March 09:00 EDT is 23 hours, because the clocks move forward in
    // between. The next step is 24 hours again.
    EXPECT_EQ(second.unixTime() - first.unixTime(), 23 * 3600.0);
    EXPECT_EQ(third.unixTime() - second.unixTime(), 24 * 3600.0);
}

TEST(CalendarTriggerValidity, RefusesComponentsThatNeverMatch) {
    struct Bad {
        MatchComponents components;
        const char* reason;
    } cases[] = {
        {{}, "no date components"},
        {{{}, 2, 30, 9, 0, {}, {}}, "has no day 30"},
        {{{}, 4, 31, {}, {}, {}, {}}, "has no day 31"},
        {{{}, 13, 1, {}, {}, {}, {}}, "month 13"},
        {{{}, {}, {}, 24, 0, {}, {}}, "hour 24"},
        {{{}, {}, {}, 9, 60, {}, {}}, "minute 60"},
        {{{}, {}, {}, {}, {}, {}, 0}, "weekday 0"},
        {{{}, {}, 0, {}, {}, {}, {}}, "day 0"},
    };
    // Each bad set must give a reason containing the expected words and no next date.
    for (const auto& bad : cases) {
        CalendarTrigger trigger{bad.components, true};
        EXPECT_NE(trigger.invalidReason().find(bad.reason), std::string::npos)
            << bad.reason << " / " << trigger.invalidReason();
        EXPECT_FALSE(trigger.nextDate(foundation::Date::fromUnix(1714996800.0)));
    }
    // 29 February is accepted because some years have it, unlike 30 February above.
    CalendarTrigger leapDay{{{}, 2, 29, 0, 0, {}, {}}, true};
    EXPECT_EQ(leapDay.invalidReason(), "");
}

}  // namespace

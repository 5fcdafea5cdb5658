/*
 * Tests formatDate, which renders a Date with pattern letters such as yyyy, MM, HH and EEEE, in
 * the locale and time zone chosen for tests. The fixture sets en_US and UTC before each test so
 * that results do not depend on the machine.
 */
#include "platform/foundation/DateFormat.hpp"

#include <gtest/gtest.h>

using foundation::Date;
using foundation::formatDate;

namespace {

class DateFormatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        foundation::useLocaleForTests("en_US");
        foundation::useTimeZoneForTests("UTC");
    }
};

TEST_F(DateFormatTest, FormatsWithThePatternLanguage) {
    Date date = Date::fromUnix(1715003110.75);  // 2024-05-06 13:45:10.75 UTC
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"yyyy/MM/dd", "2024/05/06"},     {"yyyy-MM-dd HH:mm:ss", "2024-05-06 13:45:10"},
        {"HH:mm:ss.SSS", "13:45:10.750"}, {"EEEE, MMM d", "Monday, May 6"},
        {"'at' h a", "at 1 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDate(date, c.pattern), c.expected) << c.pattern;
}

TEST_F(DateFormatTest, FollowsTheTimeZoneAndLocale) {
    Date date = Date::fromUnix(1715036400.0);  // 2024-05-06 23:00 UTC
    EXPECT_EQ(formatDate(date, "yyyy/MM/dd"), "2024/05/06");
    foundation::useTimeZoneForTests("Asia/Shanghai");
    // At UTC+8, 23:00 UTC falls at 07:00 on the next day.
    EXPECT_EQ(formatDate(date, "yyyy/MM/dd HH:mm"), "2024/05/07 07:00");
    foundation::useLocaleForTests("zh_CN");
    EXPECT_EQ(formatDate(date, "MMMM"), "五月");
}

TEST_F(DateFormatTest, DatesBeforeTheReferenceDate) {
    // A time 86400.5 seconds before the reference date is 23:59:59.5, which formats as the earlier
    // whole second.
    EXPECT_EQ(formatDate(Date{-86400.5}, "yyyy/MM/dd HH:mm:ss"), "2000/12/30 23:59:59");
}

}  // namespace

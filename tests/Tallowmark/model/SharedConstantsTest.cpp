/*
 * Pins values that are shared across the program. Each font accessor must give its fixed family
 * and point size, and must hand every thread the same object. Notification names and preference
 * keys must equal their texts character for character. The date helpers must order and step
 * DateComponents as calendar dates, under a locale and time zone fixed for the suite.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/DateUtilities.hpp"
#include "Tallowmark/model/Folder.hpp"
#include "Tallowmark/model/Fonts.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/DateFormat.hpp"

using foundation::DateComponents;
namespace names = tallowmark::NotificationName;

namespace {

TEST(Fonts, AreTheSharedFacesAndSizesMadeOnce) {
    struct Case {
        // font points to the accessor itself, so the test can call it on another thread and
        // compare the addresses it returns.
        const tallowmark::FontDescriptor& (*font)();
        const char* family;
        double size;
    };
    const Case cases[] = {
        {tallowmark::fontPingFang17, "PingFang SC", 17},
        {tallowmark::fontPingFang15, "PingFang SC", 15},
        {tallowmark::fontPingFang13, "PingFang SC", 13},
        {tallowmark::fontPingFang11, "PingFang SC", 11},
        {tallowmark::fontPingFang9, "PingFang SC", 9},
        {tallowmark::fontDINAlternate13, "DIN Alternate", 13},
        {tallowmark::fontDINAlternate19, "DIN Alternate", 19},
        {tallowmark::fontSFProText13, "SF Pro Text", 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.font().family, c.family);
        EXPECT_EQ(c.font().pointSize, c.size);
        // These faces report no fallback to the system font; uiFontPingFang17 below is the one
        // checked to fall back.
        EXPECT_FALSE(c.font().systemFontWhenMissing);
        // One shared face for the whole program, whichever thread asks first.
        const tallowmark::FontDescriptor* fromWorker = nullptr;
        // The worker's call is joined before the comparison; equal addresses mean both threads got
        // one object rather than one each.
        std::thread([&] { fromWorker = &c.font(); }).join();
        EXPECT_EQ(fromWorker, &c.font()) << c.family << " " << c.size;
    }
    EXPECT_EQ(tallowmark::uiFontPingFang17().family, "PingFang SC");
    EXPECT_TRUE(tallowmark::uiFontPingFang17().systemFontWhenMissing);
}

TEST(NotificationNames, AreTheExactTexts) {
    struct Case {
        const char* constant;
        const char* text;
    };
    const Case cases[] = {
        {names::EditCheckhNotificationName, "EditCheckhNotificationName"},
        {names::EditCheckhNotificationNameForCell, "EditCheckhNotificationNameForCell"},
        {names::EditCheckAllhNotificationName, "EditCheckAllhNotificationName"},
        {names::EditCheckBackNotificationName, "EditCheckBackNotificationName"},
        {names::ShareCheckAllhNotificationName, "ShareCheckAllhNotificationName"},
        {names::DeleteCheckAllhNotificationName, "DeleteCheckAllhNotificationName"},
        {names::TAP_TEXT_EDIT_Notification, "TAP_TEXT_EDIT_Notification"},
        {names::TRASH_ITEM, "TRASH_ITEM"},
        {names::AddTodoListFreshNotification, "AddTodoListFreshNotification"},
        {names::CheckFreshNotification, "CheckFreshNotification"},
        {names::ImageFreshNotification, "ImageFreshNotification"},
        {names::FromiCloudOK, "FromiCloudOK"},
        {names::RECORD_START, "RECORD_START"},
        {names::RECORD_RESUME, "RECORD_RESUME"},
        {names::RECORD_NAME, "RECORD_NAME"},
        {names::RECORD_RENAME, "RECORD_RENAME"},
        {names::RECORD_END, "RECORD_END"},
        {names::PLAY_END, "PLAY_END"},
        {names::Play_End_NotificationName, "Play_End_NotificationName"},
        {names::TodoActionNotificationName, "TodoActionNotificationName"},
        {names::RemindActionNotificationName, "RemindActionNotificationName"},
        {names::LocationActionNotificationName, "LocationActionNotificationName"},
        {names::RemindDidReceive, "RemindDidReceive"},
        {names::InputImageNAME, "InputImageNAME"},
        {names::LocationName, "LocationName"},
        {names::ShowScoreView, "ShowScoreView"},
    };
    // EXPECT_STREQ compares characters, so an equal text stored at a different address still
    // passes.
    for (const auto& c : cases)
        EXPECT_STREQ(c.constant, c.text);
}

TEST(PreferenceKeys, AreTheExactTexts) {
    struct Case {
        const char* constant;
        const char* text;
    };
    const Case cases[] = {
        {tallowmark::Memo::kStorageKey, "88888-88888"},
        {tallowmark::Folder::kStorageKey, "folders"},
        {tallowmark::CloudManager::kSwitchKey, "iCloud"},
    };
    // The keys are compared by content in the same way.
    for (const auto& c : cases)
        EXPECT_STREQ(c.constant, c.text);
}

class DateUtilitiesTest : public ::testing::Test {
  protected:
    // Runs once before the suite, so every date below is read in one locale and time zone whatever
    // the machine's settings.
    static void SetUpTestSuite() {
        foundation::useLocaleForTests("en_US");
        foundation::useTimeZoneForTests("UTC");
    }
    // Sets year, month and day and leaves the other four components empty.
    static DateComponents ymd(int y, int m, int d) { return {y, m, d, {}, {}, {}, {}}; }
};

TEST_F(DateUtilitiesTest, OrdersComponentsByTheDatesTheyForm) {
    EXPECT_TRUE(tallowmark::isBefore(ymd(2024, 1, 31), ymd(2024, 2, 1)));
    EXPECT_FALSE(tallowmark::isBefore(ymd(2024, 2, 1), ymd(2024, 1, 31)));
    EXPECT_TRUE(tallowmark::isAfter(ymd(2025, 1, 1), ymd(2024, 12, 31)));
    EXPECT_TRUE(tallowmark::isAtOrBefore(ymd(2024, 1, 1), ymd(2024, 1, 1)));
    EXPECT_TRUE(tallowmark::isAtOrAfter(ymd(2024, 1, 1), ymd(2024, 1, 1)));
    // A DateComponents with nothing set sorts after every date, even 3000-12-31, and is not before
    // another empty one.
    DateComponents none;
    EXPECT_TRUE(tallowmark::isBefore(ymd(3000, 12, 31), none));
    EXPECT_FALSE(tallowmark::isBefore(none, DateComponents{}));
}

TEST_F(DateUtilitiesTest, StepsByWholeDays) {
    EXPECT_EQ(tallowmark::advancedByDays(ymd(2024, 1, 31), 1), ymd(2024, 2, 1));
    // 2024 is a leap year, so the day after February 28 is February 29.
    EXPECT_EQ(tallowmark::advancedByDays(ymd(2024, 2, 28), 1), ymd(2024, 2, 29));
    // Stepping back from March 1 crosses into the leap day; the expected value is a plain
    // year-month-day without the hour and minute given here.
    EXPECT_EQ(tallowmark::advancedByDays({2024, 3, 1, 13, 45, {}, {}}, -1), ymd(2024, 2, 29));
    // distanceInDays(a, b) counts from b to a. January 31 to February 29 is 29 days, and one more
    // to March 1 gives 30; swapping the arguments gives -30.
    EXPECT_EQ(tallowmark::distanceInDays(ymd(2024, 3, 1), ymd(2024, 1, 31)), 30);
    EXPECT_EQ(tallowmark::distanceInDays(ymd(2024, 1, 31), ymd(2024, 3, 1)), -30);
}

}  // namespace

// The kit's plain values: raw values, the default style and what each vibration asks for.

#include <gtest/gtest.h>

#include "Tallowmark/swipe/CellStatus.hpp"
#include "Tallowmark/swipe/SwipeCellSlotPosition.hpp"
#include "Tallowmark/swipe/SwipeCellStyle.hpp"
#include "Tallowmark/swipe/Vibration.hpp"
#include "platform/feedback/Feedback.hpp"

namespace {

using namespace tallowmark;
using feedback::Impact;
using feedback::Notification;
using feedback::Request;

// Slot positions convert from ints and cell statuses from strings. both is 2 and none is 3, while
// 4 or -1 give no position. Status names must match exactly, so "showcell" and the empty string
// give no status.
TEST(SwipeCellValues, RawValuesRoundTripAndRefuseOthers) {
    EXPECT_EQ(swipeCellSlotPosition(2), SwipeCellSlotPosition::both);
    EXPECT_EQ(swipeCellSlotPosition(4), std::nullopt);
    EXPECT_EQ(swipeCellSlotPosition(-1), std::nullopt);
    EXPECT_EQ(rawValue(SwipeCellSlotPosition::none), 3);
    EXPECT_EQ(rawValue(CellStatus::showRightSlot), "showRightSlot");
    EXPECT_EQ(cellStatus("showLeftSlot"), CellStatus::showLeftSlot);
    EXPECT_EQ(cellStatus("showcell"), std::nullopt);
    EXPECT_EQ(cellStatus(""), std::nullopt);
}

// The default opens and dismisses at 30 points and goes destructive at 220, against the
// conversation's 20 and 240. With no reset time, its rows stay open until something closes them.
TEST(SwipeCellValues, DefaultStyleOpensAtThirtyPointsAndNeverClosesByItself) {
    SwipeCellStyle style = SwipeCellStyle::defaultStyle();
    EXPECT_EQ(style.destructiveWidth, 220);
    EXPECT_EQ(style.appearWidth, 30);
    EXPECT_EQ(style.dismissWidth, 30);
    EXPECT_EQ(style.vibrationForButton, Vibration::soft);
    EXPECT_EQ(style.vibrationForDestructive, Vibration::medium);
    EXPECT_FALSE(style.autoResetTime.has_value());
}

// Notification vibrations ask for notifications and the impact ones for impacts of the same name.
// selection asks for a selection, oldSchool for a system sound, and mute for nothing at all.
TEST(SwipeCellValues, EachVibrationAsksForItsOwnFeedback) {
    struct Case {
        Vibration vibration;
        std::vector<Request> asked;
    };
    const Case cases[] = {
        {Vibration::error, {Request::ofNotification(Notification::error)}},
        {Vibration::success, {Request::ofNotification(Notification::success)}},
        {Vibration::warning, {Request::ofNotification(Notification::warning)}},
        {Vibration::light, {Request::ofImpact(Impact::light)}},
        {Vibration::medium, {Request::ofImpact(Impact::medium)}},
        {Vibration::heavy, {Request::ofImpact(Impact::heavy)}},
        {Vibration::soft, {Request::ofImpact(Impact::soft)}},
        {Vibration::rigid, {Request::ofImpact(Impact::rigid)}},
        {Vibration::selection, {Request::ofSelection()}},
        {Vibration::oldSchool, {Request::ofSystemSound(4095)}},
        {Vibration::mute, {}},
    };
    for (const Case& c : cases) {
        // A new recorder per case, so it holds only that case's requests.
        feedback::Recorder recorder;
        vibrate(c.vibration);
        EXPECT_EQ(recorder.requests(), c.asked) << int(c.vibration);
    }
    // Two calls with the same vibration give two requests; nothing is merged.
    feedback::Recorder twice;
    vibrate(Vibration::soft);
    vibrate(Vibration::soft);
    EXPECT_EQ(twice.requests().size(), 2u);
}

}  // namespace

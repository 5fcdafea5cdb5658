// Choices: segmented, wheel and list pickers, and the hosted date picker.

#include <gtest/gtest.h>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// The five options; a picker's bound int holds an index into this list, so Never is 0, Daily 1,
// Weekly 2, Monthly 3 and Yearly 4.
const std::vector<std::string> repeats{"Never", "Daily", "Weekly", "Monthly", "Yearly"};

// Parameterized on PickerStyle, so each TEST_P below runs once for every style listed in
// INSTANTIATE_TEST_SUITE_P.
class PickerTest : public ::testing::TestWithParam<PickerStyle> {};

TEST_P(PickerTest, TappingAnOptionChoosesIt) {
    TestHost host;
    State<int> chosen{0};
    // Only the width is fixed at 300; the height is left as std::nullopt, so each style picks its
    // own height.
    host.show(
        [&] { return Picker(chosen.binding(), repeats, GetParam()).frame(300, std::nullopt); });
    ASSERT_TRUE(host.tap(byText("Daily")));
    // Daily sits at index 1 of repeats, so tapping its text must write 1 through the binding.
    EXPECT_EQ(*chosen, 1);
    ASSERT_TRUE(host.tap(byText("Weekly")));
    EXPECT_EQ(*chosen, 2);
}

// Runs the tap test for the segmented, wheel and list styles.
INSTANTIATE_TEST_SUITE_P(Styles, PickerTest,
                         ::testing::Values(PickerStyle::segmented, PickerStyle::wheel,
                                           PickerStyle::list));

TEST(Picker, WheelTurnsByWholeRowsAndStopsAtTheEnds) {
    TestHost host;
    // Starts on Weekly, index 2 and the middle of five rows, so the wheel can move two rows in
    // either direction.
    State<int> chosen{2};
    host.show([&] {
        return Picker(chosen.binding(), repeats, PickerStyle::wheel)
            .frame(300, std::nullopt)
            .accessibilityIdentifier("wheel");
    });
    QRectF wheel = *host.frame(byId("wheel"));
    // The wheel is five rows tall, one row for each option.
    EXPECT_NEAR(wheel.height(), 5 * wheelRowHeight, 0.01);
    // An upward drag of two row heights in 6 steps moves the choice from 2 to 4, Yearly, the last
    // option.
    host.dragAt(wheel.center(), wheel.center() + QPointF(0, -2 * wheelRowHeight), 6);
    EXPECT_EQ(*chosen, 4);
    // A downward drag of ten rows would give 4 - 10 = -6; the expected 0 shows the choice stops at
    // the first option.
    host.dragAt(wheel.center(), wheel.center() + QPointF(0, 10 * wheelRowHeight), 6);
    EXPECT_EQ(*chosen, 0);
}

TEST(DatePicker, ShowsTheBoundTimeAndReportsUserSteps) {
    // Pins the process time zone to UTC and reloads it with tzset, so the shown time strings equal
    // UTC on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    TestHost host;
    State<double> when{1714996800};  // 2024-05-06 12:00 UTC
    int reported = 0;
    host.show([&] {
        // The binding's setter counts its calls, so the test can tell writes made by the picker
        // from writes made by code.
        return DatePicker({.date = Binding<double>([&] { return *when; },
                                                   [&](double v) {
                                                       ++reported;
                                                       when = v;
                                                   }),
                           .showsTime = true})
            .accessibilityIdentifier("date");
    });
    EXPECT_EQ(host.textOf(byId("date")), "2024-05-06T12:00:00");
    // 1715000400 - 1714996800 = 3600, one hour later, which is why the text below reads 13:00.
    when = 1715000400;  // by code: shown, not reported
    host.pump();
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(host.textOf(byId("date")), "2024-05-06T13:00:00");
    // Key_Up is a user step, so it must go through the setter exactly once; the check only asks
    // for a later time, not how much later.
    ASSERT_TRUE(host.pressKey(byId("date"), Qt::Key_Up));
    EXPECT_EQ(reported, 1);
    EXPECT_GT(*when, 1715000400);
}

}  // namespace

namespace {

TEST(Toggle, TapFlipsTheBindingInBothStyles) {
    TestHost host;
    State<bool> on{false};
    State<bool> checked{true};
    host.show([&] {
        return VStack(
            {Toggle(on.binding(), Text("Sound")),
             Toggle(checked.binding(), {},
                    ToggleStyle{.onPicture = "Todo_Check", .offPicture = "Todo_Uncheck"})});
    });
    // The default style marks its off state with the id toggle.off.
    EXPECT_TRUE(host.exists(byId("toggle.off")));
    host.tap(byText("Sound"));
    EXPECT_TRUE(*on);
    EXPECT_TRUE(host.exists(byId("toggle.on")));
    // The pictured toggle starts true, so tapping Sound leaves it showing onPicture.
    EXPECT_TRUE(host.exists(byPicture("Todo_Check")));
    // Tapping the picture flips checked from true to false, and the picture switches to
    // offPicture.
    host.tap(byPicture("Todo_Check"));
    EXPECT_FALSE(*checked);
    EXPECT_TRUE(host.exists(byPicture("Todo_Uncheck")));
}

}  // namespace

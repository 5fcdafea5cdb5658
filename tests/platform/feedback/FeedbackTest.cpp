// Haptics and system sounds: nothing plays on a desktop, a recorder sees what was asked for.

#include "platform/feedback/Feedback.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using feedback::Impact;
using feedback::Notification;
using feedback::Request;

namespace {

// Each call made while a Recorder is alive is stored as one Request, in call order. An impact
// given no intensity is recorded as 1.0, and vibrateSound is recorded as system sound 4095.
TEST(Feedback, RecorderSeesEveryKindInOrder) {
    feedback::Recorder recorder;
    feedback::notificationOccurred(Notification::success);
    feedback::notificationOccurred(Notification::warning);
    feedback::notificationOccurred(Notification::error);
    feedback::impactOccurred(Impact::light);
    feedback::impactOccurred(Impact::heavy, 0.25);
    feedback::selectionChanged();
    feedback::playSystemSound(feedback::vibrateSound);
    std::vector<Request> expected{
        Request::ofNotification(Notification::success),
        Request::ofNotification(Notification::warning),
        Request::ofNotification(Notification::error),
        Request::ofImpact(Impact::light, 1.0),
        Request::ofImpact(Impact::heavy, 0.25),
        Request::ofSelection(),
        Request::ofSystemSound(4095),
    };
    EXPECT_EQ(recorder.requests(), expected);
    recorder.clear();
    EXPECT_TRUE(recorder.requests().empty());
}

// Repeated identical requests are not merged into one.
TEST(Feedback, TwoRequestsInARowAreTwoRequests) {
    feedback::Recorder recorder;
    feedback::impactOccurred(Impact::medium);
    feedback::impactOccurred(Impact::medium);
    EXPECT_EQ(recorder.requests().size(), 2u);
}

TEST(Feedback, ImpactIntensityIsClampedAndANonNumberIsRefused) {
    struct Case {
        double given, recorded;
    };
    // Finite values are clamped to the range 0 to 1: -3 becomes 0, and 7 or infinity becomes 1.
    // NaN is not clamped; it is logged with the word intensity and nothing is recorded.
    const Case cases[] = {
        {0.5, 0.5}, {-3, 0}, {7, 1}, {std::numeric_limits<double>::infinity(), 1}};
    for (const auto& c : cases) {
        feedback::Recorder recorder;
        feedback::impactOccurred(Impact::rigid, c.given);
        ASSERT_EQ(recorder.requests().size(), 1u) << c.given;
        EXPECT_EQ(recorder.requests()[0].intensity, c.recorded) << c.given;
    }
    feedback::Recorder recorder;
    testing::internal::CaptureStderr();
    feedback::impactOccurred(Impact::soft, std::nan(""));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("intensity"), std::string::npos);
    EXPECT_TRUE(recorder.requests().empty());
}

// Recorders stack: while the inner one lives, only it receives requests, and once it is gone the
// outer one receives them again.
TEST(Feedback, NestedRecordersHandBackToTheOuterOne) {
    feedback::Recorder outer;
    {
        feedback::Recorder inner;
        feedback::selectionChanged();
        EXPECT_EQ(inner.requests().size(), 1u);
    }
    EXPECT_TRUE(outer.requests().empty());
    feedback::playSystemSound(1104);
    EXPECT_EQ(outer.requests(), std::vector<Request>{Request::ofSystemSound(1104)});
}

TEST(Feedback, AnOuterRecorderGoingFirstLeavesTheInnerOneRecording) {
    auto outer = std::make_unique<feedback::Recorder>();
    feedback::Recorder inner;
    // Recorders may be destroyed out of order; removing the outer one while the inner one lives
    // leaves the inner one receiving requests.
    outer.reset();
    feedback::selectionChanged();
    EXPECT_EQ(inner.requests().size(), 1u);
}

// With no recorder installed, the calls write nothing to standard error.
TEST(Feedback, WithoutARecorderRequestsAreAcceptedQuietly) {
    testing::internal::CaptureStderr();
    feedback::notificationOccurred(Notification::error);
    feedback::playSystemSound(feedback::vibrateSound);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

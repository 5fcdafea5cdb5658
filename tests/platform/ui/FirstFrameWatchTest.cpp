// The start's one watch on its first frame: work held at the start gate runs once the window (or a
// widget inside it) has been painted, on a later turn, never before and never for another window;
// the frame's time is reported first when a measurement asks for it; and a window that is never
// drawn holds the work for no longer than the gate's longest hold, counted from the watch's start.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/foundation/StartGate.hpp"
#include "platform/ui/host/FirstFrameWatch.hpp"
#include "support/ManualTime.hpp"

namespace {

using foundation::StartGate;

// Turns of the event loop, as many as the window system needs to expose and paint a window.
void turnTheEventLoop(int turns = 20) {
    for (int i = 0; i < turns; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

class PaintCounter : public QWidget {
  public:
    using QWidget::QWidget;
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// As the program starts: the gate held before the window is built, and watched from then on.
class FirstFrameWatchTest : public testsupport::ManualTime {
  protected:
    void SetUp() override {
        ManualTime::SetUp();
        StartGate::hold();
    }
    void TearDown() override {
        StartGate::open();
        ManualTime::TearDown();
    }
};

TEST_F(FirstFrameWatchTest, HeldWorkRunsOnceAfterTheFirstPaintOfAWidgetInTheWindow) {
    QWidget window;
    window.resize(200, 100);
    auto* inside = new PaintCounter(&window);
    inside->resize(200, 100);
    ui::watchFirstFrame(window);
    int runs = 0;
    int paintsWhenWorkRan = -1;
    StartGate::whenOpen([&] {
        ++runs;
        paintsWhenWorkRan = inside->paints;
    });
    turnTheEventLoop();
    EXPECT_EQ(runs, 0) << "ran before the window was shown";
    EXPECT_TRUE(StartGate::isHeld());

    window.show();
    turnTheEventLoop();
    ASSERT_EQ(runs, 1);
    EXPECT_GE(paintsWhenWorkRan, 1) << "ran before the first frame";
    EXPECT_FALSE(StartGate::isHeld());

    // Work deferred after the first frame runs at once; later frames run nothing again.
    StartGate::whenOpen([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    inside->update();
    window.hide();
    window.show();
    turnTheEventLoop();
    EXPECT_EQ(runs, 2) << "ran again on a later frame";
}

TEST_F(FirstFrameWatchTest, AnotherWindowsPaintDoesNotOpenTheGate) {
    QWidget window;
    QWidget other;
    other.resize(100, 100);
    ui::watchFirstFrame(window);
    int runs = 0;
    StartGate::whenOpen([&] { ++runs; });
    other.show();
    turnTheEventLoop();
    EXPECT_EQ(runs, 0);
    window.resize(100, 100);
    window.show();
    turnTheEventLoop();
    EXPECT_EQ(runs, 1);
}

// The frame's report must come before the held work, or a start would seem slower by all of it.
TEST_F(FirstFrameWatchTest, TheFrameIsReportedOnceBeforeTheHeldWorkRuns) {
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC | O_NONBLOCK), 0);
    ::setenv(ui::kFirstFrameFdVariable, std::to_string(report[1]).c_str(), 1);
    QWidget window;
    window.resize(100, 100);
    ui::watchFirstFrame(window);
    EXPECT_EQ(std::getenv(ui::kFirstFrameFdVariable), nullptr)
        << "the request would be handed on to what the program starts";
    int runs = 0;
    bool reportedBeforeTheWork = false;
    StartGate::whenOpen([&] {
        ++runs;
        pollfd reported{report[0], POLLIN, 0};
        reportedBeforeTheWork = ::poll(&reported, 1, 0) == 1;
    });
    timespec shown{};
    clock_gettime(CLOCK_MONOTONIC, &shown);
    window.show();
    turnTheEventLoop();
    window.update();
    turnTheEventLoop();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(reportedBeforeTheWork);

    std::string line(128, '\0');
    ssize_t got = ::read(report[0], line.data(), line.size());
    ASSERT_GT(got, 0) << "the frame was never reported";
    line.resize(std::size_t(got));
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "reported more than once: " << line;
    long long reportedAt = std::stoll(line);
    EXPECT_GE(reportedAt, (long long)shown.tv_sec * 1000000000 + shown.tv_nsec);
    EXPECT_EQ(::read(report[0], line.data(), line.size()), 0) << "the descriptor was left open";
    ::close(report[0]);
}

TEST_F(FirstFrameWatchTest, WithoutAFrameTheGateOpensAfterTheLongestHold) {
    int runs = 0;
    // However long the window took to build, the longest hold counts from the watch's start.
    advance(StartGate::kLongestHoldSeconds * 3);
    EXPECT_TRUE(StartGate::isHeld());
    {
        QWidget window;
        ui::watchFirstFrame(window);
        StartGate::whenOpen([&] { ++runs; });
    }
    QWidget later;
    later.resize(100, 100);
    later.show();
    turnTheEventLoop();
    EXPECT_EQ(runs, 0) << "a window gone before its first frame opened the gate";

    advance(StartGate::kLongestHoldSeconds - 0.1);
    EXPECT_EQ(runs, 0);
    advance(0.1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(StartGate::isHeld());
}

}  // namespace

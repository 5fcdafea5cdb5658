// Work left for after a window's first frame: it waits for the first paint of the window (or of a
// widget inside it), then runs once on a later turn, and never for a window that is not shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/ui/host/AfterFirstFrame.hpp"
#include "platform/ui/host/FirstFrameReport.hpp"

namespace {

// Turns of the event loop, as many as the window system needs to expose and paint a window.
void turnTheEventLoop(int turns = 20) {
    for (int i = 0; i < turns; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

class PaintCounter : public QWidget {
  public:
    using QWidget::QWidget;
    int paints = 0;
    int paintsWhenWorkRan = -1;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFirstFrame, RunsOnceAfterTheFirstPaintOfAWidgetInTheWindow) {
    QWidget window;
    window.resize(200, 100);
    auto* inside = new PaintCounter(&window);
    inside->resize(200, 100);
    int runs = 0;
    ui::afterFirstFrame(window, [&] {
        ++runs;
        inside->paintsWhenWorkRan = inside->paints;
    });
    turnTheEventLoop();
    EXPECT_EQ(runs, 0) << "ran before the window was shown";

    window.show();
    turnTheEventLoop();
    ASSERT_EQ(runs, 1);
    EXPECT_GE(inside->paintsWhenWorkRan, 1) << "ran before the first frame";

    inside->update();
    window.hide();
    window.show();
    turnTheEventLoop();
    EXPECT_EQ(runs, 1) << "ran again on a later frame";
}

TEST(AfterFirstFrame, AnotherWindowsPaintDoesNotRunIt) {
    QWidget window;
    QWidget other;
    other.resize(100, 100);
    int runs = 0;
    ui::afterFirstFrame(window, [&] { ++runs; });
    other.show();
    turnTheEventLoop();
    EXPECT_EQ(runs, 0);
    window.resize(100, 100);
    window.show();
    turnTheEventLoop();
    EXPECT_EQ(runs, 1);
}

// Set up as the program sets them up: the frame's report first, then the work after it. The work
// must not stand between the frame and its report, or a start would seem slower by all of it.
TEST(AfterFirstFrame, RunsAfterTheFirstFrameHasBeenReported) {
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC | O_NONBLOCK), 0);
    ::setenv(ui::kFirstFrameFdVariable, std::to_string(report[1]).c_str(), 1);
    QWidget window;
    window.resize(100, 100);
    ui::reportFirstFrameWhenAsked(window);
    int runs = 0;
    bool reportedBeforeTheWork = false;
    ui::afterFirstFrame(window, [&] {
        ++runs;
        pollfd reported{report[0], POLLIN, 0};
        reportedBeforeTheWork = ::poll(&reported, 1, 0) == 1;
    });
    window.show();
    turnTheEventLoop();
    ::unsetenv(ui::kFirstFrameFdVariable);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(reportedBeforeTheWork);
    char line[64] = {};
    EXPECT_GT(::read(report[0], line, sizeof line - 1), 0) << "the frame was never reported";
    ::close(report[0]);
}

TEST(AfterFirstFrame, AWindowGoneBeforeItsFirstFrameTakesTheWorkWithIt) {
    int runs = 0;
    {
        QWidget window;
        ui::afterFirstFrame(window, [&] { ++runs; });
    }
    QWidget later;
    later.resize(100, 100);
    later.show();
    turnTheEventLoop();
    EXPECT_EQ(runs, 0);
}

}  // namespace

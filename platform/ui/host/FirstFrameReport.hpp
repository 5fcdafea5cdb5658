#pragma once
// For start-up measurements: when the environment variable TALLOWMARK_FIRST_FRAME_FD names an
// open file descriptor, the time at which the window's first frame has been drawn and handed to
// the display (CLOCK_MONOTONIC, in nanoseconds, as one decimal line) is written to it once.
// Without the variable nothing is installed. Only Qt is used here, so that the benchmark's bare
// Qt windows report their first frame the same way.

class QWidget;

namespace ui {

inline constexpr const char* kFirstFrameFdVariable = "TALLOWMARK_FIRST_FRAME_FD";

void reportFirstFrameWhenAsked(QWidget& window);

}  // namespace ui

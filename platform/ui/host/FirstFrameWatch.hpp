#pragma once
// The one watch on a start's first frame. At the first paint of the window, or of any widget
// inside it, the frame is being drawn and reaches the display in the same pass; on the next turn
// of the event loop:
// - for start-up measurements, when the environment variable TALLOWMARK_FIRST_FRAME_FD names an
//   open file descriptor, the time (CLOCK_MONOTONIC, in nanoseconds, as one decimal line) is
//   written to it once and it is closed;
// - then, after whatever else the frame's paint queued, the start gate opens
//   (foundation::StartGate), and everything the first frame did not need runs.
// A window the desktop never draws holds the gate for no longer than its longest hold, counted from
// the watch's start (foundation::StartGate::kLongestHoldSeconds).

class QWidget;

namespace ui {

inline constexpr const char* kFirstFrameFdVariable = "TALLOWMARK_FIRST_FRAME_FD";

void watchFirstFrame(QWidget& window);

}  // namespace ui

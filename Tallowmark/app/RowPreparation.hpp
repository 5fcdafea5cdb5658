#pragma once
// What the conversation's rows need before any of them is drawn, and what nothing else on the
// first screen needs: ICU's calendar and the list's two date formats, whose first making loads
// ICU's time zone, calendar and symbol data, and the fonts of the rows (a script or emoji the
// rows' own font lacks is drawn by another, loaded when a row first meets it). A start whose memos
// are still being read makes them while it would otherwise wait for the rows; they are then at
// hand when the rows are built.

namespace tallowmark {

class MemoRowsAhead;

// A day header's date and a bubble's time.
inline constexpr const char* kDayHeaderDateFormat = "yyyy/MM/dd E";
inline constexpr const char* kBubbleTimeFormat = "HH:mm:ss";

// Makes and keeps, on the calling (main) thread, what the first rows are built with, for no
// longer than `memos` are still being read.
void prepareToShowRows(MemoRowsAhead& memos);

}  // namespace tallowmark

#pragma once
// Which swipe rows are open. The scroll watchers only need to look at their list while a row is
// open (a scroll then closes it), so they poll only then, and an idle list never wakes the window.

namespace tallowmark::openSwipeRows {

// Posted (no object) when the first row opens and when the last open row closes.
inline constexpr const char* kChangedNotice = "com.swipeCell.openRowsChanged";

void opened(const void* row);
void closed(const void* row);
bool any();

}  // namespace tallowmark::openSwipeRows

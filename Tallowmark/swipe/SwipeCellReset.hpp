#pragma once
// The notice that closes swipe rows: posted with a row's identifier when that row starts a
// drag (every other row closes), or with no object to close every row.

namespace tallowmark {

inline constexpr const char* kSwipeCellResetNotice = "com.swipeCell.reset";

// Closes every open swipe row.
void dismissAllSwipeCells();

}  // namespace tallowmark

#pragma once
// How a preferences row says what it holds, in its "kind" column.

namespace foundation::stored {

// Values keep their kind: data and text as they were set, Booleans and integers as integers.
enum class Kind { Data = 0, Text = 1, Integer = 2 };
// Added to the stored kind when the row holds the name of the value's file instead of the value.
constexpr int kInFile = 8;
// Added to the stored kind when the value is an array kept in rows of its elements.
constexpr int kElements = 16;

}  // namespace foundation::stored

#pragma once
// The memo the composer starts from, whatever its kind: every field set as a new memo of the
// conversation has it, so that each kind sets only what it fills in.

#include <string>

#include "Tallowmark/model/MemoItem.hpp"

namespace tallowmark {

// A memo of kind `type` in the folder `folderID`, made now with a new identifier: no picture,
// colour or tag yet (one empty entry each, as stored memos have them), at no place, no favourite,
// no to-do rows, and a reminder date of its making that repeats never.
MemoItem freshMemo(const std::string& type, const std::string& folderID);

}  // namespace tallowmark

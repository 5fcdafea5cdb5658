#pragma once
// Whether a swipe row shows its content or has one of its sides open.

#include <optional>
#include <string>
#include <string_view>

namespace tallowmark {

enum class CellStatus { showCell, showLeftSlot, showRightSlot };

std::string rawValue(CellStatus status);
// Exactly one of the three raw texts, or nothing.
std::optional<CellStatus> cellStatus(std::string_view rawValue);

}  // namespace tallowmark

/*
 * Maps the three cell statuses to and from their raw texts through one table, so both directions
 * stay in step.
 */
#include "Tallowmark/swipe/CellStatus.hpp"

#include <array>
#include <utility>

namespace tallowmark {
namespace {

constexpr std::array<std::pair<CellStatus, std::string_view>, 3> kRawValues{{
    {CellStatus::showCell, "showCell"},
    {CellStatus::showLeftSlot, "showLeftSlot"},
    {CellStatus::showRightSlot, "showRightSlot"},
}};

}  // namespace

std::string rawValue(CellStatus status) {
    for (const auto& [value, text] : kRawValues)
        if (value == status)
            return std::string(text);
    // Reached only by a value outside the table.
    return {};
}

std::optional<CellStatus> cellStatus(std::string_view raw) {
    // An exact, case-sensitive match.
    for (const auto& [value, text] : kRawValues)
        if (text == raw)
            return value;
    return std::nullopt;
}

}  // namespace tallowmark

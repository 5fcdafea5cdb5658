#pragma once
// The status of the swipe row around a view, for content that wants to look different while
// its row is open: read it with ui::EnvironmentReader(cellStatusKey, ...).

#include "Tallowmark/swipe/CellStatus.hpp"
#include "platform/ui/core/Environment.hpp"

namespace tallowmark {

inline const ui::EnvironmentKey<CellStatus> cellStatusKey{CellStatus::showCell};

}  // namespace tallowmark

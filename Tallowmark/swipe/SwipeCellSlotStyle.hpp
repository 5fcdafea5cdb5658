#pragma once
// How the buttons of one side act: `normal` runs a tapped button at once and closes the row;
// `destructive` lets a long drag run the last button; `destructiveDelay` widens a tapped last
// button over the row; `delay` runs a tapped button half a second after the row closed.

namespace tallowmark {

enum class SwipeCellSlotStyle { normal, destructive, destructiveDelay, delay };

}  // namespace tallowmark

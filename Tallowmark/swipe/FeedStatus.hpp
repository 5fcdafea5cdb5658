#pragma once
// Where a drag stands against a destructive side's limit, so that crossing it either way is
// felt once: not crossed yet, crossed outward, come back inside.

namespace tallowmark {

enum class FeedStatus { none, feedOnce, feedAgain };

}  // namespace tallowmark

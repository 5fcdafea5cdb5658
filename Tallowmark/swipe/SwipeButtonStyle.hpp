#pragma once
// How a swipe button's label is drawn: text, a symbol, a symbol above text, or a view of its own.

namespace tallowmark {

enum class SwipeButtonStyle { title, image, titleAndImage, view };

}  // namespace tallowmark

#pragma once
// Connects the views that present each other across areas: the editors the composer and the
// row actions open, and the previewer the media bubbles open. Called once before the
// conversation screen is first built.

namespace tallowmark {

void connectScreens();

}  // namespace tallowmark

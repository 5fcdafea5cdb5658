#pragma once
// The palette of the Qt widgets shown among the views (editors, fields, date pickers, the file
// dialog, the previewer's panes), made from the appearance so that their texts, fields and
// lists read as the views around them do, in light and in dark.

#include <QPalette>

#include "platform/ui/core/Color.hpp"

class QWidget;

namespace ui {

QPalette appearancePalette(Appearance appearance);

// Gives `widget` and what it holds the current appearance's palette, when it has another one.
void followAppearance(QWidget& widget);

}  // namespace ui

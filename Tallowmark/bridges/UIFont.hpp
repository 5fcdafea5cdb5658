#pragma once
// The shared font descriptors as the view layer's fonts. A face missing from the machine falls
// back to the system's sans-serif face at the same size.

#include "Tallowmark/model/Fonts.hpp"
#include "platform/ui/core/Font.hpp"

namespace tallowmark {

inline ui::Font uiFont(const FontDescriptor& font) {
    return ui::Font::custom(font.family, font.pointSize);
}

}  // namespace tallowmark

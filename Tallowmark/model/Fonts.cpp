/*
 * Builds each shared font descriptor as a function-local static, so it is made on the first call
 * and the same reference is returned afterwards. Only uiFontPingFang17 falls back to the system
 * font of its size when the face is missing; the others leave the substitute to the platform.
 */
#include "Tallowmark/model/Fonts.hpp"

namespace tallowmark {

namespace {
constexpr const char* kPingFang = "PingFang SC";
constexpr const char* kDIN = "DIN Alternate";
constexpr const char* kSFPro = "SF Pro Text";
}  // namespace

const FontDescriptor& uiFontPingFang17() {
    // It has the same family and size as fontPingFang17 and differs only in the fallback flag.
    static const FontDescriptor font{kPingFang, 17, true};
    return font;
}

const FontDescriptor& fontPingFang17() {
    static const FontDescriptor font{kPingFang, 17};
    return font;
}

const FontDescriptor& fontPingFang15() {
    static const FontDescriptor font{kPingFang, 15};
    return font;
}

const FontDescriptor& fontPingFang13() {
    static const FontDescriptor font{kPingFang, 13};
    return font;
}

const FontDescriptor& fontPingFang11() {
    static const FontDescriptor font{kPingFang, 11};
    return font;
}

const FontDescriptor& fontPingFang9() {
    static const FontDescriptor font{kPingFang, 9};
    return font;
}

const FontDescriptor& fontDINAlternate13() {
    static const FontDescriptor font{kDIN, 13};
    return font;
}

const FontDescriptor& fontDINAlternate19() {
    static const FontDescriptor font{kDIN, 19};
    return font;
}

const FontDescriptor& fontSFProText13() {
    static const FontDescriptor font{kSFPro, 13};
    return font;
}

}  // namespace tallowmark

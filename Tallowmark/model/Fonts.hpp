#pragma once
// The interface's shared fonts, as plain descriptors that the view layer turns into its own font
// objects. Each is made once, on first use, and never changes.

#include <string>

namespace tallowmark {

struct FontDescriptor {
    std::string family;
    double pointSize = 0;
    // When the face is missing: true means the system font of this size, false means whatever
    // face the platform substitutes.
    bool systemFontWhenMissing = false;

    bool operator==(const FontDescriptor&) const = default;
};

const FontDescriptor& uiFontPingFang17();
const FontDescriptor& fontPingFang17();
const FontDescriptor& fontPingFang15();
const FontDescriptor& fontPingFang13();
const FontDescriptor& fontPingFang11();
const FontDescriptor& fontPingFang9();
const FontDescriptor& fontDINAlternate13();
const FontDescriptor& fontDINAlternate19();
const FontDescriptor& fontSFProText13();

}  // namespace tallowmark

/*
 * Makes zip entry names that unpack as plain files on other systems, and compares names the way
 * case-insensitive, normalising file systems do. portableEntryName replaces risky code points,
 * trims the name and guards device names. entryNameIdentity case-folds and NFC-normalises a name,
 * so that uniqueEntryNames in the archive writer can find clashes.
 */
#include "platform/app/ZipEntryName.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace app {

namespace {

// The characters Windows refuses in a file name: an archive holding them cannot be unpacked
// there, or unpacks under names its tools choose.
constexpr std::u32string_view kReservedOnWindows = U"\\/:*?\"<>|";

// Besides the characters Windows reserves, also rejects control characters, line and paragraph
// separators, and bidirectional controls.
bool isUnsafe(UChar32 c) {
    if (kReservedOnWindows.find(char32_t(c)) != std::u32string_view::npos)
        return true;
    const auto type = u_charType(c);
    return type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
           u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL);
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// Windows reserves these names whatever extension follows them.
bool isDeviceName(const std::string& name) {
    static const std::array<std::string_view, 4> plain{"con", "prn", "aux", "nul"};
    // Only the part before the first dot counts, with trailing spaces dropped. "AUX.txt", "con
    // .log" and "nul" match, while "com0" and "com10" do not: only COM1–COM9 and LPT1–LPT9 do.
    std::string stem = lowerAscii(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    return stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string portableEntryName(const std::string& name) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    icu::UnicodeString safe;
    // Steps by code point, so a character outside the BMP is tested and copied whole rather than
    // as two halves.
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        const UChar32 c = text.char32At(at);
        safe.append(isUnsafe(c) ? UChar32('_') : c);
    }
    std::string result;
    safe.toUTF8String(result);
    // Trimming happens after replacement, so "a.." gives "a" and "..." ends up empty.
    while (!result.empty() && (result.back() == '.' || result.back() == ' '))
        result.pop_back();
    if (result.empty())
        return "file";
    // For example, "aux.txt" becomes "_aux.txt".
    return isDeviceName(result) ? "_" + result : result;
}

std::string entryNameIdentity(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    // Folds case before normalising to NFC, working on a copy. If ICU cannot supply the
    // normaliser, the identity is the name itself and comparison becomes case-sensitive.
    if (U_SUCCESS(status))
        text = nfc->normalize(icu::UnicodeString(text).foldCase(), status);
    std::string identity;
    text.toUTF8String(identity);
    return identity;
}

}  // namespace app

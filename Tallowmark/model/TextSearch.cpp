/*
 * Implements the containment test on NFC-composed UTF-8. Needle and haystack both pass through
 * composed(), which first tries a cheap byte scan and only then asks ICU's normalizer, and returns
 * either the input itself or a view of a buffer the caller owns. perceivedLength counts grapheme
 * clusters with ICU's root character break iterator, skipping ICU for pure ASCII.
 */
#include "Tallowmark/model/TextSearch.hpp"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tallowmark {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Characters that never change under composition and never take part in reordering: everything
// below U+0300 and the common scripts and symbols of memo text. Texts made only of them are
// already composed and need no look at the normalization tables.
bool isInertCodePoint(std::uint32_t cp) {
    return cp < 0x300 || (cp >= 0x2010 && cp <= 0x2027) || (cp >= 0x2030 && cp <= 0x205E) ||
           (cp >= 0x3000 && cp <= 0x3029) || (cp >= 0x3030 && cp <= 0x3098) ||
           (cp >= 0x309B && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x1F000 && cp <= 0x1FAFF);
}

bool isSurelyComposed(std::string_view text) {
    // Bytes are read unsigned so comparisons of lead bytes against values above 0x7F work.
    auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            // No byte of the eight has its top bit set, so all eight are ASCII and are skipped at
            // once.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        unsigned char c = s[i];
        // The commonest characters by their first bytes alone: U+0080-U+02FF, U+4000-U+9FFF
        // (ideographs) and U+1F000-U+1FABF (pictographs).
        if (c >= 0xC2 && c <= 0xCB && i + 1 < n) {
            i += 2;
            continue;
        }
        if (c >= 0xE4 && c <= 0xE9 && i + 2 < n) {
            i += 3;
            continue;
        }
        if (c == 0xF0 && i + 3 < n && s[i + 1] == 0x9F && s[i + 2] >= 0x80 && s[i + 2] <= 0xAA) {
            i += 4;
            continue;
        }
        std::uint32_t cp;
        std::size_t length;
        if (c < 0x80) {
            cp = c, length = 1;
        } else if (c >= 0xC0 && c < 0xE0) {
            cp = c & 0x1F, length = 2;
        } else if (c >= 0xE0 && c < 0xF0) {
            cp = c & 0x0F, length = 3;
        } else if (c >= 0xF0 && c < 0xF5) {
            cp = c & 0x07, length = 4;
        } else {
            // A continuation byte or an invalid lead byte where a character should start ends the
            // scan with false, which here only means "not sure" and hands the text to ICU.
            return false;
        }
        // A sequence cut off by the end of the text is likewise left to ICU.
        if (i + length > n)
            return false;
        for (std::size_t k = 1; k < length; ++k)
            cp = cp << 6 | (s[i + k] & 0x3F);
        if (!isInertCodePoint(cp))
            return false;
        i += length;
    }
    return true;
}

// The composed (NFC) form, or the text itself when it is already composed.
std::string_view composed(std::string_view text, std::string& storage) {
    if (isSurelyComposed(text))
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // Without the normalizer the text is compared as given.
    if (U_FAILURE(status))
        return text;
    icu::StringPiece utf8(text.data(), static_cast<int32_t>(text.size()));
    // A positive check by ICU also returns the input, with no copy made.
    if (nfc->isNormalizedUTF8(utf8, status) && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    // From here the result may be a view of `storage`, so the caller's buffer must outlive its
    // use; a failed normalization falls back to the input.
    storage.clear();
    icu::StringByteSink<std::string> sink(&storage, static_cast<int32_t>(text.size()));
    nfc->normalizeUTF8(0, utf8, sink, nullptr, status);
    return U_FAILURE(status) ? text : std::string_view(storage);
}

}  // namespace

TextMatcher::TextMatcher(std::string_view needle) {
    std::string storage;
    // The view is copied into needle_ here, before `storage` goes out of scope.
    needle_ = std::string(composed(needle, storage));
}

bool TextMatcher::foundIn(std::string_view haystack) const {
    // An empty needle or haystack never matches.
    if (needle_.empty() || haystack.empty())
        return false;
    std::string storage;
    // Each haystack is composed afresh on every call; only the needle's form is kept.
    return composed(haystack, storage).find(needle_) != std::string_view::npos;
}

void appendComposed(std::string_view text, std::string& out) {
    std::string storage;
    out += composed(text, storage);
}

bool textContains(std::string_view haystack, std::string_view needle) {
    return TextMatcher(needle).foundIn(haystack);
}

std::size_t perceivedLength(std::string_view text) {
    // For ASCII each byte is taken as one character, without ICU.
    if (isAscii(text))
        return text.size();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    auto unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_FAILURE(status))
        return static_cast<std::size_t>(unicode.countChar32());
    characters->setText(unicode);
    std::size_t count = 0;
    // next() returns each boundary after the start, one per cluster, so the loop count equals the
    // number of clusters.
    for (auto at = characters->next(); at != icu::BreakIterator::DONE; at = characters->next()) {
        ++count;
    }
    return count;
}

}  // namespace tallowmark

/*
 * Validates and repairs UTF-8 through one decoder, sequenceLength, which accepts only the shortest
 * forms of scalar values up to U+10FFFF and reports how many bytes a bad sequence spans.
 * Validation skips runs of eight ASCII bytes at a time; repair replaces each bad span with one
 * U+FFFD and copies the rest.
 */
#include "platform/foundation/Utf8.hpp"

#include <cstdint>
#include <cstring>

namespace foundation {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `at`, or 0 when it is ill-formed; `bad` is then
// the length of the maximal ill-formed prefix to replace (Unicode's "maximal subpart" rule).
std::size_t sequenceLength(const unsigned char* s, std::size_t left, std::size_t& bad) {
    unsigned char c = s[0];
    bad = 1;
    if (c < 0x80)
        return 1;
    std::size_t need;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        // Lead bytes E0 and F0 raise the floor of the second byte to reject overlong forms; ED and
        // F4 lower its ceiling to exclude surrogates and values past U+10FFFF.
        if (c == 0xE0)
            low = 0xA0;
        if (c == 0xED)
            high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < need; ++i) {
        // A sequence cut short by the end of the input is ill-formed, with `bad` covering the
        // bytes read so far: E2 82 at the end gives bad = 2, one replacement for both.
        if (i >= left)
            return 0;
        unsigned char lo = i == 1 ? low : 0x80;
        unsigned char hi = i == 1 ? high : 0xBF;
        if (s[i] < lo || s[i] > hi)
            return 0;
        bad = i + 1;
    }
    return need;
}

bool asciiWord(const unsigned char* s) {
    std::uint64_t word;
    std::memcpy(&word, s, sizeof word);
    // True when no byte of the eight has its high bit set; memcpy reads them without alignment
    // requirements.
    return (word & 0x8080808080808080ULL) == 0;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && asciiWord(s + i)) {
            i += 8;
            continue;
        }
        std::size_t bad;
        std::size_t length = sequenceLength(s + i, n - i, bad);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string repairUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t bad;
        std::size_t length = sequenceLength(s + i, n - i, bad);
        if (length == 0) {
            out += kReplacement;
            i += bad;
        } else {
            out.append(bytes.data() + i, length);
            i += length;
        }
    }
    return out;
}

std::size_t utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty())
        return 0;
    std::size_t bad;
    return sequenceLength(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), bad);
}

bool repairUtf8InPlace(std::string& text) {
    if (isValidUtf8(text))
        return false;
    text = repairUtf8(text);
    return true;
}

}  // namespace foundation

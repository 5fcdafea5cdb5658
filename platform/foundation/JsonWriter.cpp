/*
 * Writes compact JSON into one growing string as the calls arrive. Every value first calls
 * separate(), which puts a comma before it unless the value opens a container or follows a key.
 * String repairs the text only when it holds a byte of 0x80 or above, then passes it to escaped().
 * escaped() copies eight-byte runs that need no escape in one append and handles the rest byte by
 * byte. The caller keeps the starts and ends balanced.
 */
#include "platform/foundation/JsonWriter.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/foundation/Utf8.hpp"

namespace foundation {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Nonzero exactly when some byte of v is zero. XOR with a byte repeated eight times turns each
// byte equal to that byte into zero, which is how this test finds quotes and backslashes.
constexpr std::uint64_t hasZeroByte(std::uint64_t v) {
    return (v - kOnes) & ~v & kHighs;
}

// Whether any of the eight bytes needs more than a copy: a control character, a quote, a
// backslash, or the start of a multi-byte character.
bool wordNeedsCare(std::uint64_t w) {
    return ((w | ((w - 0x2020202020202020ULL) & ~w)) & kHighs) != 0 ||
           hasZeroByte(w ^ (kOnes * '"')) || hasZeroByte(w ^ (kOnes * '\\'));
}

// Text whose bytes are all below 0x80 is plain ASCII and so already valid UTF-8, which lets String
// skip the full check in the common case.
bool hasHighBytes(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return true;
    }
    return false;
}

}  // namespace

void JsonWriter::Key(std::string_view name) {
    String(name);
    out_.push_back(':');
    // String already called separate(), which left the flag true. Clearing it keeps a comma from
    // landing between the colon and the value.
    needComma_ = false;
}

void JsonWriter::PlainKey(std::string_view name) {
    PlainString(name);
    out_.push_back(':');
    needComma_ = false;
}

void JsonWriter::PlainString(std::string_view text) {
    separate();
    out_.push_back('"');
    out_.append(text);
    out_.push_back('"');
}

void JsonWriter::String(std::string_view text) {
    separate();
    if (hasHighBytes(text) && !isValidUtf8(text)) {
        std::string repaired = repairUtf8(text);
        escaped(repaired);
        return;
    }
    escaped(text);
}

void JsonWriter::escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_.push_back('"');
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // Only a full eight bytes take the fast path. After a word that needs care, just one byte
        // is handled before the next word is tried from there, and the last one to seven bytes
        // always go byte by byte.
        if (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (!wordNeedsCare(w)) {
                out_.append(p, 8);
                p += 8;
                continue;
            }
        }
        unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            default:
                if (c < 0x20) {
                    char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                    out_.append(escape, sizeof escape);
                } else {
                    out_.push_back(static_cast<char>(c));
                }
        }
    }
    out_.push_back('"');
}

void JsonWriter::Double(double number) {
    separate();
    if (!std::isfinite(number))
        number = 0;
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out_.append(buffer, result.ptr);
}

void JsonWriter::Int64(std::int64_t number) {
    separate();
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out_.append(buffer, result.ptr);
}

void JsonWriter::Bool(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
}

}  // namespace foundation

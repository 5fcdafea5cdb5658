/*
 * Writes log lines to standard error after escaping them. escapedForTerminal walks the text one
 * byte or one UTF-8 sequence at a time and passes printable ASCII and ordinary characters through
 * unchanged. It replaces line breaks, other controls, bytes outside valid sequences and
 * line-reordering characters with visible escapes. One mutex keeps whole lines from different
 * threads apart.
 */
#include "platform/foundation/Log.hpp"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <mutex>

#include "platform/foundation/Utf8.hpp"

namespace foundation {

namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

void appendHex(std::string& out, const char* format, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// Characters a terminal acts on or that reorder how a line is shown: C1 controls (U+009B
// starts a control sequence on its own) and the bidirectional embeddings, overrides and isolates.
bool isInvisibleControl(std::uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

std::uint32_t codePoint(std::string_view character) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    switch (character.size()) {
        case 2:
            return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
        case 3:
            return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        default:
            return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
                   (byte(3) & 0x3Fu);
    }
}

}  // namespace

std::string escapedForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '\n' || c == '\t' || c == '\r') {
            out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r";
            ++i;
            continue;
        }
        std::size_t length = c < 0x80 ? 0 : utf8SequenceLength(text.substr(i));
        if (length == 0) {
            // Other C0 controls, DEL and bytes that are not UTF-8 (0x9B alone is a control).
            appendHex(out, "\\x%02X", c);
            ++i;
            continue;
        }
        std::string_view character = text.substr(i, length);
        std::uint32_t cp = codePoint(character);
        if (isInvisibleControl(cp))
            appendHex(out, "\\u%04X", cp);
        else
            out += character;
        i += length;
    }
    return out;
}

void logError(std::string_view what, std::string_view why) {
    std::string line = "tallowmark: " + escapedForTerminal(what);
    if (!why.empty())
        line += ": " + escapedForTerminal(why);
    // The line is fully built before the lock is taken, so escaping never holds up other threads.
    // std::endl flushes each line as it is written.
    std::lock_guard lock(logMutex());
    std::cerr << line << std::endl;
}

void logInfo(std::string_view message) {
    std::string line = escapedForTerminal(message);
    std::lock_guard lock(logMutex());
    std::cerr << line << std::endl;
}

}  // namespace foundation

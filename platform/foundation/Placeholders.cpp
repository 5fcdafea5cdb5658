/*
 * Fills printf-style placeholders in localized text from typed arguments: %d, %i, %u, %f, %s and
 * %@, with positions, flags, width and precision. fillPlaceholders copies the format and hands
 * each % to readPlaceholder. It converts the chosen argument with text, whole or decimal according
 * to the conversion and pads the result with padded. A % that does not parse is copied as it is. A
 * missing argument is logged and leaves an empty value, still padded to the width.
 */
#include "platform/foundation/Placeholders.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/foundation/Log.hpp"

namespace foundation {

namespace {

// Caps that bound the padding and the digit count a format can ask for.
constexpr int maximumWidth = 1024;
constexpr int maximumPrecision = 30;

std::string decimalText(double number, std::optional<int> precision) {
    if (std::isnan(number))
        return "nan";
    if (std::isinf(number))
        return number < 0 ? "-inf" : "inf";
    // Fixed output of a finite double at precision 30 or less fits: at most about 309 integer
    // digits plus sign, point and 30 decimals.
    char buffer[512];
    auto result = precision ? std::to_chars(buffer, buffer + sizeof buffer, number,
                                            std::chars_format::fixed, *precision)
                            : std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

// Counts UTF-8 code points by skipping continuation bytes, so width pads by characters; "é" is two
// bytes but counts as one.
std::size_t codePoints(const std::string& text) {
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

struct Placeholder {
    std::size_t length = 0;  // characters of the format it spans
    int position = 0;        // 1-based; 0: the next argument in turn
    bool leftJustified = false;
    bool zeroPadded = false;
    int width = 0;
    std::optional<int> precision;
    char conversion = 0;
};

int readNumber(const std::string& text, std::size_t& i) {
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Clamped at 2^20 so long digit runs cannot overflow; callers clamp further.
        value = std::min<long>(value * 10 + (text[i] - '0'), 1L << 20);
        ++i;
    }
    return int(value);
}

bool isDigit(const std::string& text, std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// Reads the placeholder starting at the "%" at `start`; none when it is not one we fill.
std::optional<Placeholder> readPlaceholder(const std::string& format, std::size_t start) {
    Placeholder p;
    std::size_t i = start + 1;
    // A nonzero digit run followed by $ is a position, as in %2$d. Otherwise i is left in place
    // and the digits are read again as the width.
    if (isDigit(format, i) && format[i] != '0') {
        std::size_t j = i;
        int number = readNumber(format, j);
        if (j < format.size() && format[j] == '$') {
            p.position = number;
            i = j + 1;
        }
    }
    for (; i < format.size() && (format[i] == '-' || format[i] == '0'); ++i)
        (format[i] == '-' ? p.leftJustified : p.zeroPadded) = true;
    p.width = std::min(readNumber(format, i), maximumWidth);
    if (i < format.size() && format[i] == '.') {
        ++i;
        p.precision = std::min(readNumber(format, i), maximumPrecision);
    }
    int longs = 0;
    // At most two l modifiers. Text conversions take none and %f at most one, so %lld is filled
    // but %ls and %llf are copied unchanged.
    while (i < format.size() && format[i] == 'l' && longs < 2) {
        ++longs;
        ++i;
    }
    if (i >= format.size())
        return std::nullopt;
    char c = format[i];
    bool whole = c == 'd' || c == 'i' || c == 'u';
    bool text = (c == '@' || c == 's') && longs == 0;
    bool decimal = c == 'f' && longs <= 1;
    if (!whole && !text && !decimal)
        return std::nullopt;
    p.conversion = c;
    p.length = i + 1 - start;
    return p;
}

// Zeros go after any sign, so -5 in width 4 becomes -005. Left justification wins over zero
// padding, and text is never padded with zeros.
std::string padded(std::string value, const Placeholder& p, bool numeric) {
    std::size_t shown = codePoints(value);
    if (p.width <= 0 || shown >= std::size_t(p.width))
        return value;
    std::size_t fill = std::size_t(p.width) - shown;
    if (p.leftJustified)
        return value + std::string(fill, ' ');
    if (p.zeroPadded && numeric) {
        std::size_t sign = (!value.empty() && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
        return value.insert(sign, std::string(fill, '0'));
    }
    return std::string(fill, ' ') + value;
}

}  // namespace

std::string PlaceholderArgument::text() const {
    if (auto* t = std::get_if<std::string>(&value_))
        return *t;
    if (auto* d = std::get_if<double>(&value_))
        return decimalText(*d, std::nullopt);
    return whole();
}

std::string PlaceholderArgument::whole() const {
    if (auto* t = std::get_if<std::string>(&value_))
        return *t;
    if (auto* s = std::get_if<std::int64_t>(&value_))
        return std::to_string(*s);
    if (auto* u = std::get_if<std::uint64_t>(&value_))
        return std::to_string(*u);
    // Integer conversions truncate doubles toward zero, so -2.7 gives -2; nan and inf are shown as
    // they are.
    double d = std::get<double>(value_);
    return std::isfinite(d) ? decimalText(std::trunc(d), 0) : decimalText(d, std::nullopt);
}

std::string PlaceholderArgument::decimal(int precision) const {
    // A text argument is shown unchanged whatever the conversion.
    if (auto* t = std::get_if<std::string>(&value_))
        return *t;
    if (auto* s = std::get_if<std::int64_t>(&value_))
        return decimalText(double(*s), precision);
    if (auto* u = std::get_if<std::uint64_t>(&value_))
        return decimalText(double(*u), precision);
    return decimalText(std::get<double>(value_), precision);
}

std::string fillPlaceholders(const std::string& format,
                             const std::vector<PlaceholderArgument>& arguments) {
    std::string out;
    out.reserve(format.size());
    std::size_t nextArgument = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        // %% writes one percent sign and takes no argument.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        auto placeholder = readPlaceholder(format, i);
        if (!placeholder) {
            out += format[i++];
            continue;
        }
        // Positional placeholders do not advance the sequential counter, so the two kinds can be
        // mixed.
        std::size_t index =
            placeholder->position > 0 ? std::size_t(placeholder->position - 1) : nextArgument++;
        std::string value;
        bool numeric = placeholder->conversion != '@' && placeholder->conversion != 's';
        if (index < arguments.size()) {
            const auto& argument = arguments[index];
            // %f defaults to six decimals, as in printf.
            if (placeholder->conversion == 'f')
                value = argument.decimal(placeholder->precision.value_or(6));
            else if (numeric)
                value = argument.whole();
            else
                value = argument.text();
        } else {
            logError("Text \"" + format + "\" has no argument for placeholder " +
                         format.substr(i, placeholder->length),
                     "left empty");
        }
        out += padded(std::move(value), *placeholder, numeric);
        i += placeholder->length;
    }
    return out;
}

// Looks up the format by key with the one-argument localized, then fills its placeholders.
std::string localized(const std::string& key, const std::vector<PlaceholderArgument>& arguments) {
    return fillPlaceholders(localized(key), arguments);
}

}  // namespace foundation

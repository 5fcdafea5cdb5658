#pragma once
// Localized texts with placeholders, filled without any printf-style formatting: an argument is
// inserted as the text it is, so a "%n" or "%s" inside it stays exactly that.
//     foundation::localized("Delete %@?", {memo.text})
//     foundation::fillPlaceholders("%2$@ of %1$d", {3, "page"})   // "page of 3"
// Placeholders understood: "%@", "%s" (text), "%d", "%i", "%u", "%ld", "%lld", "%lu", "%llu"
// (whole numbers), "%f" with an optional precision ("%.2f"), each optionally positional
// ("%1$@"), with an optional width ("%3d", "%03d", "%-4@"); "%%" is a percent sign. Anything else
// after a "%" is left as written. A placeholder without an argument becomes empty (logged);
// arguments beyond the placeholders are ignored.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/Localization.hpp"

namespace foundation {

class PlaceholderArgument {
  public:
    PlaceholderArgument(std::string text) : value_(std::move(text)) {}
    PlaceholderArgument(const char* text) : value_(std::string(text ? text : "")) {}
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    PlaceholderArgument(T number) {
        if constexpr (std::is_signed_v<T>)
            value_ = static_cast<std::int64_t>(number);
        else
            value_ = static_cast<std::uint64_t>(number);
    }
    PlaceholderArgument(double number) : value_(number) {}

    // As a text for "%@": texts as they are, numbers in decimal.
    std::string text() const;
    // As a number for "%d" / "%f": texts are inserted as they are.
    std::string whole() const;
    std::string decimal(int precision) const;

  private:
    std::variant<std::string, std::int64_t, std::uint64_t, double> value_;
};

std::string fillPlaceholders(const std::string& format,
                             const std::vector<PlaceholderArgument>& arguments);

// The localized text of `key` with its placeholders filled.
std::string localized(const std::string& key, const std::vector<PlaceholderArgument>& arguments);

}  // namespace foundation

#pragma once
// A UUID, written upper-case in 8-4-4-4-12 groups and parsed strictly in either case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class Uuid {
  public:
    static Uuid make();  // random, version 4
    static std::optional<Uuid> parse(std::string_view text);

    std::string uuidString() const;
    // The same text written into a buffer, for writers that must not allocate per identifier.
    void format(char (&out)[36]) const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    auto operator<=>(const Uuid&) const = default;

  private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace foundation

template <>
struct std::hash<foundation::Uuid> {
    std::size_t operator()(const foundation::Uuid& uuid) const noexcept {
        std::size_t h = 0;
        for (auto b : uuid.bytes())
            h = h * 131 + b;
        return h;
    }
};

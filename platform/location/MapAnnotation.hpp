#pragma once
// A pin on a map: where it stands and what its callout would say.

#include <optional>
#include <string>

#include "platform/location/Coordinate.hpp"

namespace location {

class MapAnnotation {
  public:
    virtual ~MapAnnotation() = default;
    virtual Coordinate coordinate() const = 0;
    virtual std::optional<std::string> title() const = 0;
    virtual std::optional<std::string> subtitle() const = 0;
};

}  // namespace location

#pragma once
// A visited place. Nothing builds one yet.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/foundation/Date.hpp"
#include "platform/foundation/Uuid.hpp"

namespace tallowmark {

struct Visit {
    std::string locationName;
    std::string locationAddress;
    std::string locationCity;
    std::string locationZip;
    std::string tagColor;  // colour text such as "#5856D6"
    foundation::Date arrivalDate;
    foundation::Date departureDate;

    // Made afresh at every read, so two reads never agree: a visit has no lasting identity.
    std::size_t id() const { return std::hash<foundation::Uuid>{}(foundation::Uuid::make()); }
};

}  // namespace tallowmark

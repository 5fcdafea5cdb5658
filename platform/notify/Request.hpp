#pragma once
// What a local notification says, when it fires, and what the centre hands back on delivery.

#include <string>

#include "platform/foundation/Date.hpp"
#include "platform/notify/CalendarTrigger.hpp"

namespace notify {

struct Content {
    std::string title;
    std::string subtitle;
    std::string soundName;  // a sound built into the program ("dd3.wav"); "" for a silent one

    bool operator==(const Content&) const = default;
};

struct Request {
    std::string identifier;
    Content content;
    CalendarTrigger trigger;

    bool operator==(const Request&) const = default;
};

// A delivered request. `date` is the moment it was due, which for one delivered late (missed while
// the program was not running) lies before the moment of delivery.
struct Notification {
    Request request;
    foundation::Date date;
};

struct Response {
    Notification notification;
    std::string actionIdentifier;  // "default" when the notification itself was opened
};

enum PresentationOption : unsigned {
    kPresentNone = 0,
    kPresentBanner = 1,
    kPresentSound = 2,
};

}  // namespace notify

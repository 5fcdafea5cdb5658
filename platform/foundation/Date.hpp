#pragma once
// A point in time as the platform keeps it: seconds since 1 January 2001 00:00 UTC.

#include <compare>

namespace foundation {

struct Date {
    static constexpr double kReferenceToUnix = 978307200.0;

    double sinceReferenceDate = 0;

    static Date now();  // reads Clock::now()
    static Date fromUnix(double secondsSince1970) { return {secondsSince1970 - kReferenceToUnix}; }
    static Date distantFuture() { return {63113904000.0}; }
    double unixTime() const { return sinceReferenceDate + kReferenceToUnix; }
    Date addingSeconds(double s) const { return {sinceReferenceDate + s}; }

    auto operator<=>(const Date&) const = default;
};

}  // namespace foundation

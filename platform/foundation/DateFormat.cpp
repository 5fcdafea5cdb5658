/*
 * formatDate takes an ICU SimpleDateFormat for the pattern from a per-thread cache and writes the
 * date's milliseconds out as UTF-8. The test setters change ICU's process-wide default time zone
 * or locale and bump settingsGeneration. Each thread's cache compares generations on its next use
 * and drops every formatter it holds, so new ones take up the new defaults. Each cache is
 * thread_local, so it needs no lock.
 */
#include "platform/foundation/DateFormat.hpp"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>
#include <map>
#include <memory>

#include "platform/foundation/IcuTime.hpp"
#include "platform/foundation/Log.hpp"

namespace foundation {

namespace {

// Formatters are costly to build and the memo list formats every memo's date on each change, so
// each thread keeps one per pattern until the time zone or locale changes.
std::atomic<unsigned> settingsGeneration{0};

struct FormatterCache {
    unsigned generation = 0;
    std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> byPattern;
};

icu::SimpleDateFormat* formatterFor(const std::string& pattern) {
    thread_local FormatterCache cache;
    // A generation that differs in any way clears the cache, however many changes happened since.
    if (cache.generation != settingsGeneration) {
        cache.byPattern.clear();
        cache.generation = settingsGeneration;
    }
    // operator[] inserts an empty slot on first use.
    auto& slot = cache.byPattern[pattern];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        auto formatter = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString::fromUTF8(pattern), icu::Locale::getDefault(), status);
        if (U_FAILURE(status)) {
            logError("Could not build a date formatter for \"" + pattern + "\"",
                     u_errorName(status));
            // Erased so that no empty entry stays behind; a later call tries to build the
            // formatter again.
            cache.byPattern.erase(pattern);
            return nullptr;
        }
        slot = std::move(formatter);
    }
    return slot.get();
}

}  // namespace

std::string formatDate(Date date, const std::string& pattern) {
    auto* formatter = formatterFor(pattern);
    // A pattern ICU rejects gives an empty string, with the error logged on each attempt.
    if (!formatter)
        return {};
    icu::UnicodeString text;
    formatter->format(icuMillis(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

void useTimeZoneForTests(const std::string& zoneId) {
    // adoptDefault takes ownership of the zone, which becomes the default for calendars and
    // formatters made afterwards.
    icu::TimeZone::adoptDefault(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
    ++settingsGeneration;
}

void useLocaleForTests(const std::string& localeId) {
    UErrorCode status = U_ZERO_ERROR;
    // Calendar::current and formatterFor read this default when they build their ICU objects.
    icu::Locale::setDefault(icu::Locale(localeId.c_str()), status);
    if (U_FAILURE(status))
        logError("Could not set locale " + localeId, u_errorName(status));
    ++settingsGeneration;
}

}  // namespace foundation

/*
 * Reads the location services' addresses and the tile attribution from the preferences, and builds
 * the User-Agent header. `address` is the single check for each address. A missing or empty
 * preference quietly gives the default. A stored value is kept only if it parses as a web address
 * once its placeholders are filled in, and it holds every placeholder. Any other stored value is
 * logged, and the default is used.
 */
#include "platform/location/Settings.hpp"

#include <QCoreApplication>
#include <QUrl>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/Preferences.hpp"

namespace location::settings {

namespace {

// An empty placeholder list gives true. One missing placeholder makes the whole check fail.
bool holdsAll(const std::string& text, std::initializer_list<const char*> placeholders) {
    for (const char* placeholder : placeholders) {
        if (text.find(placeholder) == std::string::npos)
            return false;
    }
    return true;
}

// Placeholders are not characters of an address; check the address they will become.
std::string withSampleValues(std::string text, std::initializer_list<const char*> placeholders) {
    for (const char* placeholder : placeholders) {
        std::string name(placeholder);
        // Each search starts again from the front. This is harmless, because the "1" put in never
        // forms a placeholder. For example, ".../{z}/{x}/{y}.png" becomes ".../1/1/1.png".
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name))
            text.replace(at, name.size(), "1");
    }
    return text;
}

std::string address(const char* key, const char* fallback,
                    std::initializer_list<const char*> placeholders = {}) {
    auto stored = foundation::Preferences::standard().string(key);
    // No error is logged here: an unset preference is the normal case.
    if (!stored || stored->empty())
        return fallback;
    // The sample values let braces pass the strict parse. `holdsAll` then rejects a template that
    // parses but lacks a placeholder, such as a tile address without {y}.
    if (!isWebAddress(withSampleValues(*stored, placeholders)) ||
        !holdsAll(*stored, placeholders)) {
        foundation::logError(
            std::string("reading the setting \"") + key + "\"",
            "\"" + *stored + "\" is not a usable http or https address; using " + fallback);
        return fallback;
    }
    return *stored;
}

}  // namespace

// The strict parse rejects an empty host and any scheme other than http or https. A space, CR, LF
// or tab anywhere in the text also rejects it.
bool isWebAddress(const std::string& text) {
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
           !url.host().isEmpty() && text.find_first_of(" \r\n\t") == std::string::npos;
}

std::string geocoderBase() {
    auto base = address(kGeocoderKey, kDefaultGeocoder);
    // Every trailing slash is stripped, so a base ending in "//" loses both. A lone "/" is kept,
    // so the result is never empty.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

std::string tileTemplate() {
    return address(kTileKey, kDefaultTiles, {"{z}", "{x}", "{y}"});
}

std::string directionsTemplate() {
    return address(kDirectionsKey, kDefaultDirections, {"{lat}", "{lon}"});
}

std::string tileAttribution() {
    auto stored = foundation::Preferences::standard().string(kAttributionKey);
    // Unlike the addresses, the attribution is taken as stored, with no check.
    return stored && !stored->empty() ? *stored : kDefaultAttribution;
}

std::string userAgent() {
    auto version = QCoreApplication::applicationVersion().toStdString();
    if (version.empty())
        version = "1.0";
    std::string agent = "Tallowmark/" + version;
    std::string contact;
    for (char c : foundation::Preferences::standard().string(kContactKey).value_or("")) {
        // Only printable ASCII from 0x20 to 0x7e is kept, minus the parentheses that enclose the
        // contact. For example, "me (home)\n" becomes "me home".
        if (c >= 0x20 && c < 0x7f && c != '(' && c != ')')
            contact += c;
    }
    if (!contact.empty())
        agent += " (+" + contact + ")";
    return agent;
}

}  // namespace location::settings

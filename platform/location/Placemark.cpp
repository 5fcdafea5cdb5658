/*
 * Turns a reverse geocoder's JSON answer into a Placemark. The text must parse as a JSON object,
 * and an answer with an "error" key is refused. Each field is copied from the "address" object,
 * taking the first non-empty value among keys the service may use for the same thing. Failures
 * return nothing and, when a pointer is given, a reason in *error.
 */
#include "platform/location/Placemark.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <initializer_list>

namespace location {

namespace {

std::string text(const QJsonObject& object, const char* key) {
    // A missing key or a non-string value gives an empty string.
    return object.value(key).toString().toStdString();
}

std::string first(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto value = text(object, key);
        // Empty counts as absent, so an empty "city" falls through to "town".
        if (!value.empty())
            return value;
    }
    return {};
}

std::optional<Coordinate> coordinateOf(const QJsonObject& answer) {
    // lat and lon may come as strings or as numbers; numbers are written with 17 significant
    // digits so the double survives the trip through text, and other types give empty text for
    // parseCoordinate to judge.
    auto read = [&](const char* key) -> std::string {
        auto value = answer.value(key);
        if (value.isString())
            return value.toString().toStdString();
        if (value.isDouble())
            return QString::number(value.toDouble(), 'g', 17).toStdString();
        return {};
    };
    return parseCoordinate(read("lat"), read("lon"));
}

bool fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return false;
}

}  // namespace

std::optional<Placemark> parseReverseAnswer(std::string_view json, std::string* error) {
    QJsonParseError parseError;
    auto document = QJsonDocument::fromJson(
        QByteArray(json.data(), static_cast<qsizetype>(json.size())), &parseError);
    if (document.isNull() || !document.isObject()) {
        fail(error, "the answer is not a JSON object");
        return std::nullopt;
    }
    auto answer = document.object();
    if (answer.contains("error")) {
        // An "error" value that is not a string is replaced by a fixed reason.
        auto why = answer.value("error").isString() ? text(answer, "error") : "no place found";
        fail(error, "the geocoder found no place: " + why);
        return std::nullopt;
    }
    // A missing "address" becomes an empty object, leaving every address field empty.
    auto address = answer.value("address").toObject();
    Placemark place;
    place.location = coordinateOf(answer);
    place.thoroughfare = first(address, {"road", "pedestrian", "footway", "path"});
    place.subThoroughfare = text(address, "house_number");
    place.locality = first(address, {"city", "town", "village", "hamlet", "municipality"});
    place.subLocality = first(address, {"suburb", "neighbourhood", "quarter", "city_district"});
    place.administrativeArea = first(address, {"state", "region", "province"});
    place.subAdministrativeArea = first(address, {"county", "state_district"});
    place.postalCode = text(address, "postcode");
    place.country = text(address, "country");
    place.isoCountryCode =
        QString::fromStdString(text(address, "country_code")).toUpper().toStdString();
    place.displayName = text(answer, "display_name");
    place.name = text(answer, "name");
    // For example, road "High Street" with house number "12" gives "12 High Street". Otherwise the
    // name is the display name up to its first comma, or all of it when there is no comma.
    if (place.name.empty() && !place.thoroughfare.empty())
        place.name = place.subThoroughfare.empty()
                         ? place.thoroughfare
                         : place.subThoroughfare + " " + place.thoroughfare;
    if (place.name.empty())
        place.name = place.displayName.substr(0, place.displayName.find(','));
    return place;
}

}  // namespace location

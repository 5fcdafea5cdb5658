/*
 * Writes and reads the scalar and text-list values that the records' JSON uses, through the shared
 * writer and rapidjson values. Each read checks the value's type first. When a read returns false,
 * it leaves `out` untouched.
 */
#include "Tallowmark/model/JsonCoding.hpp"

#include <cmath>

#include "platform/foundation/Utf8.hpp"

namespace tallowmark::json {

void key(Writer& w, std::string_view name) {
    w.PlainKey(name);
}

void write(Writer& w, const std::string& text) {
    w.String(text);
}

void write(Writer& w, const foundation::Uuid& uuid) {
    char text[36];
    uuid.format(text);
    w.PlainString(std::string_view(text, sizeof text));
}

void write(Writer& w, foundation::Date date) {
    // A date is written as its seconds since the reference date, as a double; the matching read
    // accepts any JSON number.
    w.Double(date.sinceReferenceDate);
}

void write(Writer& w, bool flag) {
    w.Bool(flag);
}

void write(Writer& w, std::int64_t number) {
    w.Int64(number);
}

void write(Writer& w, const std::vector<std::string>& texts) {
    w.StartArray();
    for (const auto& text : texts)
        write(w, text);
    w.EndArray();
}

bool read(const Value& v, std::string& out) {
    if (!v.IsString())
        return false;
    out.assign(v.GetString(), v.GetStringLength());
    // Texts are repaired as they are read, so a later write receives valid UTF-8.
    foundation::repairUtf8InPlace(out);
    return true;
}

bool read(const Value& v, foundation::Uuid& out) {
    if (!v.IsString())
        return false;
    auto uuid = foundation::Uuid::parse(std::string_view(v.GetString(), v.GetStringLength()));
    if (!uuid)
        return false;
    out = *uuid;
    return true;
}

bool read(const Value& v, foundation::Date& out) {
    if (!v.IsNumber())
        return false;
    out.sinceReferenceDate = v.GetDouble();
    return true;
}

bool read(const Value& v, bool& out) {
    if (!v.IsBool())
        return false;
    out = v.GetBool();
    return true;
}

bool read(const Value& v, std::int64_t& out) {
    if (v.IsInt64()) {
        out = v.GetInt64();
        return true;
    }
    // A whole number written with a fraction part ("2.0") still names the same integer.
    if (!v.IsDouble())
        return false;
    double d = v.GetDouble();
    // The bounds are -2^63 inclusive and 2^63 exclusive, so the cast stays in range. For example,
    // 2.0 gives 2 while 2.5 fails; NaN fails the whole-number test, and infinities fail the
    // bounds.
    if (d != std::trunc(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) {
        return false;
    }
    out = static_cast<std::int64_t>(d);
    return true;
}

bool read(const Value& v, std::vector<std::string>& out) {
    // One element that is not a string fails the whole list.
    return readArray(v, out, [](const Value& e, std::string& s) { return read(e, s); });
}

}  // namespace tallowmark::json

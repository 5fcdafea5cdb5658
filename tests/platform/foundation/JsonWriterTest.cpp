/*
 * Tests JsonWriter, which builds compact JSON through calls such as StartArray, Key, String and
 * Double; the result is read with text or take. Strings are escaped only where JSON requires it,
 * and invalid UTF-8 is replaced. This is checked against fixed outputs and by parsing random bytes
 * back with RapidJSON and comparing them with repairUtf8. Numbers must read back as the same
 * double, and infinity and NaN are written as 0.
 */
#include "platform/foundation/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/foundation/Utf8.hpp"

using foundation::JsonWriter;

namespace {

std::string writtenText(std::string_view text) {
    JsonWriter w;
    w.String(text);
    return w.take();
}

std::string readBack(const std::string& json) {
    rapidjson::Document d;
    // Full-precision parsing makes the comparison test the writer's digits rather than RapidJSON's
    // default rounding.
    d.Parse<rapidjson::kParseFullPrecisionFlag>(json.data(), json.size());
    EXPECT_FALSE(d.HasParseError()) << json;
    if (d.HasParseError() || !d.IsString())
        return "<invalid>";
    return std::string(d.GetString(), d.GetStringLength());
}

TEST(JsonWriter, EscapesWhatJsonRequiresAndNothingElse) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain text longer than a word", "\"plain text longer than a word\""},
        {"a/b", "\"a/b\""},
        {"quote \" and back\\slash", "\"quote \\\" and back\\\\slash\""},
        {"line\nfeed\ttab\r\b\f", "\"line\\nfeed\\ttab\\r\\b\\f\""},
        {std::string("nul\0\x1f", 5), "\"nul\\u0000\\u001f\""},
        {"中文 😀 Café", "\"中文 😀 Café\""},
        {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writtenText(c.in), c.out) << c.in;
}

TEST(JsonWriter, AnyBytesReadBackAsTheirRepairedText) {
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        std::string bytes(random() % 40, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(random() % 256);
        EXPECT_EQ(readBack(writtenText(bytes)), foundation::repairUtf8(bytes));
    }
}

TEST(JsonWriter, NumbersReadBackToTheSameDouble) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> dates(-1e9, 2e9);
    for (int i = 0; i < 2000; ++i) {
        // Odd rounds use values between -1e9 and 2e9; even rounds scale them down by up to 2^-58,
        // so small fractions are covered too.
        double d = i % 2 ? dates(random) : std::ldexp(dates(random), -(i % 60));
        JsonWriter w;
        w.Double(d);
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseFullPrecisionFlag>(w.text().c_str());
        ASSERT_TRUE(doc.IsNumber()) << w.text();
        EXPECT_EQ(doc.GetDouble(), d) << w.text();
    }
    JsonWriter special;
    special.StartArray();
    special.Double(std::numeric_limits<double>::infinity());
    special.Double(std::nan(""));
    special.Int64(std::numeric_limits<std::int64_t>::min());
    special.Bool(false);
    special.EndArray();
    EXPECT_EQ(special.text(), "[0,0,-9223372036854775808,false]");
}

TEST(JsonWriter, SeparatesNestedValuesCompactly) {
    JsonWriter w;
    w.StartArray();
    w.StartObject();
    w.Key("a");
    w.StartArray();
    w.EndArray();
    w.Key("b");
    w.StartObject();
    w.EndObject();
    w.Key("c");
    w.Bool(true);
    w.EndObject();
    w.StartObject();
    w.EndObject();
    w.EndArray();
    EXPECT_EQ(w.text(), "[{\"a\":[],\"b\":{},\"c\":true},{}]");
}

}  // namespace

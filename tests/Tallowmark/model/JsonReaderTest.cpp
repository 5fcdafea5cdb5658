/*
 * Feeds hand-written numbers into a stored memo collection and checks how decodeMemoItems reads
 * them. Dates must become the nearest double or be refused, and whole-number fields must stay
 * exact 64-bit integers. Nesting beyond a fixed depth must be refused without exhausting the
 * stack. Each case starts from a real encoded memo and rewrites one field's text, so only that
 * number differs from valid input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "Tallowmark/model/MemoItem.hpp"

using tallowmark::MemoItem;

namespace {

// A stored collection of one memo whose `field` is written as `number`.
std::string collectionWith(const std::string& field, const std::string& number) {
    MemoItem m;
    m.text = "hostile";
    m.createDate = foundation::Date{1234.5};
    m.remindDate = foundation::Date{1234.5};
    m.remindRepeate = 7;
    std::string json = tallowmark::encodeMemoItems({m});
    // The field is located by the exact text the encoder wrote: 1234.5 for the dates and 7 for
    // remindRepeate. If the encoder spells it differently, the EXPECT_NE fails the test before the
    // replace runs.
    std::string written =
        field == "remindRepeate" ? "\"remindRepeate\":7" : "\"" + field + "\":1234.5";
    auto at = json.find(written);
    EXPECT_NE(at, std::string::npos) << json;
    json.replace(at, written.size(), "\"" + field + "\":" + number);
    return json;
}

std::string zeros(std::size_t n) {
    return std::string(n, '0');
}

struct NumberCase {
    std::string written;
    std::optional<double> read;  // nothing: the collection is refused
};

// "0." followed by 350 zeros and "1e400" is 1e-351 times 1e400, which is 1e49. That shows the
// exponent applies to every digit before rounding. Likewise 1e400 times 1e-10 is 1e390, which is
// beyond the largest double and refused, like 1e309. "1e-400" underflows to zero and keeps its
// sign instead. "01", "1.", "NaN", "Infinity" and a lone "-" are not JSON numbers.
TEST(JsonReader, DatesReadAsTheNearestDoubleOrAreRefused) {
    const double kDenormalMin = std::numeric_limits<double>::denorm_min();
    const NumberCase cases[] = {
        {"0.000e100", 0.0},
        {"0e300", 0.0},
        {"-0e300", -0.0},
        {"-0", -0.0},
        {"0E-5", 0.0},
        {"0." + zeros(350) + "1", 0.0},
        {"0." + zeros(350) + "1e400", 1e49},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"4.9406564584124654e-324", kDenormalMin},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"737654321.12345603", 737654321.12345603},
        {"-12345.000000001", -12345.000000001},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"18446744073709551615", 18446744073709551615.0},
        {"1e309", std::nullopt},
        {"-1e309", std::nullopt},
        {"1" + zeros(400), std::nullopt},
        {"1" + zeros(400) + ".5e-10", std::nullopt},
        {"01", std::nullopt},
        {"1.", std::nullopt},
        {"NaN", std::nullopt},
        {"Infinity", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases) {
        // Only the first 40 characters go into the trace, so the 400-digit cases stay readable.
        SCOPED_TRACE(c.written.substr(0, 40));
        auto items = tallowmark::decodeMemoItems(collectionWith("createDate", c.written));
        ASSERT_EQ(items.has_value(), c.read.has_value());
        if (!items)
            continue;
        double read = (*items)[0].createDate.sinceReferenceDate;
        EXPECT_EQ(read, *c.read);
        // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is checked on its own.
        EXPECT_EQ(std::signbit(read), std::signbit(*c.read));
        // What was read is written so that it reads back the same, sign of zero included.
        auto again = tallowmark::decodeMemoItems(tallowmark::encodeMemoItems(*items));
        ASSERT_TRUE(again.has_value());
        double reread = (*again)[0].createDate.sinceReferenceDate;
        EXPECT_EQ(reread, read);
        EXPECT_EQ(std::signbit(reread), std::signbit(read));
    }
}

// "42.0" and "4.2e1" are accepted because their value is whole. "9223372036854775808" is one past
// the int64 maximum and is refused, as are 1e30 and 4.5.
TEST(JsonReader, WholeNumbersKeepEveryDigitWithinRange) {
    const struct {
        std::string written;
        std::optional<std::int64_t> read;
    } cases[] = {
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"42.0", 42},
        {"4.2e1", 42},
        {"9223372036854775808", std::nullopt},
        {"1e30", std::nullopt},
        {"4.5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        auto items = tallowmark::decodeMemoItems(collectionWith("remindRepeate", c.written));
        ASSERT_EQ(items.has_value(), c.read.has_value());
        if (items) {
            EXPECT_EQ((*items)[0].remindRepeate, *c.read);
        }
    }
}

TEST(JsonReader, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    std::string good = tallowmark::encodeMemoItems({MemoItem{}});
    // Dropping the leading "[{" from good and putting "[{\"extra\":…," in front adds one unknown
    // key before the first memo's own keys.
    auto withExtra = [&](const std::string& extra) {
        return "[{\"extra\":" + extra + "," + good.substr(2);
    };
    auto nested = [](std::size_t depth, const std::string& open, const std::string& close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += open;
        for (std::size_t i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // Two levels are the collection and the memo: an unknown key may nest up to the limit.
    EXPECT_TRUE(tallowmark::decodeMemoItems(withExtra(nested(62, "[", "]"))));
    EXPECT_FALSE(tallowmark::decodeMemoItems(withExtra(nested(63, "[", "]"))));
    const struct {
        const char* what;
        std::string json;
    } hostile[] = {
        {"arrays 100,000 deep", nested(100000, "[", "]")},
        {"objects 100,000 deep", "{\"a\":" + nested(100000, "{\"a\":", "}") + "1}"},
        {"unterminated arrays", std::string(1000000, '[')},
        {"deep inside a memo", withExtra(nested(100000, "[", "]"))},
    };
    // Each hostile input must come back as a failed decode rather than a crash. This includes a
    // million unclosed brackets and deep nesting hidden inside an otherwise valid memo.
    for (const auto& c : hostile)
        EXPECT_FALSE(tallowmark::decodeMemoItems(c.json)) << c.what;
}

}  // namespace

#include "Tallowmark/model/JsonReader.hpp"

#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

namespace tallowmark::json {

namespace {

// Numbers arrive as their text (RapidJSON has checked the grammar) so that its own
// full-precision conversion, which misreads zeros with large exponents and can crash on long
// fractions, never runs.
constexpr unsigned kReaderFlags =
    rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
constexpr unsigned kElementFlags = kReaderFlags | rapidjson::kParseStopWhenDoneFlag;

// Where the first significant digit stands, as a power of ten: used only to tell a number too
// small for a double (which rounds to zero) from one too large (which cannot be read).
long long decimalMagnitude(std::string_view number) {
    std::size_t at = number.find_first_of("eE");
    std::string_view digits = number.substr(0, at);
    long long exponent = 0;
    if (at != std::string_view::npos) {
        std::string_view written = number.substr(at + 1);
        bool negative = !written.empty() && written.front() == '-';
        for (char c : written) {
            if (c >= '0' && c <= '9')
                exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
        }
        if (negative)
            exponent = -exponent;
    }
    std::size_t point = std::min(digits.find('.'), digits.size());
    std::size_t first = digits.find_first_of("123456789");
    if (first == std::string_view::npos)
        return std::numeric_limits<long long>::min();  // zero
    long long position = first < point ? static_cast<long long>(point - first)
                                       : -static_cast<long long>(first - point - 1);
    return position + exponent;
}

bool isWholeNumberText(std::string_view number) {
    return number.find_first_of(".eE") == std::string_view::npos;
}

// Forwards every event to the document, counting how deep containers nest.
class DepthLimitedHandler {
  public:
    // `depth`: how many containers enclose the value to parse.
    explicit DepthLimitedHandler(rapidjson::Document& document, std::size_t depth = 0)
        : document_(document), depth_(depth) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(std::int64_t i) { return document_.Int64(i); }
    bool Uint64(std::uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    bool String(const char* s, rapidjson::SizeType length, bool copy) {
        return document_.String(s, length, copy);
    }
    bool Key(const char* s, rapidjson::SizeType length, bool copy) {
        return document_.Key(s, length, copy);
    }
    bool StartObject() { return enter() && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return document_.EndObject(members);
    }
    bool StartArray() { return enter() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return document_.EndArray(elements);
    }

    bool RawNumber(const char* s, rapidjson::SizeType length, bool) {
        std::string_view text(s, length);
        const char* end = s + length;
        if (isWholeNumberText(text)) {
            std::int64_t i = 0;
            if (auto r = std::from_chars(s, end, i); r.ec == std::errc{} && r.ptr == end) {
                // "-0" is how a negative-zero date is written; an integer would drop its sign.
                if (i == 0 && text.front() == '-')
                    return document_.Double(-0.0);
                return document_.Int64(i);
            }
            std::uint64_t u = 0;
            if (auto r = std::from_chars(s, end, u); r.ec == std::errc{} && r.ptr == end)
                return document_.Uint64(u);
        }
        double d = 0;
        auto r = std::from_chars(s, end, d);
        if (r.ec == std::errc::result_out_of_range && decimalMagnitude(text) < 0) {
            // Below the smallest double: the nearest double is zero.
            d = text.front() == '-' ? -0.0 : 0.0;
        } else if (r.ec != std::errc{} || r.ptr != end) {
            return false;
        }
        return document_.Double(d);
    }

  private:
    bool enter() { return ++depth_ <= kMaxJsonDepth; }

    rapidjson::Document& document_;
    std::size_t depth_ = 0;
};

void skipWhitespace(rapidjson::InsituStringStream& stream) {
    for (char c = stream.Peek(); c == ' ' || c == '\n' || c == '\r' || c == '\t'; c = stream.Peek())
        stream.Take();
}

}  // namespace

bool parseDocument(std::string& text, rapidjson::Document& document) {
    bool parsed = false;
    auto generate = [&](rapidjson::Document& target) {
        DepthLimitedHandler handler(target);
        rapidjson::InsituStringStream stream(text.data());
        rapidjson::Reader reader;
        parsed = !reader.Parse<kReaderFlags>(stream, handler).IsError();
        return parsed;
    };
    document.Populate(generate);
    return parsed;
}

namespace {

// Reads elements separated by commas from `stream` until `end` (the run's last character is
// followed by `terminator`, which is also where a run that ends early stops). One element's values
// live in a pool that is emptied for the next: memory stays at the size of the largest element,
// and the pool's first block is reused without allocating.
bool parseElements(rapidjson::InsituStringStream& stream, std::size_t end, char terminator,
                   const std::function<bool(const rapidjson::Value&)>& readElement) {
    constexpr std::size_t kPoolBlock = 16 * 1024;
    auto block = std::make_unique<char[]>(kPoolBlock);
    rapidjson::MemoryPoolAllocator<> pool(block.get(), kPoolBlock);
    rapidjson::Document element(&pool);
    rapidjson::Reader reader;
    for (;;) {
        element.SetNull();
        pool.Clear();
        bool parsed = false;
        auto generate = [&](rapidjson::Document& target) {
            DepthLimitedHandler handler(target, 1);
            parsed = !reader.Parse<kElementFlags>(stream, handler).IsError();
            return parsed;
        };
        element.Populate(generate);
        if (!parsed || !readElement(element))
            return false;
        skipWhitespace(stream);
        if (stream.Tell() >= end)
            return false;
        char next = stream.Take();
        if (next == terminator)
            return true;
        if (next != ',')
            return false;
    }
}

}  // namespace

bool parseArrayElements(std::string& text,
                        const std::function<bool(const rapidjson::Value&)>& readElement) {
    rapidjson::InsituStringStream stream(text.data());
    auto atEnd = [&] { return stream.Tell() >= text.size(); };
    skipWhitespace(stream);
    if (atEnd() || stream.Take() != '[')
        return false;
    skipWhitespace(stream);
    if (atEnd())
        return false;
    if (stream.Peek() == ']') {
        stream.Take();
    } else if (!parseElements(stream, text.size(), ']', readElement)) {
        return false;
    }
    skipWhitespace(stream);
    return atEnd();
}

bool parseElementRun(char* run, std::size_t length,
                     const std::function<bool(const rapidjson::Value&)>& readElement) {
    if (length == 0 || run[length] != '\0')
        return false;
    rapidjson::InsituStringStream stream(run);
    // The terminating NUL is read as the run's end, like the closing bracket of an array.
    return parseElements(stream, length + 1, '\0', readElement) && stream.Tell() == length + 1;
}

}  // namespace tallowmark::json

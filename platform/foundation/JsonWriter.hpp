#pragma once
// A compact JSON writer straight into a string. Texts are repaired to valid UTF-8 first, numbers
// are written in the shortest form that reads back to the same double, and values that JSON
// cannot hold (infinities, NaN) are written as 0, so writing never fails.

#include <cstdint>
#include <string>
#include <string_view>

namespace foundation {

class JsonWriter {
  public:
    explicit JsonWriter(std::size_t expectedSize = 0) { out_.reserve(expectedSize); }

    void StartObject() { open('{'); }
    void EndObject() { close('}'); }
    void StartArray() { open('['); }
    void EndArray() { close(']'); }
    void Key(std::string_view name);
    // A key or text known to need no escaping or repair (field names, identifiers).
    void PlainKey(std::string_view name);
    void PlainString(std::string_view text);
    void String(std::string_view text);
    void Double(double number);
    void Int64(std::int64_t number);
    void Bool(bool flag);

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    void separate() {
        if (needComma_)
            out_.push_back(',');
        needComma_ = true;
    }
    void open(char c) {
        separate();
        out_.push_back(c);
        needComma_ = false;
    }
    void close(char c) {
        out_.push_back(c);
        needComma_ = true;
    }
    void escaped(std::string_view text);

    std::string out_;
    bool needComma_ = false;
};

}  // namespace foundation

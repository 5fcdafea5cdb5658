#pragma once
// The keyed JSON form shared by the records: keys are the field names, every key is required,
// unknown keys are skipped, UUIDs are upper-case text, dates are seconds since 1 January 2001.
// Texts are repaired to valid UTF-8 on the way in and out, so writing never fails.

#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tallowmark/model/JsonReader.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/JsonWriter.hpp"
#include "platform/foundation/Uuid.hpp"

namespace tallowmark::json {

using Writer = foundation::JsonWriter;
using Value = rapidjson::Value;

void key(Writer& w, std::string_view name);
void write(Writer& w, const std::string& text);
void write(Writer& w, const foundation::Uuid& uuid);
void write(Writer& w, foundation::Date date);
void write(Writer& w, bool flag);
void write(Writer& w, std::int64_t number);
void write(Writer& w, const std::vector<std::string>& texts);

bool read(const Value& v, std::string& out);
bool read(const Value& v, foundation::Uuid& out);
bool read(const Value& v, foundation::Date& out);
bool read(const Value& v, bool& out);
bool read(const Value& v, std::int64_t& out);
bool read(const Value& v, std::vector<std::string>& out);

// Walks the members of a JSON object once, handing each known key's value to `assign(index, v)`
// (the index into `keys`); fails when the value is not an object, when `assign` fails, or when a
// key is missing. Later duplicates of a key win.
template <std::size_t N, typename Assign>
bool readObject(const Value& object, const std::array<std::string_view, N>& keys, Assign&& assign) {
    static_assert(N <= 32);
    if (!object.IsObject())
        return false;
    std::uint32_t seen = 0;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        std::string_view name(member->name.GetString(), member->name.GetStringLength());
        for (std::size_t i = 0; i < N; ++i) {
            if (keys[i] != name)
                continue;
            if (!assign(i, member->value))
                return false;
            seen |= 1u << i;
            break;
        }
    }
    return seen == (N == 32 ? ~0u : (1u << N) - 1);
}

// Parses `bytes` and reads its root with `readRoot(const Value&)`.
template <typename ReadRoot>
bool parse(std::string_view bytes, ReadRoot&& readRoot) {
    // In-situ parsing leaves the texts in a private copy of the input instead of copying each
    // one into the document. It stops at a NUL byte, which valid JSON never holds raw.
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    std::string buffer(bytes);
    rapidjson::Document document;
    if (!parseDocument(buffer, document))
        return false;
    return readRoot(static_cast<const Value&>(document));
}

// Reads a JSON array, each element with `readOne(const Value&, T&)`; one bad element fails all.
template <typename T, typename ReadOne>
bool readArray(const Value& v, std::vector<T>& out, ReadOne&& readOne) {
    if (!v.IsArray())
        return false;
    std::vector<T> items;
    items.reserve(v.Size());
    for (const auto& element : v.GetArray()) {
        if (!readOne(element, items.emplace_back()))
            return false;
    }
    out = std::move(items);
    return true;
}

}  // namespace tallowmark::json

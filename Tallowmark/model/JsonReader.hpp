#pragma once
// Parses stored JSON into a RapidJSON document safely for any input: nesting deeper than
// kMaxJsonDepth is refused before it can exhaust the stack, and every number is converted
// exactly (the shortest text of a double reads back as the same bits) by the standard library
// instead of the JSON library's own conversion.

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tallowmark::json {

// The records nest four deep (collection, memo, to-do list, to-do); unknown keys may add a few.
constexpr std::size_t kMaxJsonDepth = 64;

// Parses `text` in place (it is overwritten); false for anything that is not one JSON value.
bool parseDocument(std::string& text, rapidjson::Document& document);

// Parses `text` in place (it is overwritten) as one JSON array, handing each element to
// `readElement` as soon as it is parsed (and freeing it right after), so that no document of the
// whole array is ever built. False when the text is not one JSON array or `readElement` fails; the
// elements handed over until then were well-formed.
bool parseArrayElements(std::string& text,
                        const std::function<bool(const rapidjson::Value&)>& readElement);
// Parses in place the elements of an array between its brackets: `length` characters of
// comma-separated elements at `run`, followed by a NUL that ends the run (it marks the end
// for the parser, so that nothing past it is ever read). False unless the run is exactly one
// or more well-formed elements that `readElement` accepts.
bool parseElementRun(char* run, std::size_t length,
                     const std::function<bool(const rapidjson::Value&)>& readElement);

}  // namespace tallowmark::json

#pragma once
// Parses stored JSON into a RapidJSON document safely for any input: nesting deeper than
// kMaxJsonDepth is refused before it can exhaust the stack, and every number is converted
// exactly (the shortest text of a double reads back as the same bits) by the standard library
// instead of the JSON library's own conversion.

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace tallowmark::json {

// The records nest four deep (collection, memo, to-do list, to-do); unknown keys may add a few.
constexpr std::size_t kMaxJsonDepth = 64;

// Parses `text` in place (it is overwritten); false for anything that is not one JSON value.
bool parseDocument(std::string& text, rapidjson::Document& document);

}  // namespace tallowmark::json
